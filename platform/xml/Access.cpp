// Access.cpp - location helpers: one normal form for paths and URLs, and the folder test.
#include "platform/xml/Access.h"

#include <filesystem>
#include <vector>

#include "platform/com/AsciiHex.h"
#include "platform/com/NoCase.h"
#include "platform/fso/Confinement.h"

namespace platform::xml::location {

namespace fs = std::filesystem;
using platform::com::asciiLowerCopy;

namespace {

// Only the start of `s` is lower-cased before comparing, so `prefix` must already be lower case or
// nothing matches.
bool startsWithNoCase(std::string_view s, std::string_view prefix) {
    return s.size() >= prefix.size() && asciiLowerCopy(s.substr(0, prefix.size())) == prefix;
}


// A '%' not followed by two hex digits is kept as it stands, so decoding cannot fail: "a%20b"
// gives "a b" and "50%" stays "50%". A decoded character is not scanned again: "%2541" gives
// "%41".
std::string percentDecode(std::string_view s) {
    std::string out;
    out.reserve(s.size());
    for (std::size_t i = 0; i < s.size(); ++i) {
        if (s[i] == '%' && i + 2 < s.size()) {
            int h = platform::com::hexDigitValue(s[i + 1]), l = platform::com::hexDigitValue(s[i + 2]);
            if (h >= 0 && l >= 0) {
                out.push_back(static_cast<char>(h * 16 + l));
                i += 2;
                continue;
            }
        }
        out.push_back(s[i]);
    }
    return out;
}

// Folds "." and ".." segments of a "/"-separated path; never climbs above its start.
std::string foldSegments(std::string_view path) {
    // Works as a stack: a name is pushed, ".." pops the last one and is ignored when the stack is
    // empty. "/a/b/../c/" gives "/a/c/", and "/.." gives "/".
    std::vector<std::string> parts;
    std::size_t i = 0;
    bool trailing = !path.empty() && path.back() == '/';
    while (i <= path.size()) {
        std::size_t j = path.find('/', i);
        if (j == std::string_view::npos) j = path.size();
        std::string seg(path.substr(i, j - i));
        if (seg == "..") {
            if (!parts.empty()) parts.pop_back();
        } else if (!seg.empty() && seg != ".") {
            parts.push_back(seg);
        }
        i = j + 1;
    }
    std::string out;
    for (auto& p : parts) out += "/" + p;
    if (out.empty() || trailing) out += "/";
    return out;
}

std::string normalizeUrl(std::string_view url) {
    std::size_t scheme = url.find("://");
    if (scheme == std::string_view::npos) return std::string(url);
    std::size_t pathStart = url.find('/', scheme + 3);
    if (pathStart == std::string_view::npos) return std::string(url) + "/";
    std::size_t pathEnd = url.find_first_of("?#", pathStart);
    if (pathEnd == std::string_view::npos) pathEnd = url.size();
    std::string head = asciiLowerCopy(url.substr(0, pathStart));
    return head + foldSegments(url.substr(pathStart, pathEnd - pathStart)) + std::string(url.substr(pathEnd));
}

}  // namespace

bool isNetwork(std::string_view loc) {
    return startsWithNoCase(loc, "http:") || startsWithNoCase(loc, "https:") || startsWithNoCase(loc, "ftp:");
}

std::string normalize(std::string_view loc) {
    if (isNetwork(loc)) return normalizeUrl(loc);
    std::string s(loc);
    if (startsWithNoCase(s, "file:")) {
        s = s.substr(5);
        if (s.rfind("//", 0) == 0) {
            s = s.substr(2);
            // "file://host/path": only the local host is meaningful here.
            std::size_t slash = s.find('/');
            s = slash == std::string::npos ? std::string("/") : s.substr(slash);
        }
    }
    // Decoding comes before the separator change and the folding, so that an escaped "..", slash
    // or backslash counts as what it stands for.
    s = percentDecode(s);
    for (auto& c : s)
        if (c == '\\') c = '/';
    // Nothing stays nothing; otherwise an empty location would turn into the working folder below.
    if (s.empty()) return s;
    fs::path p(s);
    if (p.is_relative()) {
        std::error_code ec;
        p = fs::current_path(ec) / p;
    }
    std::string folded = foldSegments(p.generic_string());
    if (folded.size() > 1 && folded.back() == '/' && s.back() != '/') folded.pop_back();
    return folded;
}

std::string resolve(std::string_view relative, std::string_view base) {
    // An empty reference means the base document itself. For "b.xsd" named in "/srv/x/a.xsd", the
    // folder "/srv/x/" is put in front, giving "/srv/x/b.xsd".
    if (relative.empty()) return normalize(base);
    if (isNetwork(relative) || startsWithNoCase(relative, "file:") || relative.front() == '/' ||
        relative.front() == '\\' || base.empty())
        return normalize(relative);
    std::string folder = folderOf(base);
    return normalize(folder + std::string(relative));
}

std::string folderOf(std::string_view loc) {
    std::string n = normalize(loc);
    // The slash is kept so that a relative name can be appended directly; a location already
    // ending in "/" is its own folder.
    std::size_t slash = n.rfind('/');
    if (slash == std::string::npos) return std::string();
    return n.substr(0, slash + 1);
}

bool isInside(std::string_view loc, std::string_view root) {
    // An empty root means that no folder is open, so it admits no file at all.
    if (root.empty()) return false;
    std::string l = normalize(loc), r = normalize(root);
    if (isNetwork(l) || isNetwork(r)) return false;
    // Links followed, so that a link inside the folder cannot lead out of it; the folder itself
    // is no file inside it.
    auto place = platform::fso::placeWithin(fs::path(r), fs::path(l));
    return place && !place->empty();
}

}  // namespace platform::xml::location
