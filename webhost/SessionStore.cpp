// SessionStore.cpp - session lookup, creation and expiry.
#include "webhost/SessionStore.h"

#include "platform/asp/Session.h"
#include "webhost/SessionId.h"

namespace webhost {

SessionStore::SessionStore(std::chrono::minutes idleTimeout, Clock clock) : idle_(idleTimeout), clock_(std::move(clock)) {
    lastSweep_ = clock_();
}

bool SessionStore::expired(const Entry& e, std::chrono::steady_clock::time_point now) const {
    auto idle = e.session->values ? std::chrono::minutes(e.session->values->Timeout()) : idle_;
    return now - e.lastUse > idle;
}

std::shared_ptr<VisitorSession> SessionStore::find(std::string_view id) {
    auto now = clock_();
    std::lock_guard lock(mutex_);
    auto it = sessions_.find(std::string(id));
    if (it == sessions_.end()) return nullptr;
    if (expired(it->second, now)) {
        sessions_.erase(it);
        return nullptr;
    }
    it->second.lastUse = now;
    return it->second.session;
}

std::shared_ptr<VisitorSession> SessionStore::create() {
    auto session = std::make_shared<VisitorSession>();
    auto now = clock_();
    std::lock_guard lock(mutex_);
    // Sweep now and then, so sessions of visitors who never come back do not pile up.
    if (now - lastSweep_ > std::chrono::minutes(1)) sweepLocked(now);
    do {
        session->id = newSessionId();
    } while (sessions_.count(session->id) != 0);
    sessions_.emplace(session->id, Entry{session, now});
    return session;
}

void SessionStore::remove(std::string_view id) {
    std::lock_guard lock(mutex_);
    sessions_.erase(std::string(id));
}

std::size_t SessionStore::sweepLocked(std::chrono::steady_clock::time_point now) {
    lastSweep_ = now;
    std::size_t gone = 0;
    for (auto it = sessions_.begin(); it != sessions_.end();) {
        if (expired(it->second, now)) {
            it = sessions_.erase(it);
            ++gone;
        } else {
            ++it;
        }
    }
    return gone;
}

std::size_t SessionStore::sweep() {
    auto now = clock_();
    std::lock_guard lock(mutex_);
    return sweepLocked(now);
}

std::size_t SessionStore::size() const {
    std::lock_guard lock(mutex_);
    return sessions_.size();
}

}  // namespace webhost
