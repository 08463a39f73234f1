// ConnectionPool.cpp - borrowing and returning connections.
#include "webhost/ConnectionPool.h"

#include "platform/ado/Connection.h"
#include "platform/asp/Application.h"
#include "cms/core/DatabaseSettings.h"

namespace webhost {

ConnectionPool::Lease::~Lease() {
    if (pool_ && connection_) pool_->giveBack(std::move(connection_));
}

ConnectionPool::Lease ConnectionPool::borrow() {
    for (;;) {
        std::shared_ptr<platform::ado::Connection> connection;
        {
            std::lock_guard lock(mutex_);
            if (idle_.empty()) break;
            connection = std::move(idle_.back());
            idle_.pop_back();
        }
        // One whose session the server ended while it waited (a restart) is dropped, not lent.
        if (connection->Reusable()) return Lease(*this, std::move(connection));
    }
    auto connection = std::make_shared<platform::ado::Connection>();
    connection->Open(vorpix::dataSourceOf(*application_));
    return Lease(*this, std::move(connection));
}

void ConnectionPool::giveBack(std::shared_ptr<platform::ado::Connection> connection) {
    try {
        if (!connection->IsOpen()) return;
        if (connection->InTransaction()) connection->RollbackTrans();
        // One whose server went away (stopped, restarted, killed) is dropped: the next request
        // opens a fresh one, so the host recovers by itself once the database is back.
        if (!connection->Reusable()) return;
    } catch (...) {
        return;  // a connection in doubt is not lent again
    }
    // A connection someone else still holds (a library object kept it) is not shared.
    if (connection.use_count() > 1) return;
    std::lock_guard lock(mutex_);
    if (idle_.size() < keep_) idle_.push_back(std::move(connection));
}

std::size_t ConnectionPool::idle() const {
    std::lock_guard lock(mutex_);
    return idle_.size();
}

}  // namespace webhost
