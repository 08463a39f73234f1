// Application.cpp - the shared application store and its re-entrant lock.
#include "platform/asp/Application.h"

#include "platform/com/NoCase.h"


namespace platform::asp {

using com::Variant;

// Answers late-bound calls on the shared store and makes writers take turns. Value members are
// tried first, then the lock pair, then the base dispatcher. lockMutex_ guards owner_ and depth_,
// valuesMutex_ guards the values; writers take them in that order, while readers take only the
// second, so a held Lock does not stop them.
Variant Application::call(std::string_view name, std::vector<Variant>& args) {
    if (auto result = callValueMember(name, args)) return *result;
    if (com::iequals(name, "Lock")) {
        Lock();
        return Variant();
    }
    if (com::iequals(name, "UnLock")) {
        UnLock();
        return Variant();
    }
    return Dispatch::call(name, args);
}

Variant MemoryApplication::Value(std::string_view key) const {
    std::shared_lock lock(valuesMutex_);
    return values_.get(key);
}

std::unique_lock<std::mutex> MemoryApplication::waitForTurn() {
    std::unique_lock lock(lockMutex_);
    auto self = std::this_thread::get_id();
    // The owner test lets a holder pass again; without it a nested Lock would wait for itself.
    released_.wait(lock, [&] { return depth_ == 0 || owner_ == self; });
    return lock;
}

void MemoryApplication::SetValue(std::string_view key, Variant value) {
    // Held until the write ends, so no other thread can complete Lock midway.
    auto turn = waitForTurn();
    std::unique_lock lock(valuesMutex_);
    values_.set(key, std::move(value));
}

void MemoryApplication::Remove(std::string_view key) {
    auto turn = waitForTurn();
    std::unique_lock lock(valuesMutex_);
    values_.remove(key);
}

std::vector<std::string> MemoryApplication::Keys() const {
    std::shared_lock lock(valuesMutex_);
    return values_.keys();
}

void MemoryApplication::Lock() {
    auto turn = waitForTurn();
    owner_ = std::this_thread::get_id();
    ++depth_;
}

void MemoryApplication::UnLock() {
    std::unique_lock lock(lockMutex_);
    if (depth_ == 0 || owner_ != std::this_thread::get_id()) return;
    // After two Locks depth_ is 2: the first UnLock leaves 1 and wakes nobody, the second frees
    // the lock.
    if (--depth_ == 0) {
        owner_ = std::thread::id();
        lock.unlock();
        released_.notify_all();
    }
}

void MemoryApplication::ReleaseLocks() {
    std::unique_lock lock(lockMutex_);
    if (depth_ == 0 || owner_ != std::this_thread::get_id()) return;
    // Nested holds go at once: a depth of 3 needs one call.
    depth_ = 0;
    owner_ = std::thread::id();
    lock.unlock();
    released_.notify_all();
}

bool MemoryApplication::HeldByThisThread() const {
    std::lock_guard lock(lockMutex_);
    return depth_ > 0 && owner_ == std::this_thread::get_id();
}

}  // namespace platform::asp
