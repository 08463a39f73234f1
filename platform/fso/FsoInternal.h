// FsoInternal.h - the file layer's error raising and time conversion, shared by its files.
#pragma once

#include <ctime>
#include <filesystem>
#include <optional>
#include <string>

#include "platform/com/ComError.h"
#include "platform/com/Variant.h"

namespace platform::fso::internal {

inline constexpr int kFileNotFound = 53;
inline constexpr int kBadFileMode = 54;
inline constexpr int kFileAlreadyExists = 58;
inline constexpr int kDeviceIoError = 57;
inline constexpr int kDiskFull = 61;
inline constexpr int kInputPastEnd = 62;
inline constexpr int kTooManyFiles = 67;
inline constexpr int kPermissionDenied = 70;
inline constexpr int kPathNotFound = 76;

// Raises the runtime's error of that number with its standard text.
[[noreturn]] void fail(int number);
// Raises the error a failed system call stands for: the runtime's own error where it has one
// (too many files open, the disk full, a device failing), else `number`; either way the text
// says what the system said, so "Permission denied" never stands for another failure.
[[noreturn]] void failSystem(int systemError, int number);

// A file time as a local date serial.
com::DateValue serialOf(std::time_t t);

// The path the kernel names an opened file by; nothing where /proc is missing.
std::optional<std::filesystem::path> pathOfDescriptor(int fd);

}  // namespace platform::fso::internal
