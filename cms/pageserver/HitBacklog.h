// HitBacklog.h - the page views of this process not yet written to the hit counts.
//
// Counting a view must never hold up the page. A view is added here first; whoever finds no
// other request writing then takes everything waiting and writes it, without waiting for a lock
// of the database (platform::ado::NoLockWait), and puts back what could not be written, which a
// later view writes. Nobody ever waits here: a request that finds another one writing leaves its
// view to that one, which looks again before it stops. Views of one page and day are kept as one
// count, so the backlog grows with the pages viewed, not with the views; past `kMostKept` page
// days a further view is lost, and the caller is told so; views still waiting when the process
// ends are lost too, and said so on standard error (a process killed outright says nothing).
#pragma once

#include <cstdint>
#include <map>
#include <mutex>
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

    // The backlog of this process.
    static HitBacklog& process();

    HitBacklog() = default;
    // Views still waiting when the process ends are lost: said on standard error, with their pages.
    ~HitBacklog();

    // Adds one view; false when it was lost (the backlog is full).
    bool add(const HitKey& key, bool unique);
    // Takes everything waiting for `store`, unless another request is writing or nothing of it
    // waits; the taker then writes and must call giveBack.
    bool take(const std::string& store, HitCounts& out);
    // Ends the taker's turn; what it could not write waits again.
    void giveBack(const HitCounts& unwritten);
    // How many views wait.
    std::int64_t waiting() const;

private:
    static void merge(HitCounts& into, const HitKey& key, const HitCount& count);

    mutable std::mutex mutex_;
    HitCounts waiting_;
    bool writing_ = false;
};

}  // namespace vorpix::pageserver
