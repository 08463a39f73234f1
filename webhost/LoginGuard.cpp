// LoginGuard.cpp - waits that grow with wrong guesses, a name's minute of checks from new places,
// and the places of checks at once.
#include "webhost/LoginGuard.h"

#include <algorithm>

#include "platform/com/NoCase.h"
#include "webhost/ClientIdentity.h"
#include "webhost/Exchange.h"

namespace webhost {

using namespace std::chrono;

namespace {
// Rounds up and never gives less than 1, since callers read 0 as "no wait": 1.2 seconds ahead
// gives 2, and 10 ms ahead, or a moment already past, gives 1.
long secondsUntil(steady_clock::time_point then, steady_clock::time_point now) {
    return std::max<long>(1, static_cast<long>(ceil<seconds>(then - now).count()));
}

// Names are found without regard to case or surrounding blanks, so they are counted so too.
std::string nameKey(std::string_view text) {
    // Only spaces are trimmed: " Bob " keeps positions 1 to 3 and gives "bob". A name that is
    // empty or all spaces gives the empty key.
    std::size_t from = text.find_first_not_of(' '), to = text.find_last_not_of(' ');
    return from == std::string_view::npos ? std::string() : platform::com::asciiLowerCopy(text.substr(from, to - from + 1));
}
}  // namespace

// The lower bounds keep the rest working: with no concurrent place no login could ever run, and
// with a key bound of 0 the eviction loops would take the front of an empty list.
LoginGuard::LoginGuard(std::size_t concurrent, std::size_t waiting, Clock clock, std::size_t maxKeys,
                       std::chrono::milliseconds queueWait)
    : concurrent_(std::max<std::size_t>(1, concurrent)),
      waiting_(waiting),
      clock_(std::move(clock)),
      maxKeys_(std::max<std::size_t>(2, maxKeys)),
      queueWait_(queueWait) {}

// Clearing guard_ makes a second release do nothing, so a place is given back once.
void LoginGuard::Turn::release() noexcept {
    if (!guard_) return;
    std::lock_guard lock(guard_->mutex_);
    guard_->handOverLocked(networks_);
    guard_ = nullptr;
}

std::string LoginGuard::keyOf(Kind kind, std::string_view client) {
    std::string key(kind == Kind::Administrator ? "ac" : "mc");
    key += clientKey(client);
    return key;
}

// The key of one client and name together, "ao" or "mo" where the client alone has "ac" or "mc".
// The line break keeps the client's part apart from the name's.
std::string LoginGuard::keyOf(Kind kind, std::string_view client, std::string_view name) {
    std::string key(kind == Kind::Administrator ? "ao" : "mo");
    key += clientKey(client);
    key += '\n';
    key += nameKey(name);
    return key;
}

std::string LoginGuard::nameKeyOf(Kind kind, std::string_view name) {
    return (kind == Kind::Administrator ? "a" : "m") + nameKey(name);
}

// Forgetting happens here, on lookup, not by a timer. An entry with no counts left and no wait
// ahead is erased and null returned, so a pointer from an earlier lookup of the same key must not
// be kept across this call.
LoginGuard::Stranger* LoginGuard::findLocked(const std::string& key, TimePoint now) {
    auto it = strangers_.find(key);
    if (it == strangers_.end()) return nullptr;
    Stranger& r = it->second;
    // The callers read the clock before they take the lock, so now may lie before the entry's own
    // time; such a lookup forgets nothing.
    if ((r.failures > 0 || r.refusals > 0) && now > r.forgetting) {
        const auto forgotten = (now - r.forgetting) / forgetOne;
        for (int* counter : {&r.failures, &r.refusals})
            *counter = forgotten >= *counter ? 0 : *counter - static_cast<int>(forgotten);
        // Moves on by whole steps only, so the remainder counts next time: 2.5 steps after the
        // last forgetting, 5 failures become 3 and half a step stays on account.
        r.forgetting += forgotten * forgetOne;
    }
    if (r.failures > 0 || r.refusals > 0 || now < r.notBefore) return &r;
    (r.waits ? waitingByUse_ : calmByUse_).erase(r.use);
    strangers_.erase(it);
    return nullptr;
}

// Finds or makes the client's entry. A fresh one has no counts yet, so the caller has to count
// something under the same lock or the next lookup drops it.
LoginGuard::Stranger& LoginGuard::strangerLocked(const std::string& key, TimePoint now) {
    Stranger* r = findLocked(key, now);
    if (!r) {
        // Past the bound, the one idle longest goes: one that must wait only when none is left
        // that need not, so a crowd of fresh guessers cannot free a client that must wait.
        while (strangers_.size() >= maxKeys_) {
            std::list<std::string>& from = calmByUse_.empty() ? waitingByUse_ : calmByUse_;
            strangers_.erase(from.front());
            from.pop_front();
        }
        r = &strangers_[key];
        r->use = calmByUse_.insert(calmByUse_.end(), key);
    }
    // Seen now: last in the list of its kind, which is the waiting one while its wait is ahead.
    const bool waits = now < r->notBefore;
    std::list<std::string>& to = waits ? waitingByUse_ : calmByUse_;
    // The waits flag still names the list the entry is in, so it changes only after the move.
    // Splicing keeps the iterator in use valid.
    to.splice(to.end(), r->waits ? waitingByUse_ : calmByUse_, r->use);
    r->waits = waits;
    return *r;
}

// Expiry is checked on lookup too. Only succeeded() renews lastSeen; being admitted does not.
bool LoginGuard::ownerLocked(const std::string& ownerKey, TimePoint now) {
    auto it = owners_.find(ownerKey);
    if (it == owners_.end()) return false;
    if (now - it->second.lastSeen <= rememberOwner) return true;
    ownersByUse_.erase(it->second.use);
    owners_.erase(it);
    return false;
}

long LoginGuard::waitLocked(const std::string& clientKey, TimePoint now) {
    Stranger* r = findLocked(clientKey, now);
    return r && now < r->notBefore ? secondsUntil(r->notBefore, now) : 0;
}

LoginGuard::Stranger& LoginGuard::countLocked(const std::string& clientKey, int Stranger::*counter, TimePoint now) {
    Stranger& r = strangerLocked(clientKey, now);
    // With both counts at zero the old time means nothing; left in place, it would let the next
    // lookup forget the new count at once.
    if (r.failures == 0 && r.refusals == 0) r.forgetting = now;
    if (r.*counter < 1000000) ++(r.*counter);
    return r;
}

// Gives the seconds until one more check from a new place fits the name's window, or 0 when it
// fits now. It records nothing; grantLocked does that.
long LoginGuard::newPlaceWaitLocked(const std::string& nameKey, const Networks& networks, TimePoint now) {
    // The window moves on: what it no longer counts goes, from every name.
    while (!grants_.empty() && now - grants_.front().at >= newPlaceWindow) {
        // Both queues are filled in the same order, so the oldest grant is also the front of its
        // name's queue. That pointer goes before the grant it points to.
        auto byName = grantsByName_.find(grants_.front().nameKey);
        byName->second.pop_front();
        if (byName->second.empty()) grantsByName_.erase(byName);
        grants_.pop_front();
    }
    auto byName = grantsByName_.find(nameKey);
    if (byName == grantsByName_.end()) return 0;
    const std::deque<const Grant*>& counted = byName->second;
    // The earliest check that would have to leave the window for this one to fit, if any.
    std::optional<TimePoint> full;
    // Were the limit 3, with checks at 10, 20, 30 and 40 seconds, the one at 20 would have to
    // leave: two then remain and a third fits.
    if (counted.size() >= static_cast<std::size_t>(newPlaceGuesses)) full = counted[counted.size() - newPlaceGuesses]->at;
    for (std::size_t level = 0; level < networks.size(); ++level) {
        std::vector<TimePoint> mine;
        for (const Grant* g : counted)
            if (g->networks[level] == networks[level]) mine.push_back(g->at);
        const auto share = static_cast<std::size_t>(newPlaceShares[level]);
        // Each level can only push the moment later, so the strictest limit decides the wait.
        if (mine.size() >= share) full = std::max(full.value_or(TimePoint{}), mine[mine.size() - share]);
    }
    return full ? secondsUntil(*full + newPlaceWindow, now) : 0;
}

// Expects the place to be counted already in running_ and placesHeld_. A check from a new place
// counts against the name when granted, whether its guess proves right or wrong.
LoginGuard::Admission LoginGuard::grantLocked(const Networks& networks, bool newPlace, const std::string& nameKey,
                                              TimePoint now) {
    if (newPlace) {
        grants_.push_back({now, nameKey, networks});
        grantsByName_[nameKey].push_back(&grants_.back());
    }
    Admission out;
    out.turn.emplace(Turn(this, networks));
    return out;
}

// Every +1 needs a later -1 with the same networks; entries that reach zero go, so the map holds
// only networks with a place.
void LoginGuard::holdPlacesLocked(const Networks& networks, int change) {
    for (const std::string& network : networks) {
        // A text that is no address is its own network at every level: counted once.
        if (&network != &networks.front() && network == networks.front()) continue;
        auto it = placesHeld_.try_emplace(network, 0).first;
        if ((it->second += change) <= 0) placesHeld_.erase(it);
    }
}

// At how many of its levels the networks of a login hold more of the places of checks (those
// running and those waiting, this login's own aside) than their share.
int LoginGuard::crowdingLocked(const Networks& networks) const {
    const std::size_t places = concurrent_ + waiting_;
    // With 4 running and 12 waiting places the shares are 4, 8 and 12.
    const std::size_t shares[] = {std::max<std::size_t>(1, places / 4), std::max<std::size_t>(1, places / 2),
                                  std::max<std::size_t>(1, places * 3 / 4)};
    int crowded = 0;
    for (std::size_t level = 0; level < networks.size(); ++level) {
        auto it = placesHeld_.find(networks[level]);
        // The login's own place is taken off, so it must have been counted before it is ranked.
        const std::size_t others = it == placesHeld_.end() ? 0 : static_cast<std::size_t>(it->second) - 1;
        if (others >= shares[level]) ++crowded;
    }
    return crowded;
}

// The smallest rank gets a freed place and the largest is displaced from a full queue. Owners come
// out as false, hence ahead of strangers.
LoginGuard::Rank LoginGuard::rankLocked(const Waiter& w, TimePoint now) {
    const Stranger* client = findLocked(w.clientKey, now);
    return {!ownerLocked(w.ownerKey, now), crowdingLocked(w.networks), client ? client->failures : 0,
            client ? client->refusals : 0, w.arrival};
}

// Passes a place straight to the best waiter, leaving running_ as it is; it falls only when nobody
// waits. The released place is uncounted first, so it does not weigh on waiters of the same
// networks.
void LoginGuard::handOverLocked(const Networks& released) {
    holdPlacesLocked(released, -1);
    if (queue_.empty()) {
        --running_;
        return;
    }
    const auto now = clock_();
    auto first = queue_.begin();
    Rank best = rankLocked(**first, now);
    for (auto it = queue_.begin() + 1; it != queue_.end(); ++it)
        if (Rank r = rankLocked(**it, now); r < best) best = r, first = it;
    (*first)->state = Waiter::State::Granted;
    queue_.erase(first);
    // All waiters share one condition, so all are woken and each looks at its own state.
    turns_.notify_all();
}

LoginGuard::Admission LoginGuard::admit(Kind kind, std::string_view client, std::string_view name) {
    const auto now = clock_();
    std::unique_lock lock(mutex_);
    Admission out;
    const std::string clientKey = keyOf(kind, client);
    auto refuse = [&](int status, long retryAfter) {
        // Only a 503 is counted. Asking again during a 429 wait does not lengthen it.
        if (status == 503) countLocked(clientKey, &Stranger::refusals, now);
        out.status = status;
        out.retryAfter = retryAfter;
        return std::move(out);
    };
    if (long wait = waitLocked(clientKey, now)) return refuse(429, wait);
    // Lives on this call's stack while queue_ holds its address, so it must be out of the queue
    // before the call returns.
    Waiter me{clientNetworks(client), clientKey, keyOf(kind, client, name), arrivals_++};
    const bool newPlace = !ownerLocked(me.ownerKey, now);
    const std::string nameCounted = nameKeyOf(kind, name);
    if (newPlace)
        if (long wait = newPlaceWaitLocked(nameCounted, me.networks, now)) return refuse(429, wait);
    holdPlacesLocked(me.networks, +1);
    // A free place means an empty queue, because running_ falls only when nobody waits; taking it
    // overtakes no one.
    if (running_ < concurrent_) {
        ++running_;
        return grantLocked(me.networks, newPlace, nameCounted, now);
    }

    auto giveUp = [&](int status, long retryAfter) {
        holdPlacesLocked(me.networks, -1);
        return refuse(status, retryAfter);
    };
    if (queue_.size() >= waiting_) {
        if (queue_.empty()) return giveUp(503, 1);
        auto last = queue_.begin();
        Rank worst = rankLocked(**last, now);
        for (auto it = queue_.begin() + 1; it != queue_.end(); ++it)
            if (Rank r = rankLocked(**it, now); worst < r) worst = r, last = it;
        // The newcomer must rank strictly better than the worst waiter, which then wakes and gives
        // up its own place count.
        if (!(rankLocked(me, now) < worst)) return giveUp(503, 1);
        (*last)->state = Waiter::State::Displaced;
        queue_.erase(last);
        turns_.notify_all();
    }
    queue_.push_back(&me);
    // The lock is free during the wait, so the others can grant or displace this login. One
    // displaced is already out of the queue; one that timed out removes itself.
    turns_.wait_for(lock, queueWait_, [&] { return me.state != Waiter::State::Waiting; });
    if (me.state != Waiter::State::Granted) {
        if (me.state == Waiter::State::Waiting) queue_.erase(std::find(queue_.begin(), queue_.end(), &me));
        return giveUp(503, 1);
    }
    // The place handed over is this login's now; its address may have come to wait meanwhile,
    // through guesses of its own that failed while this one waited.
    const auto later = clock_();
    if (long wait = waitLocked(clientKey, later)) {
        // This already uncounts the networks, so refuse follows rather than giveUp, which would
        // subtract them twice.
        handOverLocked(me.networks);
        return refuse(429, wait);
    }
    return grantLocked(me.networks, newPlace, nameCounted, later);
}

// Counts against the client alone, whatever name was tried. The failure that reaches freeFailures
// brings firstWait, the next twice that, then four times, up to longestWait; the cap of 20
// doublings bounds the shift.
void LoginGuard::failed(Kind kind, std::string_view client, std::string_view) {
    const auto now = clock_();
    std::lock_guard lock(mutex_);
    Stranger& r = countLocked(keyOf(kind, client), &Stranger::failures, now);
    if (r.failures < freeFailures) return;
    const int doublings = std::min(r.failures - freeFailures, 20);
    const auto wait = std::min<steady_clock::duration>(firstWait * (1L << doublings), longestWait);
    r.notBefore = now + wait;
    if (!r.waits) {
        waitingByUse_.splice(waitingByUse_.end(), calmByUse_, r.use);
        r.waits = true;
    }
}

// Remembers this client for this name, and leaves the client's failures and any wait as they are.
void LoginGuard::succeeded(Kind kind, std::string_view client, std::string_view name) {
    const auto now = clock_();
    std::lock_guard lock(mutex_);
    const std::string key = keyOf(kind, client, name);
    // An expired entry is dropped by this lookup along with its list node, so the insertion below
    // starts afresh.
    if (ownerLocked(key, now)) {
        Owner& o = owners_[key];
        ownersByUse_.splice(ownersByUse_.end(), ownersByUse_, o.use);
        o.lastSeen = now;
        return;
    }
    // Only owners' places make room for an owner's place.
    while (owners_.size() >= maxKeys_) {
        owners_.erase(ownersByUse_.front());
        ownersByUse_.pop_front();
    }
    Owner& o = owners_[key];
    o.lastSeen = now;
    o.use = ownersByUse_.insert(ownersByUse_.end(), key);
}

std::size_t LoginGuard::waiting() const {
    std::lock_guard lock(mutex_);
    return queue_.size();
}

// Meant for an admission that was refused: a 429 carries the seconds left to wait, a 503 the
// single second admit gives it.
Answer refusedLogin(Exchange& ex, const LoginGuard::Admission& admission) {
    ex.out.setHeader("Retry-After", std::to_string(admission.retryAfter));
    return Answer::status(admission.status);
}

}  // namespace webhost
