// PlainFileName.cpp - reduction of outside file names to plain names.
#include "upload/common/PlainFileName.h"

namespace scrivane::upload {

// Cuts an outside name at its last separator of either kind; plainFileName then filters what
// follows the folder part.
std::string_view clientFolderPart(std::string_view name) {
    auto sep = name.find_last_of("\\/");
    return sep == std::string_view::npos ? std::string_view() : name.substr(0, sep + 1);
}

std::string plainFileName(std::string_view name) {
    std::string_view last = name.substr(clientFolderPart(name).size());
    std::string out;
    out.reserve(last.size());
    for (unsigned char c : last)
        if (c >= 32 && c != 127) out.push_back(static_cast<char>(c));
    // Runs after the control characters are gone, so one placed before a dot cannot shield it:
    // "\x01.a" gives "a".
    std::size_t lead = out.find_first_not_of(". ");
    if (lead == std::string::npos) return {};
    return out.substr(lead);
}

}  // namespace scrivane::upload
