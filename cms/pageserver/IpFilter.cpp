// IpFilter.cpp - address normalisation and the whole-address match of the log filter.
#include "cms/pageserver/IpFilter.h"

#include "platform/vb/Strings.h"

namespace vorpix::pageserver {

namespace vb = platform::vb;

namespace {

// Drops the space character wherever it stands; tabs stay, and a part that holds one makes
// normalizeIP answer "".
std::string withoutBlanks(std::string_view text) {
    std::string out;
    for (char c : text)
        if (c != ' ') out.push_back(c);
    return out;
}

}  // namespace

std::string normalizeIP(std::string_view address) {
    std::string text = withoutBlanks(address);
    auto parts = vb::Split(text, ".");
    if (parts.size() != 4) return "";
    std::string out;
    for (const auto& part : parts) {
        if (part.empty() || part.size() > 3) return "";
        for (char c : part)
            if (c < '0' || c > '9') return "";
        out += std::string(3 - part.size(), '0') + part;
    }
    return out;
}

bool ipFiltered(std::string_view filterText, std::string_view addressText) {
    std::string filter = vb::Trim(filterText);
    std::string address = withoutBlanks(vb::Trim(addressText));
    if (filter.empty() || address.empty()) return false;
    const std::string a = normalizeIP(address);
    for (const auto& raw : vb::Split(filter, ",")) {
        std::string entry = withoutBlanks(raw);
        if (entry.empty()) continue;
        std::size_t dash = entry.find('-');
        if (dash == std::string::npos) {
            if (vb::StrComp(entry, address, vb::CompareMode::Text) == 0) return true;
            std::string single = normalizeIP(entry);
            if (!a.empty() && !single.empty() && a == single) return true;
            continue;
        }
        std::string low = normalizeIP(entry.substr(0, dash));
        std::string high = normalizeIP(entry.substr(dash + 1));
        // An empty low would sort before any address, so a bound that does not normalise voids its
        // range. A range written high to low matches nothing.
        if (!a.empty() && !low.empty() && !high.empty() && low <= a && a <= high) return true;
    }
    return false;
}

}  // namespace vorpix::pageserver
