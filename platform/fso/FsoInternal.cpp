// FsoInternal.cpp - error texts and time conversion of the file layer.
#include "platform/fso/FsoInternal.h"

#include <cerrno>
#include <cstring>

#include "platform/vb/Dates.h"

namespace platform::fso::internal {

namespace {
// Raises the file layer's numbered errors and turns a file time into a local date serial. The
// wording comes from one table, which also rewrites a number it does not know to 70, so the number
// and the text thrown agree. A system error is first mapped to a number where it has one of its
// own, and only then is its text looked up.
const char* textOf(int& number) {
    switch (number) {
    case kFileNotFound: return "File not found";
    case kBadFileMode: return "Bad file mode";
    case kDeviceIoError: return "Device I/O error";
    case kFileAlreadyExists: return "File already exists";
    case kDiskFull: return "Disk full";
    case kInputPastEnd: return "Input past end of file";
    case kTooManyFiles: return "Too many files";
    case kPathNotFound: return "Path not found";
    default: number = kPermissionDenied; return "Permission denied";
    }
}
}  // namespace

void fail(int number) {
    const char* text = textOf(number);
    throw com::ComError(number, text);
}

void failSystem(int systemError, int number) {
    switch (systemError) {
    case EMFILE:
    case ENFILE: number = kTooManyFiles; break;
    case ENOSPC:
    case EDQUOT: number = kDiskFull; break;
    case EIO: number = kDeviceIoError; break;
    default: break;
    }
    std::string text = textOf(number);
    // ENOSPC, for example, raises 61 with "Disk full" and the system's wording in brackets; a zero
    // system error leaves the bare text.
    if (systemError != 0) text += std::string(" (") + std::strerror(systemError) + ")";
    throw com::ComError(number, text);
}

com::DateValue serialOf(std::time_t t) {
    std::tm local{};
    localtime_r(&t, &local);
    // The time of day is a fraction of a day: 18:00 adds 64800 / 86400 = 0.75.
    return com::DateValue{vb::DateSerial(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday).serial +
                          (local.tm_hour * 3600 + local.tm_min * 60 + local.tm_sec) / 86400.0};
}

}  // namespace platform::fso::internal
