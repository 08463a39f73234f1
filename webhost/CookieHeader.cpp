// CookieHeader.cpp - Cookie header splitting and its limits.
#include "webhost/CookieHeader.h"

#include "webhost/HttpMessage.h"

namespace webhost {

std::optional<NameValues> readCookies(std::string_view header) {
    if (header.size() > maxCookieHeader) return std::nullopt;
    for (char c : header) {
        auto u = static_cast<unsigned char>(c);
        if (!(u == '\t' || (u >= 0x20 && u <= 0x7E))) return std::nullopt;
    }
    NameValues cookies;
    std::size_t start = 0;
    // A header that ends in ";" gives one last empty item, which is skipped; an empty header gives
    // an empty list, not a refusal.
    while (start <= header.size()) {
        std::size_t end = header.find(';', start);
        if (end == std::string_view::npos) end = header.size();
        std::string_view item = trimmedOws(header.substr(start, end - start));
        if (!item.empty()) {
            std::size_t eq = item.find('=');
            // An item without "=" is kept as a name with an empty value: `eq` is then npos, and
            // substr takes the whole item.
            std::string_view name = trimmedOws(item.substr(0, eq));
            std::string_view value = eq == std::string_view::npos ? std::string_view() : trimmedOws(item.substr(eq + 1));
            // One surrounding pair of quotes is dropped; the length test leaves a value that is a
            // single quote as it is.
            if (value.size() >= 2 && value.front() == '"' && value.back() == '"') value = value.substr(1, value.size() - 2);
            cookies.emplace_back(std::string(name), std::string(value));
        }
        start = end + 1;
    }
    return cookies;
}

// No value means the cookie is absent; a cookie sent empty gives an empty string.
std::optional<std::string> cookieValue(const NameValues& cookies, std::string_view name) {
    for (const auto& [n, v] : cookies)
        if (n == name) return v;
    return std::nullopt;
}

}  // namespace webhost
