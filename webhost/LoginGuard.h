// LoginGuard.h - how often, and how many at once, passwords may be tried at the host's logins.
//
// Each password check is a slow key derivation on a request thread, so guessing is bounded three
// ways before a login form reaches the library:
// - per client address and per login name (the administrators' and the members' names kept
//   apart): a few wrong guesses are free, each further one makes the next wait twice as long as
//   the last (one second, two, four... at most a quarter of an hour). A guess that comes before
//   its wait is over is refused at once, without a check (429 with Retry-After), so waiting
//   never holds a thread; a right password ends the waits of its name and its client;
// - at once: at most `concurrent` checks run together; a login beyond them is answered 503 at
//   once, so the other threads always remain for the pages.
// What is remembered is bounded: keys whose last guess is an hour old are forgotten, and past
// `maxKeys` the one idle longest goes. The clock is injectable, so tests never wait.
#pragma once

#include <chrono>
#include <cstddef>
#include <functional>
#include <list>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

#include "webhost/Handler.h"

namespace webhost {

class LoginGuard {
public:
    using Clock = std::function<std::chrono::steady_clock::time_point()>;
    enum class Kind { Administrator, Member };

    static constexpr int freeFailures = 10;
    static constexpr std::chrono::seconds firstWait{1};
    static constexpr std::chrono::seconds longestWait{15 * 60};
    static constexpr std::size_t defaultMaxKeys = 100000;

    explicit LoginGuard(std::size_t concurrent, Clock clock = [] { return std::chrono::steady_clock::now(); },
                        std::size_t maxKeys = defaultMaxKeys);

    // A check admitted: holds one of the places of concurrent checks until it goes.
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
    Admission admit(Kind kind, std::string_view client, std::string_view name);
    // The outcome of an admitted check.
    void failed(Kind kind, std::string_view client, std::string_view name);
    void succeeded(Kind kind, std::string_view client, std::string_view name);

private:
    struct Record {
        int failures = 0;
        std::chrono::steady_clock::time_point notBefore{};
        std::chrono::steady_clock::time_point lastSeen{};
        std::list<std::string>::iterator use;
    };
    static std::string keyOf(Kind kind, char what, std::string_view text);
    Record* findLocked(const std::string& key, std::chrono::steady_clock::time_point now);
    Record& recordLocked(const std::string& key, std::chrono::steady_clock::time_point now);
    void failLocked(const std::string& key, std::chrono::steady_clock::time_point now);

    std::size_t concurrent_;
    Clock clock_;
    std::size_t maxKeys_;
    std::mutex mutex_;
    std::size_t running_ = 0;
    std::unordered_map<std::string, Record> records_;
    std::list<std::string> byUse_;  // keys, the one seen longest ago first
};

// The answer to a login the guard did not admit: its status, with Retry-After.
Answer refusedLogin(Exchange& exchange, const LoginGuard::Admission& admission);

}  // namespace webhost
