// FsoInternal.cpp - error texts, time conversion and path containment of the file layer.
#include "platform/fso/FsoInternal.h"

#include "platform/vb/Dates.h"

namespace platform::fso::internal {

void fail(int number) {
    const char* text = "Permission denied";
    switch (number) {
    case kFileNotFound: text = "File not found"; break;
    case kBadFileMode: text = "Bad file mode"; break;
    case kFileAlreadyExists: text = "File already exists"; break;
    case kInputPastEnd: text = "Input past end of file"; break;
    case kPathNotFound: text = "Path not found"; break;
    default: number = kPermissionDenied; break;
    }
    throw com::ComError(number, text);
}

com::DateValue serialOf(std::time_t t) {
    std::tm local{};
    localtime_r(&t, &local);
    return com::DateValue{vb::DateSerial(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday).serial +
                          (local.tm_hour * 3600 + local.tm_min * 60 + local.tm_sec) / 86400.0};
}

bool isWithin(const std::filesystem::path& p, const std::filesystem::path& root) {
    // Part by part over the paths' own parts (an empty part, from a trailing slash, counts for none).
    auto skipEmpty = [](auto& it, auto end) {
        while (it != end && it->empty()) ++it;
    };
    auto a = p.begin(), aEnd = p.end();
    for (auto r = root.begin(), rEnd = root.end();; ++a, ++r) {
        skipEmpty(r, rEnd);
        if (r == rEnd) return true;
        skipEmpty(a, aEnd);
        if (a == aEnd || *a != *r) return false;
    }
}

}  // namespace platform::fso::internal
