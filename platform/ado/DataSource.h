// DataSource.h - the database a program opens: its connection text, login, and how long it waits.
//
// Every wait on a database server is bounded, so that a server cut off or frozen is answered as
// away within seconds instead of holding its callers for as long as it is silent:
//   - opening a connection waits at most `connect`; the same bound holds for the sending of a
//     statement, and for a server that goes silent in the middle of one: once it has said nothing
//     for `connect`, it is asked whether it still takes a connection (within `connect` again),
//     and given up when it does not, so a silent server is given up within twice `connect`;
//   - a statement of a server that still answers runs at most `statement` (the server ends it,
//     whatever it waits for, another writer's lock included); the caller waits a little longer;
//   - a lock is waited for at most `lock` (the server ends the statement), and a session left
//     idle inside its transaction for `idleInTransaction` (its host frozen, paused or stuck on a
//     hung share between two statements) is ended by the server, which gives back all it held:
//     no frozen host holds the others' saves for longer than that.
// A connection given up this way is never used again. SQLite's waits are for its files' locks,
// bounded by its busy time-out (Connection.h). The readers of an installation's settings fill
// this from its start-up file (cms/core/DatabaseSettings.h); a default one waits as said below.
#pragma once

#include <chrono>
#include <string>

namespace platform::ado {

struct DatabaseWaits {
    static constexpr std::chrono::seconds kDefaultConnect{5};
    static constexpr std::chrono::seconds kDefaultStatement{60};
    // What libpq's connect_timeout takes: whole seconds, and 2 at least.
    static constexpr std::chrono::seconds kLeastConnect{2};

    std::chrono::seconds connect = kDefaultConnect;
    std::chrono::seconds statement = kDefaultStatement;
    std::chrono::seconds idleInTransaction = 2 * kDefaultConnect;
    // Longer than idleInTransaction, so that a save waiting behind a frozen host gets its row.
    std::chrono::seconds lock = 3 * kDefaultConnect;

    bool operator==(const DatabaseWaits&) const = default;
};

struct DataSource {
    std::string text;  // the connection text (Connection.h)
    std::string user;
    std::string password;
    DatabaseWaits waits;
};

}  // namespace platform::ado
