// ConnectionPool.h - the open database connections that requests borrow as the caller's
// connection of the site's pages.
//
// A request borrows one connection (opened from the installation's database settings in the
// Application store, cms/core/DatabaseSettings.h) and gives it back when it ends; the next request
// gets it again instead of opening a new one, so the statements the data layer prepared on it
// stay ready. No data is kept between requests: the library reads its rows afresh every time.
// A connection given back inside a transaction has it rolled back; one that failed is closed
// and not kept, nor is one whose session ended while it waited. At most `keep` idle connections
// are kept.
#pragma once

#include <cstddef>
#include <memory>
#include <mutex>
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

private:
    void giveBack(std::shared_ptr<platform::ado::Connection> connection);

    std::shared_ptr<platform::asp::Application> application_;
    std::size_t keep_;
    mutable std::mutex mutex_;
    std::vector<std::shared_ptr<platform::ado::Connection>> idle_;
};

}  // namespace webhost
