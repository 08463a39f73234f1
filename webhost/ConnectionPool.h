// ConnectionPool.h - the open database connections that requests borrow as the caller's
// connection of the site's pages.
//
// A request borrows one connection (opened from the installation's database settings in the
// Application store, cms/core/DatabaseSettings.h) and gives it back when it ends; the next request
// gets it again instead of opening a new one, so the statements the data layer prepared on it
// stay ready. No data is kept between requests: the library reads its rows afresh every time.
// A connection given back inside a transaction has it rolled back; one whose session failed or
// ended while it waited, or whose database file was replaced, is closed when it would be lent
// next (asked once a request, not at both ends). At most `keep` idle connections are kept.
//
// A database server found silent by one request (it took no connection, or said nothing in the
// middle of a statement, for its wait) is known to the whole host: from then on nothing is
// borrowed (borrow raises that finding at once, an outage the host answers 503), and a thread of
// the pool's own asks the server again, with a fresh connection and one statement within the same
// waits, until it answers or refuses outright; then borrowing goes on as before.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace platform::ado {
class Connection;
}
namespace platform::asp {
class Application;
}

namespace webhost {

class ConnectionPool {
public:
    ConnectionPool(std::shared_ptr<platform::asp::Application> application, std::size_t keep)
        : application_(std::move(application)), keep_(keep) {}
    ~ConnectionPool();
    ConnectionPool(const ConnectionPool&) = delete;
    ConnectionPool& operator=(const ConnectionPool&) = delete;

    // A connection for the calling request; raises the data layer's error when none can be opened.
    class Lease {
    public:
        Lease(ConnectionPool& pool, std::shared_ptr<platform::ado::Connection> connection)
            : pool_(&pool), connection_(std::move(connection)) {}
        ~Lease();
        Lease(Lease&& other) noexcept : pool_(other.pool_), connection_(std::move(other.connection_)) {}
        Lease(const Lease&) = delete;
        Lease& operator=(const Lease&) = delete;
        const std::shared_ptr<platform::ado::Connection>& connection() const { return connection_; }

    private:
        ConnectionPool* pool_;
        std::shared_ptr<platform::ado::Connection> connection_;
    };

    Lease borrow();
    std::size_t idle() const;

    // A request found the server silent (`finding`: the engine's words); the server is asked
    // again in the background until it answers.
    void foundSilent(const std::string& finding);
    // The finding while the server is known to be silent; empty otherwise.
    std::string silence() const;

private:
    void giveBack(std::shared_ptr<platform::ado::Connection> connection);
    void askAgain();  // the asking thread's loop

    std::shared_ptr<platform::asp::Application> application_;
    std::size_t keep_;
    mutable std::mutex mutex_;
    std::vector<std::shared_ptr<platform::ado::Connection>> idle_;
    std::string silence_;  // under mutex_
    bool stopping_ = false;
    std::condition_variable wake_;
    std::thread asking_;
};

}  // namespace webhost
