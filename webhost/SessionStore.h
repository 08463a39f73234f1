// SessionStore.h - the visitors' sessions, kept in memory with an idle time-out.
//
// A session is found by the id its cookie carries; one that was idle longer than its time-out
// (the store's, or the one the page set on the Session object) is gone (dropped at its next lookup or by the periodic sweep) and the visitor starts a new one.
// Each session carries a mutex that the host holds for the whole of a request, so the requests of
// one session run one after the other, as the library expects of the web server; requests of
// different sessions run in parallel. The clock is injectable, so tests never wait.
#pragma once

#include <chrono>
#include <functional>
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

    explicit SessionStore(std::chrono::minutes idleTimeout, Clock clock = [] { return std::chrono::steady_clock::now(); });

    // The live session of `id`, its idle time restarted; null when there is none (unknown or
    // expired; an expired one is dropped).
    std::shared_ptr<VisitorSession> find(std::string_view id);
    // A new session under a fresh random id (SessionId.h).
    std::shared_ptr<VisitorSession> create();
    void remove(std::string_view id);
    // Drops every expired session; answers how many went.
    std::size_t sweep();
    std::size_t size() const;
    std::chrono::minutes idleTimeout() const { return idle_; }

private:
    struct Entry {
        std::shared_ptr<VisitorSession> session;
        std::chrono::steady_clock::time_point lastUse;
    };
    bool expired(const Entry& e, std::chrono::steady_clock::time_point now) const;
    std::size_t sweepLocked(std::chrono::steady_clock::time_point now);

    std::chrono::minutes idle_;
    Clock clock_;
    mutable std::mutex mutex_;
    std::unordered_map<std::string, Entry> sessions_;
    std::chrono::steady_clock::time_point lastSweep_{};
};

}  // namespace webhost
