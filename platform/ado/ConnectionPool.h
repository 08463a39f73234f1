// ConnectionPool.h - idle connections handed out again instead of opening new ones.
//
// Opening a connection costs far more than the few reads a request makes with it (SQLite attaches
// the audit file, sets up WAL and reads the schema; PostgreSQL authenticates), and the library
// opens one of its own for every session start and every unit of work. open() hands out an idle
// connection of the same connection text, user and password when the pool holds one, else opens a
// new one. Closing the connection (Close, or its last reference going) gives it back to the pool,
// but only when it is clean:
//   - no transaction is open (one left open is rolled back and the connection closed);
//   - no recordset is still open on it (it closes when the last of them does);
//   - the engine may serve again (Driver::reusable: the SQLite files at the path are still the
//     ones it opened, and a database in memory is never kept; the PostgreSQL session is up).
// A connection handed out is its caller's alone until it closes: no other caller gets it
// meanwhile, so each unit of work still has a connection of its own, and two of them write
// through two connections (the audit trail beside a unit of work's write transaction). At most
// maxIdle connections wait in a pool; a connection given back beyond that closes the one idle
// longest. A pool may be used from any number of threads; the connections it hands out are, as
// every connection, used by one thread at a time. Statements prepared on a connection stay
// prepared while it waits; no rows are kept.
#pragma once

#include <cstddef>
#include <memory>
#include <string_view>

#include "platform/ado/Connection.h"

namespace platform::ado {

class ConnectionPool {
public:
    static constexpr std::size_t kDefaultMaxIdle = 16;

    explicit ConnectionPool(std::size_t maxIdle = kDefaultMaxIdle);
    // Idle connections close with the pool; connections handed out close as usual later.
    ~ConnectionPool();
    ConnectionPool(const ConnectionPool&) = delete;
    ConnectionPool& operator=(const ConnectionPool&) = delete;

    // An open connection (OpenMode::Existing); raises as Connection::Open does. Only a connection
    // opened with the same waits is handed out again.
    std::shared_ptr<Connection> open(const DataSource& source);
    std::shared_ptr<Connection> open(std::string_view connectionText, std::string_view user = {},
                                     std::string_view password = {});

    std::size_t idle() const;
    // Closes every idle connection.
    void clear();

    // The process's pool of the library's own connections (openOwnConnection).
    static ConnectionPool& own();

private:
    struct State;
    std::shared_ptr<State> state_;
};

}  // namespace platform::ado
