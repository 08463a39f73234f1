// ComError.h - the one raised error type of the system, as the automation runtime raises errors.
//
// An error carries its number, the source that raised it and a description. The server library's
// members wrap their bodies so that any failure becomes number 40000 with their own text (see
// rethrowAs). ResponseEnd is not an error: it ends a response and must pass every wrapper.
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>

namespace platform::com {

class ComError : public std::runtime_error {
public:
    ComError(std::int32_t number, std::string source, std::string description)
        : std::runtime_error(description), number_(number), source_(std::move(source)),
          description_(std::move(description)) {}
    ComError(std::int32_t number, std::string description) : ComError(number, "", std::move(description)) {}

    std::int32_t number() const noexcept { return number_; }
    const std::string& source() const noexcept { return source_; }
    const std::string& description() const noexcept { return description_; }

private:
    std::int32_t number_ = 0;
    std::string source_;
    std::string description_;
};

// Thrown by Response.End; never swallowed by a member's error wrapper.
struct ResponseEnd {};

// The numbers of the runtime's own errors that the system raises or tests for.
namespace err {
inline constexpr std::int32_t InvalidProcedureCall = 5;
inline constexpr std::int32_t Overflow = 6;
inline constexpr std::int32_t SubscriptOutOfRange = 9;
inline constexpr std::int32_t TypeMismatch = 13;
inline constexpr std::int32_t FileNotFound = 53;
inline constexpr std::int32_t PathNotFound = 76;
inline constexpr std::int32_t ObjectNotSet = 91;
inline constexpr std::int32_t InvalidUseOfNull = 94;
inline constexpr std::int32_t CannotCreateObject = 429;
inline constexpr std::int32_t NotSupported = 438;
inline constexpr std::int32_t DuplicateKey = 457;
inline constexpr std::int32_t Application = 40000;
// The system's "access is denied" code, as the browser's objects raise it.
inline constexpr std::int32_t AccessDenied = static_cast<std::int32_t>(0x80070005u);
}  // namespace err

// Raises one of the runtime's own errors with its standard text.
[[noreturn]] void raise(std::int32_t number);
// The standard text of a runtime error number ("Overflow", "Type mismatch", ...).
std::string standardText(std::int32_t number);

// Raises number 40000 with `prefix` + CR LF + the inner description of the error being handled.
// Call it from a catch block; ResponseEnd passes through untouched.
[[noreturn]] void rethrowAs(const std::string& prefix);

// Runs body; any failure becomes 40000 with "Error in function NAME !" style text `prefix`
// (made a string only then: most members run guarded, and nearly every run succeeds).
template <typename F>
auto guarded(std::string_view prefix, F&& body) -> decltype(body()) {
    try {
        return body();
    } catch (...) {
        rethrowAs(std::string(prefix));
    }
}

}  // namespace platform::com
