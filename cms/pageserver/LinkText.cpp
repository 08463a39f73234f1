// LinkText.cpp - case-insensitive markers, the link tag walk and the status handler.
#include "cms/pageserver/LinkText.h"

#include "cms/core/TemplateFileMemo.h"
#include "cms/pageserver/PageServerInternal.h"
#include "platform/com/ComError.h"
#include "platform/fso/FileSystemObject.h"

namespace vorpix::pageserver {

namespace {
constexpr const char* kCommentEnd = "|-\xC2\xA7\xC2\xA7-|";  // stands for "-->" during the walk
}  // namespace

bool icontains(std::string_view text, std::string_view find) { return ifind(text, find) != npos; }

std::string ireplace(std::string_view text, std::string_view find, std::string_view with) {
    std::string out;
    std::size_t pos = 0;
    // Continues after the matched text in the source, not in the output, so a replacement that
    // contains the marker cannot be matched again. The marker must not be empty, or the position
    // would not advance.
    for (std::size_t hit; (hit = ifind(text, find, pos)) != npos; pos = hit + find.size()) {
        out.append(text.substr(pos, hit - pos));
        out.append(with);
    }
    out.append(text.substr(pos));
    return out;
}

bool ireplaceIn(std::string& text, std::string_view find, std::string_view with) {
    // An empty marker counts as absent: ifind would answer a position for it, and the loop in
    // ireplace would never move on.
    if (find.empty() || ifind(text, find) == npos) return false;
    text = ireplace(text, find, with);
    return true;
}

namespace {
// Appends `text` to `out` with every `find` (compared exactly) replaced.
void appendReplaced(std::string& out, std::string_view text, std::string_view find, std::string_view with) {
    std::size_t pos = 0;
    for (std::size_t hit; (hit = text.find(find, pos)) != npos; pos = hit + find.size()) {
        out.append(text.substr(pos, hit - pos));
        out.append(with);
    }
    out.append(text.substr(pos));
}
}  // namespace

std::string replaceAll(std::string_view text, std::string_view find, std::string_view with) {
    std::string out;
    out.reserve(text.size() + with.size());
    appendReplaced(out, text, find, with);
    return out;
}

std::string unquoted(std::string value) {
    // The length test keeps a lone quotation mark from being taken as both ends of a pair. One
    // pair is removed, so quotes nested inside it stay.
    if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') && value.back() == value.front())
        return value.substr(1, value.size() - 2);
    return value;
}

// Works in two passes over a copy in which "-->" is masked: first the "a" tags into `links`, then
// the "area" tags of that result. The mask is undone at the end, so the maker sees the masked form
// inside a tag.
std::string rewriteLinkTags(std::string_view html, LinkMaker makeLink) {
    std::string_view head;
    std::string_view rest = html;
    std::size_t body = ifind(html, "<body");
    if (body != npos) {
        head = html.substr(0, body);
        rest = html.substr(body);
    }
    // A template tag inside an attribute must not end the tag text.
    const std::string text = replaceAll(rest, "-->", kCommentEnd);

    std::string links;
    links.reserve(text.size() + text.size() / 8);
    std::size_t pos = 0;
    for (;;) {
        // A tag without its ">" or a later "</a>" ends the walk, and the rest is copied as it
        // stands.
        std::size_t p = ifind(text, "<a ", pos);
        if (p == npos) break;
        std::size_t g = text.find('>', p);
        if (g == npos) break;
        std::size_t e = ifind(text, "</a>", g);
        if (e == npos) break;
        std::string made = makeLink(text.substr(p, g - p + 1), "a");
        links.append(text, pos, p - pos);
        if (!made.empty()) links += made;
        // The link's content is copied without a search, so an "<a " nested in it is not offered
        // to the maker. In `<a href="x">Hi</a>` p is 0, g is 11 and e is 14: two characters are
        // copied, and the walk resumes at 18.
        links.append(text, g + 1, e - g - 1);
        if (!made.empty()) links += "</a>";
        pos = e + 4;
    }
    links.append(text, pos);

    // Most pages have no image map: their text is not walked and copied a second time.
    std::string areas;
    // Searches the result of the first pass, so area tags inside a link's content, or in what the
    // maker returned, are rewritten too.
    if (ifind(links, "<area ") != npos) {
        areas.reserve(links.size() + links.size() / 8);
        pos = 0;
        for (;;) {
            std::size_t p = ifind(links, "<area ", pos);
            if (p == npos) break;
            std::size_t g = links.find('>', p);
            if (g == npos) break;
            areas.append(links, pos, p - pos);
            areas += makeLink(links.substr(p, g - p + 1), "area");
            pos = g + 1;
        }
        areas.append(links, pos);
        links.swap(areas);
    }

    std::string out;
    out.reserve(head.size() + links.size());
    out.append(head);
    // Must come after both passes: unmasked earlier, the ">" of a "-->" inside an attribute would
    // be taken for the end of its tag.
    appendReplaced(out, links, kCommentEnd, "-->");
    return out;
}

std::string withStatusHandler(const std::string& tag, int quoteStyle, bool blankBeforeClose) {
    if (tag.empty() || icontains(tag, "onmouseover")) return tag;
    // By quote style (1 double, else single), then with a blank before the ">" or not.
    static constexpr std::string_view kHandlers[2][2] = {
        {" onmouseover=\"window.status=top.vorpix_empty;return true;\">",
         " onmouseover=\"window.status=top.vorpix_empty;return true;\" >"},
        {" onmouseover='window.status=top.vorpix_empty;return true;'>",
         " onmouseover='window.status=top.vorpix_empty;return true;' >"},
    };
    // The handler texts carry the ">" themselves, which is why the bare character is what gets
    // replaced.
    return replaceAll(tag, ">", kHandlers[quoteStyle == 1 ? 0 : 1][blankBeforeClose ? 1 : 0]);
}

// A new object for this one call, so no answer is remembered here between calls; for many links,
// keep one DocumentFiles.
bool docFileExists(const std::string& docDir, const std::string& path) { return DocumentFiles().exists(docDir, path); }

bool DocumentFiles::exists(const std::string& docDir, const std::string& path) {
    if (docDir.empty()) return false;
    // Remembered answers hold for docDir_ alone. They are keyed by the path's exact text, so two
    // spellings of one document are looked up separately.
    if (docDir == docDir_) {
        auto known = seen_.find(path);
        if (known != seen_.end()) return known->second;
    }
    bool found = false;
    try {
        // The folder object and the answers belong to the previous folder, so both go when the
        // folder changes; otherwise a path could be answered from the wrong one.
        if (docDir != docDir_) {
            folder_.reset();
            docDir_ = docDir;
            seen_.clear();
        }
        // A document found at an earlier view and unchanged since is known by one look at it.
        found = TemplateFileMemo::documents().found(path, docDir, [&] {
            // Made when the memo first needs a real lookup, then kept for later paths in the same
            // folder.
            if (!folder_) folder_ = std::make_shared<platform::fso::FileSystemObject>(docDir);
            return folder_->FileExists(path);
        });
    } catch (const platform::com::ComError&) {
        // Leaves before the answer is stored, so a failed lookup reads as missing now but is tried
        // again at the next call.
        return false;
    }
    seen_.emplace(path, found);
    return found;
}

}  // namespace vorpix::pageserver
