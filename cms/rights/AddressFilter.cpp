// AddressFilter.cpp - the administration's address filter over 12-digit address forms.
#include "cms/rights/AddressFilter.h"

#include "platform/vb/Strings.h"
#include "platform/vb/Utf8.h"

namespace vorpix::rights {

namespace vb = platform::vb;

// Decides whether a client address passes the filter. addressAdmitted compares the entries as
// plain text first, which is how "::1" can match, and then compares 12-digit forms made by
// normalizeIP. Zero filling lets string order stand for numeric order: 010000000007 lies between
// 010000000001 and 010000000020.
std::string normalizeIP(std::string_view address) {
    // Full-width forms as an East Asian keyboard types them count as the plain ones.
    std::string plain;
    for (char32_t c : vb::utf8::decode(address)) {
        if (c == U' ' || c == U'\u3000') continue;
        if (c >= U'\uFF10' && c <= U'\uFF19') c = U'0' + (c - U'\uFF10');
        if (c == U'\uFF0E') c = U'.';
        vb::utf8::append(plain, c);
    }
    auto parts = vb::Split(plain, ".");
    if (parts.size() != 4) return "";
    std::string form;
    for (const auto& part : parts) {
        // Refuses "10..0.1", and keeps the fill count 3 - part.size() below from wrapping around.
        if (part.empty() || part.size() > 3) return "";
        for (char c : part)
            if (c < '0' || c > '9') return "";
        form += std::string(3 - part.size(), '0') + part;
    }
    return form;
}

bool addressAdmitted(std::string_view filter, std::string_view clientAddress) {
    const std::string setting = vb::Trim(filter);
    const std::string client = vb::Trim(clientAddress);
    if (setting.empty()) return true;
    if (client.empty()) return false;
    const auto entries = vb::Split(setting, ",");
    for (const auto& entry : entries)
        if (vb::Trim(entry) == client) return true;
    const std::string clientForm = normalizeIP(client);
    if (clientForm.empty()) return false;
    for (const auto& entry : entries) {
        std::string lower = entry, upper = entry;
        if (auto dash = entry.find('-'); dash != std::string::npos) {
            lower = entry.substr(0, dash);
            upper = entry.substr(dash + 1);
        }
        const std::string lowerForm = normalizeIP(lower);
        const std::string upperForm = normalizeIP(upper);
        if (lowerForm.empty() || upperForm.empty()) continue;
        if (lowerForm <= clientForm && clientForm <= upperForm) return true;
    }
    return false;
}

}  // namespace vorpix::rights
