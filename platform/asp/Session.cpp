// Session.cpp - the in-memory visitor session and the late-bound face of every session.
#include "platform/asp/Session.h"

#include "platform/com/ComError.h"
#include "platform/com/NoCase.h"
#include "platform/vb/CodePage.h"
#include "platform/vb/Conversions.h"

namespace platform::asp {

using com::Variant;

// Gives scripts access to a session by member name and keeps the values of one visitor in memory.
// The late-bound methods convert their arguments and go through the virtual accessors, so they
// hold no lock themselves. In MemorySession one mutex guards the values, code page, time-out and
// abandoned flag. It is not recursive, so a method holding it must not call another that locks.
Variant Session::get(std::string_view name) {
    if (com::iequals(name, "SessionID")) return Variant(SessionID());
    if (com::iequals(name, "CodePage")) return Variant(static_cast<std::int32_t>(CodePage()));
    if (com::iequals(name, "Timeout")) return Variant(static_cast<std::int32_t>(Timeout()));
    return Dispatch::get(name);
}

void Session::put(std::string_view name, const Variant& value) {
    if (com::iequals(name, "CodePage")) return SetCodePage(vb::CLng(value));
    if (com::iequals(name, "Timeout")) return SetTimeout(vb::CLng(value));
    Dispatch::put(name, value);
}

Variant Session::call(std::string_view name, std::vector<Variant>& args) {
    // The keyed value members are tried first; only when they give no result are the names below
    // compared.
    if (auto result = callValueMember(name, args)) return *result;
    if (com::iequals(name, "Abandon")) {
        Abandon();
        return Variant();
    }
    // Without arguments the name is read as a property, so SessionID also works when written as a
    // call.
    if (args.empty()) return get(name);
    return Dispatch::call(name, args);
}

MemorySession::MemorySession(std::string sessionId, int codePage, int timeoutMinutes)
    : id_(std::move(sessionId)), codePage_(codePage), timeout_(timeoutMinutes) {}

Variant MemorySession::Value(std::string_view key) const {
    std::lock_guard lock(mutex_);
    // The result is returned by value and is built while the lock is still held, so a writer
    // cannot replace the entry meanwhile.
    return values_.get(key);
}

void MemorySession::SetValue(std::string_view key, Variant value) {
    std::lock_guard lock(mutex_);
    values_.set(key, std::move(value));
}

void MemorySession::Remove(std::string_view key) {
    std::lock_guard lock(mutex_);
    values_.remove(key);
}

std::vector<std::string> MemorySession::Keys() const {
    std::lock_guard lock(mutex_);
    return values_.keys();
}

int MemorySession::CodePage() const {
    std::lock_guard lock(mutex_);
    return codePage_;
}

void MemorySession::SetCodePage(int codePage) {
    // A code page we cannot write in is refused here, not when the page is written.
    if (vb::charsetOfCodePage(codePage).empty())
        throw com::ComError(com::err::InvalidProcedureCall, "Unknown code page " + std::to_string(codePage));
    // The lock is taken only after the check, so a refused code page leaves the stored one
    // unchanged.
    std::lock_guard lock(mutex_);
    codePage_ = codePage;
}

int MemorySession::Timeout() const {
    std::lock_guard lock(mutex_);
    return timeout_;
}

void MemorySession::SetTimeout(int minutes) {
    // The shortest time-out is one minute; zero and negative values raise and change nothing.
    if (minutes < 1) com::raise(com::err::InvalidProcedureCall);
    std::lock_guard lock(mutex_);
    timeout_ = minutes;
}

void MemorySession::Abandon() {
    std::lock_guard lock(mutex_);
    // Only the flag is set; the values stay, and ending the session is left to whoever asks
    // IsAbandoned.
    abandoned_ = true;
}

bool MemorySession::IsAbandoned() const {
    std::lock_guard lock(mutex_);
    return abandoned_;
}

}  // namespace platform::asp
