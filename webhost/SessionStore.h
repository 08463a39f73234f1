// SessionStore.h - the visitors' sessions, kept in memory with an idle time-out.
//
// A session is found by the id its cookie carries; one that was idle longer than its time-out
// (the store's, or the one the page set on the Session object) is gone (dropped at its next
// lookup or by the periodic sweep) and the visitor starts a new one. The store holds at most
// `capacity` sessions: under a flood of new visitors (clients that never send the cookie back)
// the expired sessions go first (swept at most once a second while the store is full), then the
// session idle longest makes room for the new one, so memory and the cost of a new session stay
// bounded.
// Each session carries a mutex that the host holds for the whole of a request, so the requests of
// one session run one after the other, as the library expects of the web server; requests of
// different sessions run in parallel. The clock is injectable, so tests never wait.
#pragma once

#include <chrono>
#include <functional>
#include <list>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_map>

namespace platform::asp {
class Session;
}

namespace webhost {

struct VisitorSession {
    std::string id;
    std::mutex turn;  // held by the request being served for this session
    std::shared_ptr<platform::asp::Session> values;
    bool started = false;  // Setup.initSession has run for it
};

class SessionStore {
public:
    using Clock = std::function<std::chrono::steady_clock::time_point()>;

    static constexpr std::size_t defaultCapacity = 100000;

    explicit SessionStore(std::chrono::minutes idleTimeout, Clock clock = [] { return std::chrono::steady_clock::now(); },
                          std::size_t capacity = defaultCapacity);

    // The live session of `id`, its idle time restarted; null when there is none (unknown or
    // expired; an expired one is dropped).
    std::shared_ptr<VisitorSession> find(std::string_view id);
    // A new session under a fresh random id (SessionId.h).
    std::shared_ptr<VisitorSession> create();
    // The session moves to a fresh random id, which it answers; its old id finds nothing from
    // then on. The caller holds the session's turn and gives it new values under the new id.
    std::string renew(VisitorSession& session);
    void remove(std::string_view id);
    // Drops every expired session; answers how many went.
    std::size_t sweep();
    std::size_t size() const;
    std::chrono::minutes idleTimeout() const { return idle_; }

private:
    struct Entry {
        std::shared_ptr<VisitorSession> session;
        std::chrono::steady_clock::time_point lastUse;
        std::list<std::string>::iterator use;  // its place in byUse
    };
    bool expired(const Entry& e, std::chrono::steady_clock::time_point now) const;
    std::size_t sweepLocked(std::chrono::steady_clock::time_point now);
    std::string freshIdLocked() const;
    void eraseLocked(std::unordered_map<std::string, Entry>::iterator it);

    std::chrono::minutes idle_;
    Clock clock_;
    mutable std::mutex mutex_;
    std::size_t capacity_;
    std::unordered_map<std::string, Entry> sessions_;
    std::list<std::string> byUse_;  // ids, the one used longest ago first
    std::chrono::steady_clock::time_point lastSweep_{};
};

}  // namespace webhost
