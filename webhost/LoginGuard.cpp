// LoginGuard.cpp - waits that grow with wrong guesses, and the bound on checks at once.
#include "webhost/LoginGuard.h"

#include <algorithm>

#include "platform/com/NoCase.h"
#include "webhost/Exchange.h"

namespace webhost {

using namespace std::chrono;

namespace {
constexpr auto forgetAfter = hours(1);

long secondsUntil(steady_clock::time_point then, steady_clock::time_point now) {
    return std::max<long>(1, static_cast<long>(ceil<seconds>(then - now).count()));
}
}  // namespace

LoginGuard::LoginGuard(std::size_t concurrent, Clock clock, std::size_t maxKeys)
    : concurrent_(std::max<std::size_t>(1, concurrent)), clock_(std::move(clock)), maxKeys_(std::max<std::size_t>(2, maxKeys)) {}

void LoginGuard::Turn::release() noexcept {
    if (!guard_) return;
    std::lock_guard lock(guard_->mutex_);
    --guard_->running_;
    guard_ = nullptr;
}

std::string LoginGuard::keyOf(Kind kind, char what, std::string_view text) {
    std::string key;
    key.push_back(kind == Kind::Administrator ? 'a' : 'm');
    key.push_back(what);
    // Names are found without regard to case or surrounding blanks, so they are counted so too.
    std::size_t from = text.find_first_not_of(' '), to = text.find_last_not_of(' ');
    if (from != std::string_view::npos) key += platform::com::asciiLowerCopy(text.substr(from, to - from + 1));
    return key;
}

LoginGuard::Record* LoginGuard::findLocked(const std::string& key, steady_clock::time_point now) {
    auto it = records_.find(key);
    if (it == records_.end()) return nullptr;
    if (now - it->second.lastSeen > forgetAfter && now >= it->second.notBefore) {
        byUse_.erase(it->second.use);
        records_.erase(it);
        return nullptr;
    }
    return &it->second;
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

LoginGuard::Admission LoginGuard::admit(Kind kind, std::string_view client, std::string_view name) {
    const auto now = clock_();
    std::lock_guard lock(mutex_);
    Admission out;
    steady_clock::time_point notBefore{};
    for (const std::string& key : {keyOf(kind, 'c', client), keyOf(kind, 'n', name)})
        if (Record* r = findLocked(key, now)) notBefore = std::max(notBefore, r->notBefore);
    if (now < notBefore) {
        out.status = 429;
        out.retryAfter = secondsUntil(notBefore, now);
        return out;
    }
    if (running_ >= concurrent_) {
        out.status = 503;
        out.retryAfter = 1;
        return out;
    }
    ++running_;
    out.turn.emplace(Turn(this));
    return out;
}

void LoginGuard::failLocked(const std::string& key, steady_clock::time_point now) {
    Record& r = recordLocked(key, now);
    ++r.failures;
    if (r.failures < freeFailures) return;
    const int doublings = std::min(r.failures - freeFailures, 20);
    const auto wait = std::min<steady_clock::duration>(firstWait * (1L << doublings), longestWait);
    r.notBefore = now + wait;
}

void LoginGuard::failed(Kind kind, std::string_view client, std::string_view name) {
    const auto now = clock_();
    std::lock_guard lock(mutex_);
    failLocked(keyOf(kind, 'c', client), now);
    failLocked(keyOf(kind, 'n', name), now);
}

void LoginGuard::succeeded(Kind kind, std::string_view client, std::string_view name) {
    const auto now = clock_();
    std::lock_guard lock(mutex_);
    for (const std::string& key : {keyOf(kind, 'c', client), keyOf(kind, 'n', name)}) {
        auto it = records_.find(key);
        if (it == records_.end()) continue;
        byUse_.erase(it->second.use);
        records_.erase(it);
    }
}

Answer refusedLogin(Exchange& ex, const LoginGuard::Admission& admission) {
    ex.out.setHeader("Retry-After", std::to_string(admission.retryAfter));
    return Answer::status(admission.status);
}

}  // namespace webhost
