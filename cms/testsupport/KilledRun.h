// KilledRun.h - a piece of the library's work run in a process of its own (a driver of the
// library, as a page request runs it) and killed with SIGKILL at a chosen step, for the tests
// that show what a change leaves when its process dies and how it is repaired.
//
// The steps are the events that reach the database engines (platform/ado/StatementObserver.h):
// every statement, every begin and every commit, of every connection the child opens, counted
// from 1. The child kills itself just before the event numbered `killAt` is sent, so a point is
// reached the same way on a loaded machine as on an idle one. What happens between two events
// (the files a change writes after its commit) lies between two points.
//
// The child never closes what it inherited: it ends with _exit or is killed. The parent's idle
// pooled connections are closed before the fork, so the child never speaks on the parent's
// sessions; the work opens connections of its own.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace vorpix::testsupport {

// One event as the child saw it: "begin", "commit" or the statement's text.
struct RunEvent {
    enum class Kind { Statement, Begin, Commit } kind = Kind::Statement;
    std::string sql;
};

// The child's work, and what it does first without being watched (opening its connection,
// making its request's objects): events of connections opened there are neither seen nor
// counted, and no point lies in them.
struct ChildWork {
    std::function<void()> prepare = [] {};
    std::function<bool()> work;
};

// Runs the work in a child to its end and answers the events it sent; an empty list when the
// child did not end by itself with status 0 (its failure is the test's: `work` answering false).
std::vector<RunEvent> eventsOf(const ChildWork& child);

// Runs the work in a child that is killed just before event `killAt`; true when it was killed
// there, false when it ended first.
bool runKilledAt(int killAt, const ChildWork& child);

// Runs the work in a child that is killed once `reached` answers true (asked again and again
// while the child runs: a state the test sees, such as a file that appeared); true when it was
// killed, false when it ended first.
bool runKilledWhen(const std::function<bool()>& reached, const ChildWork& child);

// Points that reach every step of a run with these events: its first event, the first statement
// and the commit of each unit (its transaction), and every event after the first unit's commit
// (the work the change left due: its files are written between those); each point is an event
// number for runKilledAt.
std::vector<int> killPoints(const std::vector<RunEvent>& events);

}  // namespace vorpix::testsupport
