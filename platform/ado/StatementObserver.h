// StatementObserver.h - a test's view of the statements that reach the database engines.
//
// Tests and benchmarks install an observer to count the statements an operation sends, or to make
// one of them fail (fault injection: throw from the observer and the statement is not run). The
// statements an engine sends of its own accord (a PostgreSQL session's lock time-out, its reads of
// the catalog, its locks) are seen too, so that a count is what the engine was sent. Only
// connections opened while an observer is installed report to it; connections opened before keep
// running unobserved, so a test's own connection is never disturbed. Rollbacks are not reported
// and cannot be failed: undoing must always be possible. Nothing in the system installs an
// observer; without one, connections pay nothing.
#pragma once

#include <functional>
#include <memory>
#include <string_view>

namespace platform::ado {

struct StatementEvent {
    enum class Kind { Statement, Begin, Commit };
    Kind kind = Kind::Statement;
    std::string_view sql;         // the statement as the engine gets it; empty for Begin and Commit
    bool inTransaction = false;   // a transaction is open on the connection
    bool together = false;        // sent in one round trip with the statement reported before it
};

using StatementObserver = std::function<void(const StatementEvent&)>;

// Installs the observer for its lifetime (for connections opened meanwhile) and puts the previous
// one back afterwards.
class ScopedStatementObserver {
public:
    explicit ScopedStatementObserver(StatementObserver observer);
    ~ScopedStatementObserver();
    ScopedStatementObserver(const ScopedStatementObserver&) = delete;
    ScopedStatementObserver& operator=(const ScopedStatementObserver&) = delete;

private:
    std::shared_ptr<const StatementObserver> previous_;
};

// For a benchmark's comparison with how the layer worked before: while on (process-wide), a
// PostgreSQL session's wait for locks is switched off and on by a statement of its own at every
// switch (NoLockWait), instead of being carried by the statements sent while it is off. Off
// unless switched on; nothing in the system switches it.
void switchLockWaitByStatements(bool on);

namespace detail {
class Driver;
// Whether switchLockWaitByStatements is on.
bool lockWaitByStatements();
// The driver itself without an observer, else the driver wrapped so that the observer sees every
// statement first (the wrapper shares the driver, so that a pool can take it back afterwards).
std::shared_ptr<Driver> observed(std::shared_ptr<Driver> driver);
}  // namespace detail

}  // namespace platform::ado
