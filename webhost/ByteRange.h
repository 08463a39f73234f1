// ByteRange.h - the part of a file a GET asks for with its Range header.
//
// One range of bytes is served (206, with Content-Range); a range that starts past the end is
// refused (416). Everything else is answered with the whole file: several ranges (answering them
// could cost more than the file itself), another unit than bytes, a header that does not read,
// and any If-Range (this host gives its files no validators, so none can be matched).
#pragma once

#include <cstdint>
#include <string_view>

#include "webhost/HttpMessage.h"

namespace webhost {

struct ByteRange {
    enum class Kind { Whole, Part, Unsatisfiable };
    Kind kind = Kind::Whole;
    std::uint64_t first = 0;   // of a Part
    std::uint64_t length = 0;  // of a Part, at least 1
};

// What a Range header's value asks of a file of `size` bytes.
ByteRange byteRangeOf(std::string_view header, std::uint64_t size);

// A GET answered 200 with a file becomes the part of it the request asks for, and every file
// answer says it takes ranges. False when the range cannot be satisfied: `response` then carries
// the Content-Range that names the file's size, and the caller answers 416.
bool serveByteRange(const HttpRequest& request, HttpResponse& response);

}  // namespace webhost
