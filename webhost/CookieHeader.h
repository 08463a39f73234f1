// CookieHeader.h - the read phase's reading of the Cookie header.
//
// A browser's cookies are short printable text. A header longer than `maxCookieHeader` bytes or
// holding anything but printable ASCII is refused (400), so no later phase has to cope with it;
// a well-formed header is split into name/value pairs in order ("a=1; b=2").
#pragma once

#include <cstddef>
#include <optional>
#include <string_view>

#include "webhost/UrlEncodedText.h"

namespace webhost {

inline constexpr std::size_t maxCookieHeader = 4096;

// `header` is every Cookie header of the request joined with "; ".
std::optional<NameValues> readCookies(std::string_view header);

// The value of the first cookie of that name (names match exactly, as browsers send them).
std::optional<std::string> cookieValue(const NameValues& cookies, std::string_view name);

}  // namespace webhost
