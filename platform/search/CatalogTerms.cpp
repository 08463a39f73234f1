// CatalogTerms.cpp - term names, path keys and the packed field list of a catalog entry.
#include "platform/search/CatalogTerms.h"

#include <xapian.h>

#include <functional>

namespace platform::search::terms {
namespace {

// Xapian keeps terms up to 245 bytes; longer keys are shortened to a prefix and a hash of the
// whole, which stays unique enough for paths and never collides with a short key (its marker).
std::string bounded(std::string term) {
    if (term.size() <= 200) return term;
    const std::size_t h = std::hash<std::string>{}(term);
    return term.substr(0, 160) + "\x01" + std::to_string(h);
}

std::string lowerText(std::string_view s) { return Xapian::Unicode::tolower(std::string(s)); }

// "/" separators, doubled ones meaning one, no trailing "/"; the case kept.
std::string slashPath(std::string_view path) {
    std::string out;
    for (char c : path) {
        if (c == '\\') c = '/';
        if (!(c == '/' && !out.empty() && out.back() == '/')) out += c;
    }
    while (out.size() > 1 && out.back() == '/') out.pop_back();
    return out;
}

}  // namespace

std::string normalPath(std::string_view path) { return lowerText(slashPath(path)); }

std::optional<std::string> belowRoot(std::string_view root, std::string_view path) {
    const std::string p = slashPath(path);
    if (root.empty()) return p;
    const std::string r = normalPath(root);
    const std::string lowered = lowerText(p);
    if (lowered == r) return std::string();
    const std::string prefix = r == "/" ? r : r + "/";
    // Lower-casing keeps the length of the characters that paths hold; a root that does not fit
    // the path's own letters is no prefix of it.
    if (lowered.size() != p.size() || lowered.compare(0, prefix.size(), prefix) != 0) return std::nullopt;
    return p.substr(prefix.size());
}

std::string pathKey(std::string_view path) { return bounded("Q" + normalPath(path)); }
std::string fileName(std::string_view name) { return bounded("F" + lowerText(name)); }
std::string deepFolder(std::string_view folder) { return bounded("P" + normalPath(folder)); }
std::string shallowFolder(std::string_view folder) { return bounded("D" + normalPath(folder)); }

int sortSlot(std::string_view column) {
    static const char* const kSorted[] = {"doctitle",   "dockeywords", "docauthor", "docsubject", "doccomments",
                                          "doccompany", "filename",    "size",      "write"};
    for (int i = 0; i < static_cast<int>(std::size(kSorted)); ++i)
        if (column == kSorted[i]) return i;
    return -1;
}

bool numericSlot(int slot) { return slot == sortSlot("size") || slot == sortSlot("write"); }

std::string propertyPrefix(std::string_view property) {
    std::string p = lowerText(property);
    if (p.empty() || p == "all" || p == "contents") return "";
    static const char* const kDocument[] = {"doctitle",    "dockeywords", "docauthor", "docsubject",
                                            "doccomments", "doccompany",  "filename"};
    for (const char* d : kDocument)
        if (p == d) return "X" + Xapian::Unicode::toupper(p) + ":";
    return "XM" + Xapian::Unicode::toupper(p) + ":";
}

std::string pack(const Fields& fields) {
    std::string out;
    for (const auto& [key, value] : fields) {
        out += key;
        out += '\t';
        for (char c : value) {
            if (c == '\\') out += "\\\\";
            else if (c == '\n') out += "\\n";
            else if (c == '\t') out += "\\t";
            else out += c;
        }
        out += '\n';
    }
    return out;
}

Fields unpack(std::string_view data) {
    Fields fields;
    std::size_t at = 0;
    while (at < data.size()) {
        std::size_t end = data.find('\n', at);
        if (end == std::string_view::npos) end = data.size();
        std::string_view line = data.substr(at, end - at);
        at = end + 1;
        const std::size_t tab = line.find('\t');
        if (tab == std::string_view::npos) continue;
        std::string value;
        for (std::size_t i = tab + 1; i < line.size(); ++i) {
            if (line[i] == '\\' && i + 1 < line.size()) {
                const char n = line[++i];
                value += n == 'n' ? '\n' : n == 't' ? '\t' : n;
            } else {
                value += line[i];
            }
        }
        fields[std::string(line.substr(0, tab))] = std::move(value);
    }
    return fields;
}

}  // namespace platform::search::terms
