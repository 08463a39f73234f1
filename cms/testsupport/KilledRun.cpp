// KilledRun.cpp - the forked drivers and their kill points.
#include "cms/testsupport/KilledRun.h"

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <set>
#include <thread>

#include "platform/ado/ConnectionPool.h"
#include "platform/ado/StatementObserver.h"

namespace vorpix::testsupport {

namespace {

// Forks; the child runs `work` with every event observed (`onEvent` sees it first) and ends
// with _exit(0) when `work` answered true, _exit(1) otherwise. Answers the child's pid.
pid_t forkDriver(const ChildWork& child, const std::function<void(const RunEvent&)>& onEvent) {
    // Pooled connections must not cross the fork, or parent and child would share the same open
    // handles.
    platform::ado::ConnectionPool::own().clear();
    // Text still buffered would be copied into the child and could be printed twice.
    std::fflush(nullptr);
    const pid_t pid = ::fork();
    if (pid != 0) return pid;
    bool ok = false;
    try {
        // Runs before the observer exists, so its statements are not events and do not shift the
        // numbering.
        child.prepare();
        platform::ado::ScopedStatementObserver observer([&](const platform::ado::StatementEvent& e) {
            RunEvent event;
            event.kind = e.kind == platform::ado::StatementEvent::Kind::Begin    ? RunEvent::Kind::Begin
                         : e.kind == platform::ado::StatementEvent::Kind::Commit ? RunEvent::Kind::Commit
                                                                                   : RunEvent::Kind::Statement;
            event.sql = std::string(e.sql);
            onEvent(event);
        });
        ok = child.work();
    } catch (...) {
        // An exception counts as a failed run. It must not travel further, since the child would
        // then carry on in its copy of the test program.
        ok = false;
    }
    ::_exit(ok ? 0 : 1);
}

int waitFor(pid_t pid) {
    int status = 0;
    // A signal can interrupt the wait, which is then simply repeated.
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    return status;
}

}  // namespace

// Runs the work to its end in a child, which sends each event through a pipe. What the work
// commits stays in the database. A pipe that cannot be made or a child that does not exit with 0
// gives an empty list, which callers check for.
std::vector<RunEvent> eventsOf(const ChildWork& work) {
    int fds[2];
    if (::pipe(fds) != 0) return {};
    const pid_t pid = forkDriver(work, [&](const RunEvent& e) {
        // One line per event: its kind and the statement without line breaks.
        std::string line = e.kind == RunEvent::Kind::Begin ? "B" : e.kind == RunEvent::Kind::Commit ? "C" : "S";
        // The line break separates events, so "select a\nfrom b" travels as "Sselect a from b".
        for (char c : e.sql) line += (c == '\n' || c == '\r') ? ' ' : c;
        line += '\n';
        // write may take only part of the line, so the rest is sent in further rounds.
        for (std::size_t at = 0; at < line.size();) {
            const ssize_t n = ::write(fds[1], line.data() + at, line.size() - at);
            if (n <= 0) break;
            at += static_cast<std::size_t>(n);
        }
    });
    ::close(fds[1]);
    // read reports the end only because the parent's own write end is closed by now. Reading comes
    // before the wait, as a child facing a full pipe would block and never exit.
    std::string all;
    char buffer[4096];
    for (ssize_t n; (n = ::read(fds[0], buffer, sizeof buffer)) > 0 || (n < 0 && errno == EINTR);)
        if (n > 0) all.append(buffer, static_cast<std::size_t>(n));
    ::close(fds[0]);
    const int status = waitFor(pid);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return {};
    std::vector<RunEvent> events;
    for (std::size_t from = 0; from < all.size();) {
        const std::size_t end = all.find('\n', from);
        const std::string line = all.substr(from, end - from);
        from = end == std::string::npos ? all.size() : end + 1;
        if (line.empty()) continue;
        RunEvent e;
        e.kind = line[0] == 'B' ? RunEvent::Kind::Begin : line[0] == 'C' ? RunEvent::Kind::Commit : RunEvent::Kind::Statement;
        e.sql = line.substr(1);
        events.push_back(std::move(e));
    }
    return events;
}

// Events count from 1, and the child kills itself inside the observer, with no destructor or
// rollback code run. With 5 events, killAt 6 is never reached and the answer is false.
bool runKilledAt(int killAt, const ChildWork& work) {
    int seen = 0;
    const pid_t pid = forkDriver(work, [&](const RunEvent&) {
        if (++seen == killAt) ::kill(::getpid(), SIGKILL);
    });
    const int status = waitFor(pid);
    return WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
}

bool runKilledWhen(const std::function<bool()>& reached, const ChildWork& work) {
    const pid_t pid = forkDriver(work, [](const RunEvent&) {});
    for (;;) {
        int status = 0;
        // With WNOHANG the call returns 0 while the child runs; its pid means it has ended and is
        // already reaped, so no second wait follows.
        if (::waitpid(pid, &status, WNOHANG) == pid) return false;  // it ended before the state
        if (reached()) break;
        std::this_thread::yield();
    }
    ::kill(pid, SIGKILL);
    // Once this returns the child is gone and can change nothing more.
    waitFor(pid);
    return true;
}

// Picks the events worth a kill. Within the first unit those are its first statement and its
// commit, since a kill between them leaves the same uncommitted work; after that commit each event
// counts. For B S S S C S the points are 1, 2, 5, 6 and 7. The set drops duplicates and keeps them
// ascending; no events give just 1.
std::vector<int> killPoints(const std::vector<RunEvent>& events) {
    std::set<int> points;
    if (!events.empty()) points.insert(1);
    bool inUnit = false, firstStatement = false, pastFirstUnit = false;
    for (std::size_t i = 0; i < events.size(); ++i) {
        const int n = static_cast<int>(i) + 1;
        const auto& e = events[i];
        // Tested before the branches set the flag, so it takes effect from the event after the
        // first commit.
        if (pastFirstUnit) points.insert(n);
        if (e.kind == RunEvent::Kind::Begin) {
            inUnit = true;
            firstStatement = true;
        } else if (e.kind == RunEvent::Kind::Commit) {
            points.insert(n);
            inUnit = false;
            pastFirstUnit = true;
        } else if (inUnit && firstStatement) {
            points.insert(n);
            firstStatement = false;
        }
    }
    points.insert(static_cast<int>(events.size()) + 1);  // past the end: the run is whole
    return {points.begin(), points.end()};
}

}  // namespace vorpix::testsupport
