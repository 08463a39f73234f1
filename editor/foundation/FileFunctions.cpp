// FileFunctions.cpp - modFileFunctions.
#include "editor/foundation/FileFunctions.h"

#include <cstdint>
#include <filesystem>
#include <system_error>

namespace scrivane::modFileFunctions {

// Cuts URLs and local paths apart, joins them and tests them by searching for separators. The
// functions share no state: each works from its arguments and returns a new value or fills the
// strings passed in. ParseURL puts what follows the scheme through ToForwardSlashes before cutting
// it up, and both relative tests build on IsAbsoluteURL, so a change to either helper reaches
// further than its own callers. FileExists alone touches the disk.
std::string GetHostPart(std::string_view url, bool hostOnly) {
    std::size_t sep = url.find("://");
    std::size_t sepLen = 3;
    if (sep == std::string_view::npos) {
        sep = url.find(":\\\\");
        if (sep == std::string_view::npos) return "";
    }
    std::string_view prefix = url.substr(0, sep + sepLen);
    std::string_view rest = url.substr(sep + sepLen);
    std::size_t slash = rest.find('/');
    std::string result = slash == std::string_view::npos ? std::string(url) : std::string(prefix) + std::string(rest.substr(0, slash));
    if (hostOnly) {
        std::size_t cut = result.find("://");
        if (cut != std::string::npos) result = result.substr(cut + 3);
    }
    return result;
}

void ParseURL(std::string_view url, std::string& scheme, std::string& host, std::string& port, std::string& path,
              std::string& query) {
    scheme.clear();
    host.clear();
    port.clear();
    path.clear();
    query.clear();
    std::string rest;
    if (std::size_t c = url.find(':'); c != std::string_view::npos) {
        scheme = std::string(url.substr(0, c + 1));
        rest = std::string(url.substr(c + 1));
    } else {
        rest = std::string(url);
    }
    ToForwardSlashes(rest);
    if (std::size_t d = rest.find("//"); d != std::string::npos) rest = rest.substr(d + 2);
    if (std::size_t s = rest.find('/'); s != std::string::npos) {
        host = rest.substr(0, s);
        rest = rest.substr(s);
    } else {
        host = rest;
        rest.clear();
    }
    // The path is already gone from host here, so a colon inside the path is not taken for the
    // start of a port.
    if (std::size_t c = host.find(':'); c != std::string::npos) {
        port = host.substr(c + 1);
        host = host.substr(0, c);
    }
    if (std::size_t q = rest.find('?'); q != std::string::npos) {
        query = rest.substr(q);
        path = rest.substr(0, q);
    } else {
        path = rest;
    }
}

std::string JoinURL(std::string_view first, std::string_view second) {
    // One slash is dropped, not a run of them: "a/" and "//b" give "a//b".
    if (!second.empty() && second.front() == '/') second.remove_prefix(1);
    std::string out(first);
    if (out.empty() || out.back() != '/') out += '/';
    out += second;
    return out;
}

// Unlike in JoinURL, an empty part brings no slash with it: "" and "b" give "b", where JoinURL
// gives "/b".
std::string AppendURL(std::string_view first, std::string_view second) {
    if (first.empty()) return std::string(second);
    if (second.empty()) return std::string(first);
    bool a = first.back() == '/', b = second.front() == '/';
    if (a && b) return std::string(first.substr(0, first.size() - 1)) + std::string(second);
    if (!a && !b) return std::string(first) + "/" + std::string(second);
    return std::string(first) + std::string(second);
}

std::string GetURLFolder(std::string_view url) {
    std::size_t s = url.rfind('/');
    return s == std::string_view::npos ? std::string() : std::string(url.substr(0, s + 1));
}

std::string GetExtension(std::string_view path) {
    std::size_t d = path.rfind('.');
    return d == std::string_view::npos ? std::string() : std::string(path.substr(d + 1));
}

void ToForwardSlashes(std::string& path) {
    for (auto& c : path)
        if (c == '\\') c = '/';
}

bool IsAbsoluteURL(std::string_view path) {
    // The colon test makes "C:\x" and "mailto:x" absolute too. Taking substr from position 0 is
    // valid even for an empty text.
    return path.substr(0, 2) == "//" || path.find(':') != std::string_view::npos;
}

bool IsRelativeURL(std::string_view path) { return !IsAbsoluteURL(path); }

bool IsRootRelativeURL(std::string_view path) { return !IsAbsoluteURL(path) && !path.empty() && path.front() == '/'; }

bool FileExists(std::string_view localPath) {
    if (localPath.empty()) return false;
    std::error_code ec;
    // This overload reports failure through ec instead of throwing, so a missing file simply
    // answers false.
    auto size = std::filesystem::file_size(std::filesystem::path(std::string(localPath)), ec);
    return !ec && size != static_cast<std::uintmax_t>(-1);
}

bool IsPlainSegment(std::string_view name) {
    if (name.empty() || name == "." || name == "..") return false;
    for (char c : name) {
        // Where char is signed, the bytes of a non-ASCII UTF-8 character are negative and would
        // fall below 0x20; the cast keeps such names acceptable.
        unsigned char u = static_cast<unsigned char>(c);
        if (c == '/' || c == '\\' || u < 0x20 || u == 0x7F) return false;
    }
    return true;
}

}  // namespace scrivane::modFileFunctions
