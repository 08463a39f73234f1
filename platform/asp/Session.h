// Session.h - one visitor's web session: its values, its id, its code page and time-out.
//
// Values are kept by key without regard to case; a key never set reads as Empty. `SessionID`
// is the text that edit locks store. `CodePage` is the code page every later response of the
// session is written in (see Response). `Abandon` ends the session once the current request is
// done: its values stay readable until then, and the web host drops it afterwards.
// MemorySession is the implementation the web host and the tests use; it may be used from
// several requests of the same visitor at once.
#pragma once

#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "platform/asp/KeyedValues.h"
#include "platform/asp/ValueStore.h"

namespace platform::asp {

class Session : public KeyedValues {
public:

    virtual std::string SessionID() const = 0;
    virtual int CodePage() const = 0;
    virtual void SetCodePage(int codePage) = 0;
    // Idle minutes before the session ends.
    virtual int Timeout() const = 0;
    virtual void SetTimeout(int minutes) = 0;
    virtual void Abandon() = 0;
    virtual bool IsAbandoned() const = 0;

    std::string typeName() const override { return "ISessionObject"; }
    // Late-bound: SessionID, CodePage, Timeout; Value/Item (key) reads, (key, value) writes;
    // Remove (key); Abandon.
    com::Variant get(std::string_view name) override;
    void put(std::string_view name, const com::Variant& value) override;
    com::Variant call(std::string_view name, std::vector<com::Variant>& args) override;
};

class MemorySession : public Session {
public:
    explicit MemorySession(std::string sessionId, int codePage = 65001, int timeoutMinutes = 20);

    com::Variant Value(std::string_view key) const override;
    void SetValue(std::string_view key, com::Variant value) override;
    void Remove(std::string_view key) override;
    std::vector<std::string> Keys() const override;

    std::string SessionID() const override { return id_; }
    int CodePage() const override;
    void SetCodePage(int codePage) override;
    int Timeout() const override;
    void SetTimeout(int minutes) override;
    void Abandon() override;
    bool IsAbandoned() const override;

private:
    const std::string id_;
    mutable std::mutex mutex_;
    ValueStore values_;
    int codePage_ = 65001;
    int timeout_ = 20;
    bool abandoned_ = false;
};

}  // namespace platform::asp
