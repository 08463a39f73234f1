// HitBacklog.h - the page views of this process not yet written to the hit counts.
//
// Counting a view must never hold up the page. A view is added here first; a request that finds
// nobody writing and the last turn of its database at least `kTurnEvery` ago then takes everything
// waiting and writes it, one increment per page and day, without waiting for a lock of the
// database (platform::ado::NoLockWait), and puts back what could not be written, which a later
// turn writes. So under a stream of views each host writes a page's row about once per turn
// instead of once per view, and the hosts of one database do not queue on its hot rows. Nobody
// ever waits here: a request that finds another one writing, or a turn too recent, leaves its
// view to a later turn. The host also takes a turn from time to time and when it stops cleanly
// (Setup.keepApplication, Setup.endApplication), so what the last views left is written without
// a further view. Views of one page and day are kept as one count, so the backlog grows with the
// pages viewed, not with the views; past `kMostKept` page days a further view is lost, and the
// caller is told so; views still waiting when the process ends are lost too, and said so on
// standard error where their database refused their last turn (as a host's last turn at its clean
// stop); a process that never took a turn for them (a test or a bench over a throw-away
// database) loses them quietly, and one killed outright says nothing.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <set>
#include <string>

namespace vorpix::pageserver {

struct HitKey {
    std::string store;  // the database the view belongs to (its connection text): a process may serve several
    std::string nodeId;
    std::string day;  // yyyymmdd
    auto operator<=>(const HitKey&) const = default;
};

struct HitCount {
    std::int64_t hits = 0;
    std::int64_t uniqueHits = 0;
    bool firstUnique = false;  // whether the first of these views was the session's first
};

using HitCounts = std::map<HitKey, HitCount>;

class HitBacklog {
public:
    static constexpr std::size_t kMostKept = 10000;
    static constexpr std::chrono::milliseconds kTurnEvery{1000};

    // The backlog of this process.
    static HitBacklog& process();

    using Clock = std::function<std::chrono::steady_clock::time_point()>;

    HitBacklog() = default;
    // With a clock of the caller's, which spaces the views' turns (tests).
    explicit HitBacklog(Clock clock) : clock_(std::move(clock)) {}
    // Views still waiting when the process ends are lost: said on standard error, with their
    // pages, for the databases that refused their last turn.
    ~HitBacklog();

    // Adds one view; false when it was lost (the backlog is full).
    bool add(const HitKey& key, bool unique);
    enum class Turn {
        Spaced,  // a view's: only when the last turn of the store began `kTurnEvery` ago or more
        Now,     // the host's own, from time to time and at its stop
    };
    // Takes everything waiting for `store`, unless another request is writing, nothing of it
    // waits or (Spaced) its last turn is too recent; the taker then writes and must call giveBack.
    bool take(const std::string& store, HitCounts& out, Turn turn = Turn::Now);
    // Ends the taker's turn; what it could not write waits again.
    void giveBack(const HitCounts& unwritten);
    // How many views wait.
    std::int64_t waiting() const;

private:
    static void merge(HitCounts& into, const HitKey& key, const HitCount& count);

    Clock clock_ = [] { return std::chrono::steady_clock::now(); };
    mutable std::mutex mutex_;
    HitCounts waiting_;
    bool writing_ = false;
    std::string writingStore_;           // whose turn it is, while writing_
    std::set<std::string> refused_;      // the stores whose last turn was refused
    std::map<std::string, std::chrono::steady_clock::time_point> lastTurn_;  // by store
};

}  // namespace vorpix::pageserver
