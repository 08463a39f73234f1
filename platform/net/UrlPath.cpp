// UrlPath.cpp - decoding and folding of address paths, and the one test of lying below a folder.
#include "platform/net/UrlPath.h"

#include "platform/com/AsciiHex.h"
#include "platform/vb/Utf8.h"

namespace platform::net {

// Turns paths as written into lists of segments and compares them. pathIsBelow sends both paths
// through servedSegments, which decodes and then splits, and through foldedSegments, which
// resolves the ".." segments. Decoding has to come before splitting, because an escaped separator
// separates too. A path that fails at any step yields nothing, which pathIsBelow answers with
// false.
std::string_view pathOf(std::string_view target) { return target.substr(0, target.find_first_of("?#")); }

std::vector<std::string> splitSegments(std::string_view decodedPath) {
    std::vector<std::string> segments;
    std::string current;
    auto flush = [&] {
        if (!current.empty() && current != ".") segments.push_back(current);
        current.clear();
    };
    for (char c : decodedPath) {
        if (c == '/' || c == '\\') flush();
        else current.push_back(c);
    }
    // The last segment has no separator after it, so it is flushed here.
    flush();
    return segments;
}

std::optional<std::string> percentDecoded(std::string_view text, bool plusIsBlank) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '%') {
            if (i + 2 >= text.size()) return std::nullopt;
            const int hi = platform::com::hexDigitValue(text[i + 1]), lo = platform::com::hexDigitValue(text[i + 2]);
            if (hi < 0 || lo < 0) return std::nullopt;
            out.push_back(static_cast<char>(hi * 16 + lo));
            // Skips the two digits, so a decoded byte is not looked at again: "%252e" becomes
            // "%2e" and not ".".
            i += 2;
        } else {
            out.push_back(c == '+' && plusIsBlank ? ' ' : c);
        }
    }
    // Checked on the whole result, since one UTF-8 character may be spread over several escapes.
    if (out.find('\0') != std::string::npos || !platform::vb::utf8::isValid(out)) return std::nullopt;
    return out;
}

std::optional<std::vector<std::string>> servedSegments(std::string_view path) {
    auto decoded = percentDecoded(path, false);
    if (!decoded) return std::nullopt;
    return splitSegments(*decoded);
}

std::optional<std::vector<std::string>> foldedSegments(const std::vector<std::string>& segments, bool cutParameters) {
    std::vector<std::string> out;
    for (const auto& whole : segments) {
        std::string segment = cutParameters ? whole.substr(0, whole.find(';')) : whole;
        if (segment.empty() || segment == ".") continue;
        if (segment == "..") {
            // Climbing above the top is refused, not clamped: "a/../../b" gives nothing rather
            // than "b".
            if (out.empty()) return std::nullopt;
            out.pop_back();
        } else {
            out.push_back(std::move(segment));
        }
    }
    return out;
}

bool pathIsBelow(std::string_view path, std::string_view folder) {
    const bool isFolder = !folder.empty() && (folder.back() == '/' || folder.back() == '\\');
    auto asked = servedSegments(path);
    auto top = servedSegments(folder);
    if (!asked || !top) return false;
    // Both readings must pass. "/pub/..;/x" lies below "/pub/" when taken whole, but cut at ";" it
    // folds to "x" and is refused.
    for (bool cut : {false, true}) {
        auto a = foldedSegments(*asked, cut), t = foldedSegments(*top, cut);
        if (!a || !t) return false;
        // For a folder an equal count is enough, so the folder itself counts as below it; for a
        // single resource the counts must match.
        if (isFolder ? a->size() < t->size() : a->size() != t->size()) return false;
        for (std::size_t i = 0; i < t->size(); ++i)
            if ((*a)[i] != (*t)[i]) return false;
    }
    return true;
}

}  // namespace platform::net
