// Application.h - the values shared by every request of the web application, and their lock.
//
// Values are kept by key without regard to case; a key never set reads as Empty. Reads are
// safe from any thread at any time. After start-up a change is made between Lock and UnLock:
//   - Lock waits until no other thread holds the lock, then holds it for the calling thread;
//   - the holding thread may Lock again (each Lock needs its own UnLock), so a member that
//     locks may call another that locks too;
//   - UnLock by a thread that holds no lock does nothing;
//   - SetValue from a thread that does not hold the lock waits while another thread holds it,
//     so a locked read-modify-write is never interleaved; start-up writes need no lock.
// The web host calls ReleaseLocks after each request, so a request that failed between Lock and
// UnLock cannot leave the application locked (the web server unlocks at the end of a page).
#pragma once

#include <condition_variable>
#include <mutex>
#include <shared_mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "platform/asp/KeyedValues.h"
#include "platform/asp/ValueStore.h"

namespace platform::asp {

class Application : public KeyedValues {
public:
    virtual void Lock() = 0;
    virtual void UnLock() = 0;

    std::string typeName() const override { return "IApplicationObject"; }
    // Late-bound: Value/Item (key) reads, (key, value) writes; Lock; UnLock; Remove (key).
    com::Variant call(std::string_view name, std::vector<com::Variant>& args) override;
};

class MemoryApplication : public Application {
public:
    com::Variant Value(std::string_view key) const override;
    void SetValue(std::string_view key, com::Variant value) override;
    void Remove(std::string_view key) override;
    std::vector<std::string> Keys() const override;
    void Lock() override;
    void UnLock() override;

    // Releases every hold of the calling thread (end of a request).
    void ReleaseLocks();
    // True when the calling thread holds the lock.
    bool HeldByThisThread() const;

private:
    // Waits until the calling thread may change values; returns holding lockMutex_.
    std::unique_lock<std::mutex> waitForTurn();

    mutable std::mutex lockMutex_;
    std::condition_variable released_;
    std::thread::id owner_;
    int depth_ = 0;

    mutable std::shared_mutex valuesMutex_;
    ValueStore values_;
};

// Holds the application lock for a scope.
class ApplicationLock {
public:
    explicit ApplicationLock(Application& application) : application_(application) { application_.Lock(); }
    ~ApplicationLock() { application_.UnLock(); }
    ApplicationLock(const ApplicationLock&) = delete;
    ApplicationLock& operator=(const ApplicationLock&) = delete;

private:
    Application& application_;
};

}  // namespace platform::asp
