// SessionStore.h - the visitors' sessions, kept in memory with an idle time-out.
//
// A session is found by the id its cookie carries; one that was idle longer than its time-out
// (the store's, or the one the page set on the Session object) is gone (dropped at its next
// lookup or by the periodic sweep) and the visitor starts a new one.
// Sessions that hold a login (an administrator's or a member's, settled at the end of each of its
// requests) are kept apart from those that hold none, each part with its own bound: at most
// `capacity` sessions without a login and `loginCapacity` with one. A flood of new visitors
// (clients that never send the cookie back) only ever displaces sessions without a login: the
// expired ones first (swept at most once a second while that part is full), then the one idle
// longest. Logged-in sessions are counted by who is logged in: when their part is full, a new
// login pushes out the session idle longest of its own login; a login's first session takes the
// place of one of the login holding the most. So one login's many sessions only ever end its
// own, memory and the cost of a new session stay bounded, and nobody logged in is logged out by
// strangers.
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

    static constexpr std::size_t defaultCapacity = 20000;
    static constexpr std::size_t defaultLoginCapacity = 20000;

    explicit SessionStore(std::chrono::minutes idleTimeout, Clock clock = [] { return std::chrono::steady_clock::now(); },
                          std::size_t capacity = defaultCapacity, std::size_t loginCapacity = defaultLoginCapacity);

    // The live session of `id`, its idle time restarted; null when there is none (unknown or
    // expired; an expired one is dropped).
    std::shared_ptr<VisitorSession> find(std::string_view id);
    // A new session under a fresh random id (SessionId.h).
    std::shared_ptr<VisitorSession> create();
    // The session moves to a fresh random id, which it answers; its old id finds nothing from
    // then on. The caller holds the session's turn and gives it new values under the new id.
    std::string renew(VisitorSession& session);
    void remove(std::string_view id);
    // Files the session with the part it belongs to now: `login` names who is logged in in it
    // (any text that is the same for every session of one login), "" nobody. Called at the end
    // of each request of the session, while the request still holds its turn.
    void settle(const VisitorSession& session, std::string_view login);
    // Drops every expired session; answers how many went.
    std::size_t sweep();
    std::size_t size() const;
    std::chrono::minutes idleTimeout() const { return idle_; }

private:
    struct Entry {
        std::shared_ptr<VisitorSession> session;
        std::chrono::steady_clock::time_point lastUse;
        std::string login;  // who is logged in; "" nobody
        std::list<std::string>::iterator use;  // its place in the visitors' list of use, or its login's
    };
    using Entries = std::unordered_map<std::string, Entry>;
    bool expired(const Entry& e, std::chrono::steady_clock::time_point now) const;
    std::size_t sweepLocked(std::chrono::steady_clock::time_point now);
    std::string freshIdLocked() const;
    // Files a session in the list of use of its part (the visitors', or its login's), as used last.
    void linkLocked(const std::string& id, Entry& e);
    void unlinkLocked(Entry& e);
    Entries::iterator eraseLocked(Entries::iterator it);
    // Makes room in the logins' part for a session of `login`.
    void makeLoginRoomLocked(const std::string& login);

    std::chrono::minutes idle_;
    Clock clock_;
    mutable std::mutex mutex_;
    std::size_t capacity_;
    std::size_t loginCapacity_;
    Entries sessions_;
    // ids, the one used longest ago first: of the sessions without a login, and of each login's
    std::list<std::string> visitorsByUse_;
    std::unordered_map<std::string, std::list<std::string>> loginsByUse_;
    std::size_t loginSessions_ = 0;
    std::chrono::steady_clock::time_point lastSweep_{};
};

}  // namespace webhost
