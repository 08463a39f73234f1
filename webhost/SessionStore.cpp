// SessionStore.cpp - session lookup, creation, renewal and expiry.
#include "webhost/SessionStore.h"

#include "platform/asp/Session.h"
#include "webhost/SessionId.h"

namespace webhost {

SessionStore::SessionStore(std::chrono::minutes idleTimeout, Clock clock, std::size_t capacity, std::size_t loginCapacity)
    : idle_(idleTimeout),
      clock_(std::move(clock)),
      capacity_(capacity < 1 ? 1 : capacity),
      loginCapacity_(loginCapacity < 1 ? 1 : loginCapacity) {
    lastSweep_ = clock_();
}

bool SessionStore::expired(const Entry& e, std::chrono::steady_clock::time_point now) const {
    auto idle = e.session->values ? std::chrono::minutes(e.session->values->Timeout()) : idle_;
    return now - e.lastUse > idle;
}

void SessionStore::eraseLocked(std::unordered_map<std::string, Entry>::iterator it) {
    partOf(it->second.holdsLogin).erase(it->second.use);
    sessions_.erase(it);
}

std::shared_ptr<VisitorSession> SessionStore::find(std::string_view id) {
    auto now = clock_();
    std::lock_guard lock(mutex_);
    auto it = sessions_.find(std::string(id));
    if (it == sessions_.end()) return nullptr;
    if (expired(it->second, now)) {
        eraseLocked(it);
        return nullptr;
    }
    it->second.lastUse = now;
    auto& part = partOf(it->second.holdsLogin);
    part.splice(part.end(), part, it->second.use);
    return it->second.session;
}

std::string SessionStore::freshIdLocked() const {
    std::string id;
    do {
        id = newSessionId();
    } while (sessions_.count(id) != 0);
    return id;
}

std::shared_ptr<VisitorSession> SessionStore::create() {
    auto session = std::make_shared<VisitorSession>();
    auto now = clock_();
    std::lock_guard lock(mutex_);
    // Sweep now and then, so sessions of visitors who never come back do not pile up; when full,
    // at most once a second (a sweep walks every session), the one idle longest making room
    // in between. A new session holds no login, so only that part ever makes room for it.
    auto sinceSweep = now - lastSweep_;
    if (sinceSweep > std::chrono::minutes(1) ||
        (visitorsByUse_.size() >= capacity_ && sinceSweep >= std::chrono::seconds(1)))
        sweepLocked(now);
    while (visitorsByUse_.size() >= capacity_) eraseLocked(sessions_.find(visitorsByUse_.front()));
    session->id = freshIdLocked();
    auto use = visitorsByUse_.insert(visitorsByUse_.end(), session->id);
    sessions_.emplace(session->id, Entry{session, now, false, use});
    return session;
}

std::string SessionStore::renew(VisitorSession& session) {
    auto now = clock_();
    std::lock_guard lock(mutex_);
    std::shared_ptr<VisitorSession> kept;
    bool holdsLogin = false;
    if (auto it = sessions_.find(session.id); it != sessions_.end()) {
        kept = it->second.session;
        holdsLogin = it->second.holdsLogin;
        eraseLocked(it);
    }
    session.id = freshIdLocked();
    if (kept) {
        auto& part = partOf(holdsLogin);
        auto use = part.insert(part.end(), session.id);
        sessions_.emplace(session.id, Entry{kept, now, holdsLogin, use});
    }
    return session.id;
}

void SessionStore::remove(std::string_view id) {
    std::lock_guard lock(mutex_);
    if (auto it = sessions_.find(std::string(id)); it != sessions_.end()) eraseLocked(it);
}

void SessionStore::settle(const VisitorSession& session, bool holdsLogin) {
    std::lock_guard lock(mutex_);
    auto it = sessions_.find(session.id);
    if (it == sessions_.end() || it->second.holdsLogin == holdsLogin) return;
    partOf(it->second.holdsLogin).erase(it->second.use);
    auto& part = partOf(holdsLogin);
    // Only another login makes a logged-in session give way; a session that logged out leaves
    // the logins' part, and its place among the visitors is taken as a new visitor's would be.
    const std::size_t bound = holdsLogin ? loginCapacity_ : capacity_;
    while (part.size() >= bound) {
        auto oldest = sessions_.find(part.front());
        part.pop_front();
        sessions_.erase(oldest);
    }
    it->second.holdsLogin = holdsLogin;
    it->second.use = part.insert(part.end(), session.id);
}

std::size_t SessionStore::sweepLocked(std::chrono::steady_clock::time_point now) {
    lastSweep_ = now;
    std::size_t gone = 0;
    for (auto it = sessions_.begin(); it != sessions_.end();) {
        if (expired(it->second, now)) {
            partOf(it->second.holdsLogin).erase(it->second.use);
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
