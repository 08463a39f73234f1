// ConnectionPool.cpp - borrowing and returning connections.
#include "webhost/ConnectionPool.h"

#include "platform/ado/Connection.h"
#include "platform/asp/Application.h"
#include "cms/core/DatabaseSettings.h"
#include "platform/ado/AdoError.h"
#include "platform/com/ComError.h"
#include "platform/com/PassedOver.h"
#include "webhost/DatabaseOutage.h"

namespace webhost {

ConnectionPool::Lease::~Lease() {
    if (pool_ && connection_) pool_->giveBack(std::move(connection_));
}

ConnectionPool::~ConnectionPool() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_all();
    if (asking_.joinable()) asking_.join();
}

ConnectionPool::Lease ConnectionPool::borrow() {
    if (std::string finding = silence(); !finding.empty())
        throw platform::com::ComError(platform::ado::adoerr::kProviderError, "vorpix-web", std::move(finding));
    for (;;) {
        std::shared_ptr<platform::ado::Connection> connection;
        {
            std::lock_guard lock(mutex_);
            if (idle_.empty()) break;
            connection = std::move(idle_.back());
            idle_.pop_back();
        }
        // One whose session the server ended while it waited (a restart), whose server went away
        // (stopped, killed) or whose database file was replaced is dropped, not lent: the request
        // opens a fresh one, so the host recovers by itself once the database is back.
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
        // Whether it may serve again (its server still there, its files still the database's) is
        // asked once, when it is lent: asking here as well cost every request a look at each
        // database file, or a read of the server's socket, for nothing the lending misses.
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

void ConnectionPool::foundSilent(const std::string& finding) {
    std::vector<std::shared_ptr<platform::ado::Connection>> dropped;
    std::lock_guard lock(mutex_);
    if (stopping_ || !silence_.empty()) return;
    silence_ = finding;
    // The connections kept were opened before: the server would say nothing to them either.
    // They are closed once the lock is let go (declared before it).
    dropped.swap(idle_);
    if (!asking_.joinable()) asking_ = std::thread([this] { askAgain(); });
    wake_.notify_all();
}

std::string ConnectionPool::silence() const {
    std::lock_guard lock(mutex_);
    return silence_;
}

void ConnectionPool::askAgain() {
    std::unique_lock lock(mutex_);
    for (;;) {
        wake_.wait(lock, [this] { return stopping_ || !silence_.empty(); });
        if (stopping_) return;
        lock.unlock();
        bool stillSilent = false;
        try {
            platform::ado::Connection probe;
            probe.Open(vorpix::dataSourceOf(*application_));
            probe.Execute("select 1");
        } catch (const platform::com::ComError& e) {
            // A server that refuses outright is answered by each request at once: no longer silent.
            stillSilent = isDatabaseSilent(e.description());
        } catch (...) {
            platform::com::passOver("the probe counts the database as heard again");
        }
        lock.lock();
        if (!stillSilent) {
            silence_.clear();
            continue;
        }
        // Asked again a moment later; each try waits its own bound already.
        wake_.wait_for(lock, std::chrono::milliseconds(200), [this] { return stopping_; });
    }
}

}  // namespace webhost
