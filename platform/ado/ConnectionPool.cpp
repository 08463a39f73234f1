// ConnectionPool.cpp - the idle engines by connection text, and their way back.
#include "platform/ado/ConnectionPool.h"

#include <deque>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "platform/ado/Driver.h"

namespace platform::ado {

// Keeps engines that are not in use and hands them out again by a key built from the whole data
// source. open() takes a matching engine from the shared State or opens a new one, then wraps it
// in a new Connection whose callback puts the engine back. One deque under one mutex holds the
// idle engines of every key, so the limit counts them together.
struct ConnectionPool::State {
    struct Idle {
        std::string key;
        std::shared_ptr<detail::Driver> engine;
    };

    explicit State(std::size_t max) : maxIdle(max) {}

    // The engine given back last under the key (its statements are the warmest), checked outside
    // the lock; one that may not serve again is closed and the next one tried.
    std::shared_ptr<detail::Driver> take(const std::string& key) {
        for (;;) {
            std::shared_ptr<detail::Driver> found;
            {
                std::lock_guard lock(mutex);
                for (auto it = idle.rbegin(); it != idle.rend(); ++it) {
                    if (it->key != key) continue;
                    found = std::move(it->engine);
                    // base() of a reverse iterator points one past the element it names, so the
                    // step forward comes first to erase the match itself. The erase invalidates
                    // the iterator, hence the break.
                    idle.erase(std::next(it).base());
                    break;
                }
            }
            // Each retry has removed an entry, so the search ends with null once none is left
            // under the key.
            if (!found || found->reusable()) return found;
        }
    }

    void put(std::string key, std::shared_ptr<detail::Driver> engine) {
        if (!engine->reusable()) return;         // a database in memory, a broken session
        std::shared_ptr<detail::Driver> closed;  // closed outside the lock
        std::lock_guard lock(mutex);
        // With a limit of zero the deque stays empty, so front() below must not be reached.
        if (maxIdle == 0) {
            closed = std::move(engine);
            return;
        }
        if (idle.size() >= maxIdle) {
            closed = std::move(idle.front().engine);
            idle.pop_front();
        }
        idle.push_back({std::move(key), std::move(engine)});
    }

    mutable std::mutex mutex;
    const std::size_t maxIdle;
    std::deque<Idle> idle;  // the one given back longest ago first
};

ConnectionPool::ConnectionPool(std::size_t maxIdle) : state_(std::make_shared<State>(maxIdle)) {}

ConnectionPool::~ConnectionPool() { clear(); }

std::shared_ptr<Connection> ConnectionPool::open(std::string_view connectionText, std::string_view user,
                                                 std::string_view password) {
    return open(DataSource{std::string(connectionText), std::string(user), std::string(password), {}});
}

std::shared_ptr<Connection> ConnectionPool::open(const DataSource& source) {
    std::string key;
    key.reserve(source.text.size() + source.user.size() + source.password.size() + 24);
    // The NUL separators keep text "a" with user "bc" from sharing a key with text "ab" and user
    // "c".
    key.append(source.text).append(1, '\0').append(source.user).append(1, '\0').append(source.password);
    key.append(1, '\0').append(std::to_string(source.waits.connect.count()));
    key.append(1, '\0').append(std::to_string(source.waits.statement.count()));
    key.append(1, '\0').append(std::to_string(source.waits.idleInTransaction.count()));
    key.append(1, '\0').append(std::to_string(source.waits.lock.count()));
    auto engine = state_->take(key);
    if (!engine) engine = detail::openEngine(source, OpenMode::Existing);
    auto connection = std::make_shared<Connection>();
    // A connection may outlive the pool; lock() then gives null and the engine is released instead
    // of kept.
    std::weak_ptr<State> home = state_;
    connection->adopt(std::move(engine), [home, key = std::move(key)](std::shared_ptr<detail::Driver> back) {
        if (auto pool = home.lock()) pool->put(key, std::move(back));
    });
    return connection;
}

std::size_t ConnectionPool::idle() const {
    std::lock_guard lock(state_->mutex);
    return state_->idle.size();
}

void ConnectionPool::clear() {
    // Declared before the lock and so destroyed after it: the engines close once the mutex is
    // free.
    std::deque<State::Idle> closed;
    std::lock_guard lock(state_->mutex);
    closed.swap(state_->idle);
}

ConnectionPool& ConnectionPool::own() {
    static ConnectionPool pool;
    return pool;
}

}  // namespace platform::ado
