// CMediaUpload_wash.cpp - picture tags of passing HTML written anew from the media record, and
// the scan that finds where tags begin.
#include "editor/foundation/ParseHtml.h"
#include "editor/media/CMediaFileInfo.h"
#include "editor/media/CMediaUpload.h"
#include "platform/vb/Strings.h"

namespace scrivane {

namespace vb = platform::vb;

namespace {

// White space as the editor's helpers see it: space, CR, LF, TAB, form feed and U+200B.
std::size_t skipWhiteSpace(const std::string& s, std::size_t i) {
    while (i < s.size()) {
        const char c = s[i];
        if (c == ' ' || c == '\r' || c == '\n' || c == '\t' || c == '\f') {
            ++i;
        } else if (s.compare(i, 3, "\xE2\x80\x8B") == 0) {
            i += 3;
        } else {
            break;
        }
    }
    return i;
}

}  // namespace

std::int32_t CMediaUpload::FindTagStarts(const std::string& html, std::int32_t start) {
    // Positions count bytes from 1; the characters the scan looks at are all ASCII, which never
    // occur inside a longer UTF-8 character.
    tagStarts_.assign(1, 0);
    std::size_t i = start > 0 ? static_cast<std::size_t>(start - 1) : 0;
    const std::size_t last = html.empty() ? 0 : html.size() - 1;
    bool inTag = false;
    while (i < last) {
        const char c = html[i];
        if (!inTag) {
            if (c == '<') {
                if (tagStarts_.capacity() == tagStarts_.size()) tagStarts_.reserve(tagStarts_.size() + 64);
                tagStarts_.push_back(static_cast<std::int32_t>(i + 1));
                inTag = true;
            }
            ++i;
            continue;
        }
        if (c == '>') {
            inTag = false;
            ++i;
            continue;
        }
        if (c == '=') {
            const std::size_t v = skipWhiteSpace(html, i + 1);
            if (v < html.size() && (html[v] == '"' || html[v] == '\'')) {
                const std::size_t close = html.find(html[v], v + 1);
                if (close == std::string::npos) break;  // an unterminated quote ends the scan
                i = close + 1;
                continue;
            }
            if (v < html.size() && html[v] == '>') inTag = false;
            i = v < html.size() && html[v] == '>' ? v + 1 : v;
            continue;
        }
        ++i;
    }
    const auto count = static_cast<std::int32_t>(tagStarts_.size()) - 1;
    tagStarts_.push_back(static_cast<std::int32_t>(html.size() + 1));
    return count;
}

std::string CMediaUpload::WashImages(const std::string& html) {
    try {
        UpdateBaseLocation();
        if (!record_) return {};
        const std::int32_t n = FindTagStarts(html, 1);
        if (n == 0) return html;
        const std::vector<std::int32_t> starts = tagStarts_;
        std::string result = html.substr(0, static_cast<std::size_t>(starts[1] - 1));
        for (std::int32_t k = 1; k <= n; ++k) {
            const auto from = static_cast<std::size_t>(starts[k] - 1);
            const auto to = static_cast<std::size_t>(starts[k + 1] - 1);
            std::string segment = html.substr(from, to - from);
            // A tag whose name only begins with "img" (a custom tag) is no picture.
            if (!modParseHtml::IsTagAt(1, segment, "IMG") ||
                vb::LCase(modParseHtml::GetAttribute(segment, "class", 1)) == "safe tag") {
                result += segment;
                continue;
            }
            const long end = modParseHtml::FindTagEnd(1, segment);
            const std::string rest = end > 0 ? vb::Mid(segment, end + 1) : std::string();
            record_->UseHTMLString(segment);
            const bool asIs = !record_->UsesConnection();
            result += record_->RetrieveHTMLString(asIs) + rest;
        }
        return result;
    } catch (...) {
        return {};
    }
}

}  // namespace scrivane
