// HitBacklog.cpp - the views waiting to be counted, and the one writer's turn.
#include "cms/pageserver/HitBacklog.h"

#include <cstdio>

namespace vorpix::pageserver {

HitBacklog& HitBacklog::process() {
    static HitBacklog backlog;
    return backlog;
}

HitBacklog::~HitBacklog() {
    std::int64_t views = 0;
    std::string pages;
    for (const auto& [key, count] : waiting_) {
        if (!refused_.count(key.store)) continue;
        views += count.hits;
        // The list stops growing once it reaches 400 characters, while the number of views goes on
        // adding up.
        if (pages.size() < 400) pages += (pages.empty() ? "" : ", ") + key.nodeId + " (" + key.day + ")";
    }
    if (views == 0) return;
    std::fprintf(stderr, "vorpix: %lld page views were not counted, the hit store having refused them until the end: %s\n",
                 static_cast<long long>(views), pages.c_str());
}

// The entry already in `into` keeps its firstUnique, so the earlier views must be there before
// later ones are merged in.
void HitBacklog::merge(HitCounts& into, const HitKey& key, const HitCount& count) {
    auto [it, fresh] = into.try_emplace(key, count);
    if (fresh) return;
    it->second.hits += count.hits;
    it->second.uniqueHits += count.uniqueHits;
}

bool HitBacklog::add(const HitKey& key, bool unique) {
    std::lock_guard lock(mutex_);
    // A full backlog still accepts a view whose page and day already wait, since that adds no
    // entry.
    if (waiting_.size() >= kMostKept && !waiting_.count(key)) return false;
    merge(waiting_, key, HitCount{1, unique ? 1 : 0, unique});
    return true;
}

bool HitBacklog::take(const std::string& store, HitCounts& out, Turn turn) {
    std::lock_guard lock(mutex_);
    // One flag serves all stores: a turn for one database also turns away takers for the others
    // until giveBack.
    if (writing_) return false;
    const auto now = clock_();
    if (turn == Turn::Spaced) {
        auto last = lastTurn_.find(store);
        if (last != lastTurn_.end() && now - last->second < kTurnEvery) return false;
    }
    out.clear();
    for (auto it = waiting_.begin(); it != waiting_.end();) {
        if (it->first.store == store) {
            out.insert(*it);
            it = waiting_.erase(it);
        } else {
            ++it;
        }
    }
    // Returning before the state changes means a turn that found nothing needs no giveBack and
    // does not delay the store's next spaced turn.
    if (out.empty()) return false;
    writing_ = true;
    writingStore_ = store;
    lastTurn_[store] = now;
    return true;
}

void HitBacklog::giveBack(const HitCounts& unwritten) {
    std::lock_guard lock(mutex_);
    // Views that came meanwhile are later than the ones given back: those go first again.
    HitCounts later;
    later.swap(waiting_);
    // For example, 3 hits given back with firstUnique false and 2 that came meanwhile with true
    // become 5 hits with false. Entries of other stores pass through the merge unchanged.
    waiting_ = unwritten;
    for (const auto& [key, count] : later) merge(waiting_, key, count);
    // An empty map means the whole turn was written, which clears an earlier refusal of that
    // store; writingStore_ still names the store that take recorded.
    if (unwritten.empty())
        refused_.erase(writingStore_);
    else
        refused_.insert(writingStore_);
    writing_ = false;
}

std::int64_t HitBacklog::waiting() const {
    std::lock_guard lock(mutex_);
    std::int64_t n = 0;
    for (const auto& [key, count] : waiting_) n += count.hits;
    return n;
}

}  // namespace vorpix::pageserver
