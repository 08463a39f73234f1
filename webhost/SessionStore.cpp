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

void SessionStore::linkLocked(const std::string& id, Entry& e) {
    if (e.login.empty()) {
        e.use = visitorsByUse_.insert(visitorsByUse_.end(), id);
        return;
    }
    auto& own = loginsByUse_[e.login];
    e.use = own.insert(own.end(), id);
    ++loginSessions_;
}

void SessionStore::unlinkLocked(Entry& e) {
    if (e.login.empty()) {
        visitorsByUse_.erase(e.use);
        return;
    }
    auto own = loginsByUse_.find(e.login);
    own->second.erase(e.use);
    if (own->second.empty()) loginsByUse_.erase(own);
    --loginSessions_;
}

SessionStore::Entries::iterator SessionStore::eraseLocked(Entries::iterator it) {
    unlinkLocked(it->second);
    return sessions_.erase(it);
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
    Entry& e = it->second;
    e.lastUse = now;
    auto& part = e.login.empty() ? visitorsByUse_ : loginsByUse_.find(e.login)->second;
    part.splice(part.end(), part, e.use);
    return e.session;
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
    auto placed = sessions_.emplace(session->id, Entry{session, now, "", {}}).first;
    linkLocked(placed->first, placed->second);
    return session;
}

std::string SessionStore::renew(VisitorSession& session) {
    auto now = clock_();
    std::lock_guard lock(mutex_);
    std::shared_ptr<VisitorSession> kept;
    std::string login;
    if (auto it = sessions_.find(session.id); it != sessions_.end()) {
        kept = it->second.session;
        login = it->second.login;
        eraseLocked(it);
    }
    session.id = freshIdLocked();
    if (kept) {
        auto placed = sessions_.emplace(session.id, Entry{kept, now, login, {}}).first;
        linkLocked(placed->first, placed->second);
    }
    return session.id;
}

void SessionStore::remove(std::string_view id) {
    std::lock_guard lock(mutex_);
    if (auto it = sessions_.find(std::string(id)); it != sessions_.end()) eraseLocked(it);
}

void SessionStore::makeLoginRoomLocked(const std::string& login) {
    while (loginSessions_ >= loginCapacity_) {
        // A login that holds sessions gives way itself. Its first one takes the place of the
        // login holding the most; between equally many, the one whose session is idle longest.
        auto victim = loginsByUse_.find(login);
        if (victim == loginsByUse_.end()) {
            for (auto it = loginsByUse_.begin(); it != loginsByUse_.end(); ++it) {
                if (victim == loginsByUse_.end() || it->second.size() > victim->second.size() ||
                    (it->second.size() == victim->second.size() &&
                     sessions_.at(it->second.front()).lastUse < sessions_.at(victim->second.front()).lastUse))
                    victim = it;
            }
        }
        eraseLocked(sessions_.find(victim->second.front()));
    }
}

void SessionStore::settle(const VisitorSession& session, std::string_view login) {
    std::lock_guard lock(mutex_);
    auto it = sessions_.find(session.id);
    if (it == sessions_.end() || it->second.login == login) return;
    unlinkLocked(it->second);
    it->second.login = std::string(login);
    // Only another login makes a logged-in session give way; a session that logged out leaves
    // the logins' part, and its place among the visitors is taken as a new visitor's would be.
    if (login.empty()) {
        while (visitorsByUse_.size() >= capacity_) eraseLocked(sessions_.find(visitorsByUse_.front()));
    } else {
        makeLoginRoomLocked(it->second.login);
    }
    linkLocked(it->first, it->second);
}

std::size_t SessionStore::sweepLocked(std::chrono::steady_clock::time_point now) {
    lastSweep_ = now;
    std::size_t gone = 0;
    for (auto it = sessions_.begin(); it != sessions_.end();) {
        if (expired(it->second, now)) {
            it = eraseLocked(it);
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
