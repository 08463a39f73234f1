// LoginGuard.cpp - waits that grow with wrong guesses, and the places of checks at once.
#include "webhost/LoginGuard.h"

#include <algorithm>

#include "platform/com/NoCase.h"
#include "webhost/ClientIdentity.h"
#include "webhost/Exchange.h"

namespace webhost {

using namespace std::chrono;

namespace {
long secondsUntil(steady_clock::time_point then, steady_clock::time_point now) {
    return std::max<long>(1, static_cast<long>(ceil<seconds>(then - now).count()));
}

// Names are found without regard to case or surrounding blanks, so they are counted so too.
std::string nameKey(std::string_view text) {
    std::size_t from = text.find_first_not_of(' '), to = text.find_last_not_of(' ');
    return from == std::string_view::npos ? std::string() : platform::com::asciiLowerCopy(text.substr(from, to - from + 1));
}
}  // namespace

LoginGuard::LoginGuard(std::size_t concurrent, std::size_t waiting, Clock clock, std::size_t maxKeys,
                       std::chrono::milliseconds queueWait)
    : concurrent_(std::max<std::size_t>(1, concurrent)),
      waiting_(waiting),
      clock_(std::move(clock)),
      maxKeys_(std::max<std::size_t>(2, maxKeys)),
      queueWait_(queueWait) {}

void LoginGuard::Turn::release() noexcept {
    if (!guard_) return;
    std::lock_guard lock(guard_->mutex_);
    guard_->handOverLocked();
    guard_ = nullptr;
}

std::string LoginGuard::keyOf(Kind kind, std::string_view client) {
    std::string key(kind == Kind::Administrator ? "ac" : "mc");
    key += clientKey(client);
    return key;
}

std::string LoginGuard::keyOf(Kind kind, std::string_view client, std::string_view name) {
    std::string key(kind == Kind::Administrator ? "ao" : "mo");
    key += clientKey(client);
    key += '\n';
    key += nameKey(name);
    return key;
}

LoginGuard::Record* LoginGuard::findLocked(const std::string& key, steady_clock::time_point now) {
    auto it = records_.find(key);
    if (it == records_.end()) return nullptr;
    Record& r = it->second;
    bool gone;
    if (r.owner) {
        gone = now - r.lastSeen > rememberOwner;
    } else {
        if ((r.failures > 0 || r.refusals > 0) && now > r.forgetting) {
            const auto forgotten = (now - r.forgetting) / forgetOne;
            for (int* counter : {&r.failures, &r.refusals})
                *counter = forgotten >= *counter ? 0 : *counter - static_cast<int>(forgotten);
            r.forgetting += forgotten * forgetOne;
        }
        gone = r.failures == 0 && r.refusals == 0 && now >= r.notBefore;
    }
    if (!gone) return &r;
    byUse_.erase(r.use);
    records_.erase(it);
    return nullptr;
}

LoginGuard::Record& LoginGuard::recordLocked(const std::string& key, steady_clock::time_point now) {
    if (Record* found = findLocked(key, now)) {
        byUse_.splice(byUse_.end(), byUse_, found->use);
        found->lastSeen = now;
        return *found;
    }
    while (records_.size() >= maxKeys_) {
        records_.erase(byUse_.front());
        byUse_.pop_front();
    }
    Record& r = records_[key];
    r.lastSeen = now;
    r.use = byUse_.insert(byUse_.end(), key);
    return r;
}

long LoginGuard::waitLocked(const std::string& clientKey, steady_clock::time_point now) {
    Record* r = findLocked(clientKey, now);
    return r && now < r->notBefore ? secondsUntil(r->notBefore, now) : 0;
}

LoginGuard::Record& LoginGuard::countLocked(const std::string& clientKey, int Record::*counter,
                                            steady_clock::time_point now) {
    Record& r = recordLocked(clientKey, now);
    if (r.failures == 0 && r.refusals == 0) r.forgetting = now;
    if (r.*counter < 1000000) ++(r.*counter);
    return r;
}

LoginGuard::Rank LoginGuard::rankLocked(const Waiter& w, steady_clock::time_point now) {
    const Record* owner = findLocked(w.ownerKey, now);
    const Record* client = findLocked(w.clientKey, now);
    return {!(owner && owner->owner), client ? client->failures : 0, client ? client->refusals : 0, w.arrival};
}

void LoginGuard::handOverLocked() {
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
    turns_.notify_all();
}

LoginGuard::Admission LoginGuard::admit(Kind kind, std::string_view client, std::string_view name) {
    const auto now = clock_();
    std::unique_lock lock(mutex_);
    Admission out;
    const std::string clientKey = keyOf(kind, client);
    auto refuse = [&](int status, long retryAfter) {
        if (status == 503) countLocked(clientKey, &Record::refusals, now);
        out.status = status;
        out.retryAfter = retryAfter;
        return std::move(out);
    };
    if (long wait = waitLocked(clientKey, now)) return refuse(429, wait);
    if (running_ < concurrent_) {
        ++running_;
        out.turn.emplace(Turn(this));
        return out;
    }

    Waiter me{clientKey, keyOf(kind, client, name), arrivals_++};
    if (queue_.size() >= waiting_) {
        if (queue_.empty()) return refuse(503, 1);
        auto last = queue_.begin();
        Rank worst = rankLocked(**last, now);
        for (auto it = queue_.begin() + 1; it != queue_.end(); ++it)
            if (Rank r = rankLocked(**it, now); worst < r) worst = r, last = it;
        if (!(rankLocked(me, now) < worst)) return refuse(503, 1);
        (*last)->state = Waiter::State::Displaced;
        queue_.erase(last);
        turns_.notify_all();
    }
    queue_.push_back(&me);
    turns_.wait_for(lock, queueWait_, [&] { return me.state != Waiter::State::Waiting; });
    if (me.state != Waiter::State::Granted) {
        if (me.state == Waiter::State::Waiting) queue_.erase(std::find(queue_.begin(), queue_.end(), &me));
        return refuse(503, 1);
    }
    // The place handed over is this login's now; its address may have come to wait meanwhile,
    // through guesses of its own that failed while this one waited.
    if (long wait = waitLocked(clientKey, clock_())) {
        handOverLocked();
        return refuse(429, wait);
    }
    out.turn.emplace(Turn(this));
    return out;
}

void LoginGuard::failed(Kind kind, std::string_view client, std::string_view) {
    const auto now = clock_();
    std::lock_guard lock(mutex_);
    Record& r = countLocked(keyOf(kind, client), &Record::failures, now);
    if (r.failures < freeFailures) return;
    const int doublings = std::min(r.failures - freeFailures, 20);
    const auto wait = std::min<steady_clock::duration>(firstWait * (1L << doublings), longestWait);
    r.notBefore = now + wait;
}

void LoginGuard::succeeded(Kind kind, std::string_view client, std::string_view name) {
    const auto now = clock_();
    std::lock_guard lock(mutex_);
    recordLocked(keyOf(kind, client, name), now).owner = true;
}

std::size_t LoginGuard::waiting() const {
    std::lock_guard lock(mutex_);
    return queue_.size();
}

Answer refusedLogin(Exchange& ex, const LoginGuard::Admission& admission) {
    ex.out.setHeader("Retry-After", std::to_string(admission.retryAfter));
    return Answer::status(admission.status);
}

}  // namespace webhost
