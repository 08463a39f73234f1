// FeedQuery.cpp - feed addresses and their query strings.
#include "cms/pageserver/FeedQuery.h"

#include "cms/core/Quoting.h"
#include "platform/vb/Strings.h"

namespace vorpix::pageserver {

namespace vb = platform::vb;

std::string encodeFeedText(std::string_view text) {
    static const char hex[] = "0123456789ABCDEF";
    std::string special = convertSpecial(text);
    std::string out;
    out.reserve(special.size());
    // The byte is read as unsigned, since a signed char above 0x7f would be negative and index
    // outside hex. A byte 0xE9 still present here takes hex[14] and hex[9] and becomes %E9.
    for (unsigned char c : special) {
        // Tested before the range check, which a blank (0x20, below 0x21) would also meet and so
        // become %20.
        if (c == ' ') {
            out.push_back('+');
        } else if (c < 0x21 || c >= 0x7f || c == '[' || c == ']' || c == '\\' || c == '^' || c == '`') {
            out.push_back('%');
            out.push_back(hex[c >> 4]);
            out.push_back(hex[c & 15]);
        } else {
            out.push_back(static_cast<char>(c));
        }
    }
    return out;
}

std::string feedQueryString(const FeedParameters& parameters) {
    std::string q;
    for (const auto& [name, value] : parameters) {
        if (name.empty()) continue;
        // The separator depends on what q already holds, not on the position in the list, so
        // skipped nameless pairs leave no stray "&".
        if (!q.empty()) q.push_back('&');
        q += encodeFeedText(name) + "=" + encodeFeedText(value);
    }
    return q;
}

std::string withQuery(const std::string& address, const std::string& query) {
    if (query.empty()) return address;
    if (address.find('?') == std::string::npos) return address + "?" + query;
    if (!address.empty() && address.back() == '?') return address + query;
    return address + "&" + query;
}

std::string feedAddress(std::string_view column) { return vb::Replace(vb::Trim(column), "\\", "/"); }

FeedParameters storedFeedParameters(std::string_view column) {
    FeedParameters out;
    for (const auto& entry : vb::Split(column, ",")) {
        // Only the first "=" divides an entry: "a=b=c" gives the name "a" and the value "b=c". An
        // entry "=x" is kept with an empty name, which feedQueryString later passes over.
        std::size_t eq = entry.find('=');
        if (eq == std::string::npos) continue;
        out.emplace_back(vb::Trim(entry.substr(0, eq)), vb::Trim(entry.substr(eq + 1)));
    }
    return out;
}

}  // namespace vorpix::pageserver
