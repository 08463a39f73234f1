// ByteRange.cpp - reading one byte range, and the partial answer it makes.
#include "webhost/ByteRange.h"

#include <limits>
#include <string>

#include "platform/com/NoCase.h"

namespace webhost {

namespace {
// Digits only, at least one; a number too large to hold reads as the largest there is.
bool readPosition(std::string_view digits, std::uint64_t& out) {
    if (digits.empty()) return false;
    out = 0;
    for (char c : digits) {
        if (c < '0' || c > '9') return false;
        const auto digit = static_cast<std::uint64_t>(c - '0');
        constexpr auto most = std::numeric_limits<std::uint64_t>::max();
        // The limit is tested before multiplying, so the value sticks at the maximum instead of
        // wrapping: with 1844674407370955161 read so far, a further 6 would make 2^64, and the
        // maximum is kept. Later characters are still checked to be digits.
        out = out > (most - digit) / 10 ? most : out * 10 + digit;
    }
    return true;
}
}  // namespace

// For a file of 1000 bytes, "bytes=0-499" gives first 0 and length 500, "bytes=-200" gives first
// 800 and length 200, and "bytes=1000-" is unsatisfiable.
ByteRange byteRangeOf(std::string_view header, std::uint64_t size) {
    const ByteRange whole;
    header = trimmedOws(header);
    const std::size_t equals = header.find('=');
    if (equals == std::string_view::npos || !platform::com::iequals(trimmedOws(header.substr(0, equals)), "bytes"))
        return whole;
    // A list may hold empty elements; more than one range is answered whole.
    std::string_view wanted;
    std::string_view rest = header.substr(equals + 1);
    for (;;) {
        const std::size_t comma = rest.find(',');
        const std::string_view element = trimmedOws(rest.substr(0, comma));
        if (!element.empty()) {
            if (!wanted.empty()) return whole;
            wanted = element;
        }
        if (comma == std::string_view::npos) break;
        rest.remove_prefix(comma + 1);
    }
    const std::size_t dash = wanted.find('-');
    // A list with nothing but empty elements also ends here, since `wanted` is then empty and
    // holds no dash.
    if (dash == std::string_view::npos) return whole;
    std::uint64_t first = 0, last = 0;
    if (dash == 0) {  // the last N bytes
        if (!readPosition(wanted.substr(1), last)) return whole;
        if (last == 0 || size == 0) return {ByteRange::Kind::Unsatisfiable};
        // A suffix longer than the file is cut to the file, so the subtraction below cannot wrap:
        // "-500" of 100 bytes gives first 0 and length 100.
        const std::uint64_t length = last < size ? last : size;
        return {ByteRange::Kind::Part, size - length, length};
    }
    if (!readPosition(wanted.substr(0, dash), first)) return whole;
    if (dash + 1 == wanted.size()) {
        last = std::numeric_limits<std::uint64_t>::max();
    } else if (!readPosition(wanted.substr(dash + 1), last) || last < first) {
        return whole;
    }
    // Has to come before the end is clipped: past this test the size is at least 1, so size - 1
    // cannot wrap, and the clipped end is never before `first`. "900-5000" of 1000 bytes ends at
    // 999, with length 100.
    if (first >= size) return {ByteRange::Kind::Unsatisfiable};
    if (last >= size) last = size - 1;
    return {ByteRange::Kind::Part, first, last - first + 1};
}

bool serveByteRange(const HttpRequest& request, HttpResponse& response) {
    if (!response.file || response.status != 200) return true;
    response.setHeader("Accept-Ranges", "bytes");
    if (request.method != "GET" || request.headerCount("Range") != 1 || request.headerCount("If-Range") > 0) return true;
    const std::uint64_t size = response.file->size();
    const ByteRange range = byteRangeOf(request.header("Range"), size);
    if (range.kind == ByteRange::Kind::Unsatisfiable) {
        response.setHeader("Content-Range", "bytes */" + std::to_string(size));
        return false;
    }
    if (range.kind == ByteRange::Kind::Part) {
        response.status = 206;
        response.fileFrom = range.first;
        response.fileLength = range.length;
        // The header names the last byte, not the one after it: first 900 and length 100 of 1000
        // read "bytes 900-999/1000".
        response.setHeader("Content-Range", "bytes " + std::to_string(range.first) + "-" +
                                                std::to_string(range.first + range.length - 1) + "/" + std::to_string(size));
    }
    return true;
}

}  // namespace webhost
