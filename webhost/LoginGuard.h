// LoginGuard.h - how often, and how many at once, passwords may be tried at the host's logins.
//
// Each password check is a slow key derivation on a request thread, so guessing is bounded three
// ways before a login form reaches the library (the administrators' and the members' logins are
// counted apart):
// - per client (ClientIdentity.h: an IPv6 client with its /64): a few wrong guesses are free,
//   each further one makes the next guess from that client wait twice as long as the last (one
//   second, two, four... at most a quarter of an hour). A guess that comes before its wait is
//   over is refused at once, without a check (429 with Retry-After), so waiting never holds a
//   thread. Wrong guesses are forgotten again, one every `forgetOne`, so a guess now and then
//   never keeps a wait up; a right password forgets none of them (a login of one's own does not
//   buy more guesses at other names). Only the guessing client waits;
// - per name, from new places: a place a right password for the name came from is the owner's
//   (remembered for `rememberOwner`) and is let through. From any other place a name takes at
//   most `newPlaceGuesses` checks a minute, and of them one client, one network around it (a
//   /48, an IPv4 /24) and one wider network (a /32, an IPv4 /16) at most their `newPlaceShares`,
//   so no one holder of addresses, however many it has in its networks, can spend what is left
//   for the owner coming from somewhere new; beyond, the login is refused at once (429);
// - at once: at most `concurrent` checks run together. A login beyond them waits for its turn,
//   among at most `waiting` others and for at most `queueWait`, so the other threads always remain
//   for the pages. The turn goes first to a login from its name's owner's place, then to one whose
//   networks hold no more than their share of the places (a quarter of them for one client, half
//   for the network around it, three quarters for the wider one), then to the client with the
//   fewest wrong guesses not yet forgotten, then to the one refused for want of a place the fewest
//   times, then in the order of arrival. A login that would come before the last of a full queue
//   takes its place (that one is answered 503); a login is answered 503 only when its wait is
//   over, or the queue is full of logins that come first.
// What is remembered is bounded, and the owners' places apart from the strangers' guesses: a
// stranger's record goes once all its guesses are forgotten, and past `maxKeys` the one idle
// longest goes, one without a wait before one that must wait; an owner's place goes after
// `rememberOwner`, or past `maxKeys` owners' places for the one idle longest, never for a
// stranger. The clock of the waits is injectable, so tests never wait for them.
#pragma once

#include <array>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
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
    static constexpr int newPlaceGuesses = 256;
    static constexpr std::array<int, 3> newPlaceShares{16, 32, 64};  // client, its network, the wider one
    static constexpr std::chrono::seconds newPlaceWindow{60};

    LoginGuard(std::size_t concurrent, std::size_t waiting, Clock clock = [] { return std::chrono::steady_clock::now(); },
               std::size_t maxKeys = defaultMaxKeys, std::chrono::milliseconds queueWait = defaultQueueWait);

    // A check admitted: holds one of the places of concurrent checks until it goes, and then
    // hands it to the login waiting first.
    class Turn {
    public:
        Turn(Turn&& other) noexcept : guard_(other.guard_), networks_(std::move(other.networks_)) { other.guard_ = nullptr; }
        Turn& operator=(Turn&& other) noexcept {
            if (this != &other) {
                release();
                guard_ = other.guard_;
                networks_ = std::move(other.networks_);
                other.guard_ = nullptr;
            }
            return *this;
        }
        ~Turn() { release(); }

    private:
        friend class LoginGuard;
        Turn(LoginGuard* guard, std::array<std::string, 3> networks) : guard_(guard), networks_(std::move(networks)) {}
        void release() noexcept;
        LoginGuard* guard_;
        std::array<std::string, 3> networks_;  // of the client, as the places held count them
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
    using TimePoint = std::chrono::steady_clock::time_point;
    using Networks = std::array<std::string, 3>;
    // A client's wrong guesses, and its logins refused for want of a place.
    struct Stranger {
        int failures = 0;  // not yet forgotten
        int refusals = 0;  // forgotten alike
        TimePoint forgetting{};  // since when the next one is being forgotten
        TimePoint notBefore{};
        bool waits = false;  // in waitingByUse_, else in calmByUse_
        std::list<std::string>::iterator use;
    };
    // A place a right password for a name came from.
    struct Owner {
        TimePoint lastSeen{};
        std::list<std::string>::iterator use;
    };
    // A check from a place that is not the name's owner's, while the window counts it.
    struct Grant {
        TimePoint at;
        std::string nameKey;
        Networks networks;
    };
    struct Waiter {
        Networks networks;
        std::string clientKey, ownerKey;
        std::uint64_t arrival = 0;
        enum class State { Waiting, Granted, Displaced } state = State::Waiting;
    };
    using Rank = std::tuple<bool, int, int, int, std::uint64_t>;

    static std::string keyOf(Kind kind, std::string_view client);
    static std::string keyOf(Kind kind, std::string_view client, std::string_view name);
    static std::string nameKeyOf(Kind kind, std::string_view name);
    Stranger* findLocked(const std::string& key, TimePoint now);
    Stranger& strangerLocked(const std::string& key, TimePoint now);
    bool ownerLocked(const std::string& ownerKey, TimePoint now);
    long waitLocked(const std::string& clientKey, TimePoint now);
    // Counts a wrong guess or a refusal for want of a place against the client.
    Stranger& countLocked(const std::string& clientKey, int Stranger::*counter, TimePoint now);
    // Seconds until a check of the name from this new place fits the name's minute; 0 when it does.
    long newPlaceWaitLocked(const std::string& nameKey, const Networks& networks, TimePoint now);
    Admission grantLocked(const Networks& networks, bool newPlace, const std::string& nameKey, TimePoint now);
    void holdPlacesLocked(const Networks& networks, int change);
    int crowdingLocked(const Networks& networks) const;
    Rank rankLocked(const Waiter& w, TimePoint now);
    void handOverLocked(const Networks& released);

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
    std::unordered_map<std::string, Stranger> strangers_;
    std::list<std::string> calmByUse_, waitingByUse_;  // stranger keys, the one seen longest ago first
    std::unordered_map<std::string, Owner> owners_;
    std::list<std::string> ownersByUse_;
    std::deque<Grant> grants_;  // of the last window, oldest first
    std::unordered_map<std::string, std::deque<const Grant*>> grantsByName_;
    std::unordered_map<std::string, int> placesHeld_;  // by network: checks running and logins waiting
};

// The answer to a login the guard did not admit: its status, with Retry-After.
Answer refusedLogin(Exchange& exchange, const LoginGuard::Admission& admission);

}  // namespace webhost
