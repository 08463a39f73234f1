// LoginGuard.h - how often, and how many at once, passwords may be tried at the host's logins.
//
// Each password check is a slow key derivation on a request thread, so guessing is bounded two
// ways before a login form reaches the library (the administrators' and the members' logins are
// counted apart):
// - per client (ClientIdentity.h: an IPv6 client with its /64): a few wrong guesses are free,
//   each further one makes the next guess from that client wait twice as long as the last (one
//   second, two, four... at most a quarter of an hour). A guess that comes before its wait is over is refused at once, without a check (429
//   with Retry-After), so waiting never holds a thread. Wrong guesses are forgotten again, one
//   every `forgetOne`, so a guess now and then never keeps a wait up; a right password forgets
//   none of them (a login of one's own does not buy more guesses at other names). Only the
//   guessing client waits: the owner of a name that strangers guess logs in from anywhere else;
// - at once: at most `concurrent` checks run together. A login beyond them waits for its turn,
//   among at most `waiting` others and for at most `queueWait`, so the other threads always remain
//   for the pages. The turn goes first to a client that logged in to that name before, then to
//   the client with the fewest wrong guesses not yet forgotten, then to the one refused for want
//   of a place the fewest times, then in the order of arrival. A login that would come before
//   the last of a full queue takes its place (that one is answered 503), so strangers who guess
//   from many addresses cannot keep a check from the owner; a login is answered 503 only when
//   its wait is over, or the queue is full of logins that come first.
// What is remembered is bounded: an address whose guesses are all forgotten is, and so is an
// address's login to a name after `rememberOwner`; past `maxKeys` the one idle longest goes. The
// clock of the waits is injectable, so tests never wait for them.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <list>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <unordered_map>
#include <vector>

#include "webhost/Handler.h"

namespace webhost {

class LoginGuard {
public:
    using Clock = std::function<std::chrono::steady_clock::time_point()>;
    enum class Kind { Administrator, Member };

    static constexpr int freeFailures = 10;
    static constexpr std::chrono::seconds firstWait{1};
    static constexpr std::chrono::seconds longestWait{15 * 60};
    static constexpr std::chrono::seconds forgetOne{6 * 60};
    static constexpr std::chrono::hours rememberOwner{30 * 24};
    static constexpr std::chrono::seconds defaultQueueWait{10};
    static constexpr std::size_t defaultMaxKeys = 100000;

    LoginGuard(std::size_t concurrent, std::size_t waiting, Clock clock = [] { return std::chrono::steady_clock::now(); },
               std::size_t maxKeys = defaultMaxKeys, std::chrono::milliseconds queueWait = defaultQueueWait);

    // A check admitted: holds one of the places of concurrent checks until it goes, and then
    // hands it to the login waiting first.
    class Turn {
    public:
        Turn(Turn&& other) noexcept : guard_(other.guard_) { other.guard_ = nullptr; }
        Turn& operator=(Turn&& other) noexcept {
            if (this != &other) {
                release();
                guard_ = other.guard_;
                other.guard_ = nullptr;
            }
            return *this;
        }
        ~Turn() { release(); }

    private:
        friend class LoginGuard;
        explicit Turn(LoginGuard* guard) : guard_(guard) {}
        void release() noexcept;
        LoginGuard* guard_;
    };

    struct Admission {
        std::optional<Turn> turn;  // set when the check may run now
        int status = 0;            // else 429 (too early) or 503 (too many at once)
        long retryAfter = 0;       // seconds, for the refusal's Retry-After
    };
    // Decides on a login of `name` from `client`; waits (at most the queue's wait) while every
    // place of checks is taken.
    Admission admit(Kind kind, std::string_view client, std::string_view name);
    // The outcome of an admitted check.
    void failed(Kind kind, std::string_view client, std::string_view name);
    void succeeded(Kind kind, std::string_view client, std::string_view name);
    // Logins waiting for their turn now.
    std::size_t waiting() const;

private:
    struct Record {
        int failures = 0;  // of an address: wrong guesses not yet forgotten
        int refusals = 0;  // and its logins refused for want of a place, forgotten alike
        std::chrono::steady_clock::time_point forgetting{};  // since when the next one is being forgotten
        std::chrono::steady_clock::time_point notBefore{};
        std::chrono::steady_clock::time_point lastSeen{};
        bool owner = false;  // of an address and a name: a right password came from there
        std::list<std::string>::iterator use;
    };
    struct Waiter {
        std::string clientKey, ownerKey;
        std::uint64_t arrival = 0;
        enum class State { Waiting, Granted, Displaced } state = State::Waiting;
    };
    using Rank = std::tuple<bool, int, int, std::uint64_t>;

    static std::string keyOf(Kind kind, std::string_view client);
    static std::string keyOf(Kind kind, std::string_view client, std::string_view name);
    Record* findLocked(const std::string& key, std::chrono::steady_clock::time_point now);
    Record& recordLocked(const std::string& key, std::chrono::steady_clock::time_point now);
    long waitLocked(const std::string& clientKey, std::chrono::steady_clock::time_point now);
    // Counts a wrong guess or a refusal for want of a place against the client.
    Record& countLocked(const std::string& clientKey, int Record::*counter, std::chrono::steady_clock::time_point now);
    Rank rankLocked(const Waiter& w, std::chrono::steady_clock::time_point now);
    void handOverLocked();

    std::size_t concurrent_;
    std::size_t waiting_;
    Clock clock_;
    std::size_t maxKeys_;
    std::chrono::milliseconds queueWait_;
    mutable std::mutex mutex_;
    std::condition_variable turns_;
    std::size_t running_ = 0;
    std::uint64_t arrivals_ = 0;
    std::vector<Waiter*> queue_;
    std::unordered_map<std::string, Record> records_;
    std::list<std::string> byUse_;  // keys, the one seen longest ago first
};

// The answer to a login the guard did not admit: its status, with Retry-After.
Answer refusedLogin(Exchange& exchange, const LoginGuard::Admission& admission);

}  // namespace webhost
