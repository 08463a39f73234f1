// LinkText.h - the text work of link rewriting, shared by the public page server's buildLinks
// and the administration's: case-insensitive search and replace of ASCII markers, the walk over
// the link tags of a page, and the status-bar handler that every rewritten link gains.
//
// The markers are ASCII, so the comparison folds ASCII letters only and every position found is
// a byte position of the text itself.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>

namespace platform::fso {
class FileSystemObject;
}

namespace vorpix::pageserver {

inline constexpr std::size_t npos = std::string::npos;

bool icontains(std::string_view text, std::string_view find);
// Every occurrence, left to right, compared without regard to case; the replacement is not
// searched again.
std::string ireplace(std::string_view text, std::string_view find, std::string_view with);
// The same in place: answers whether `find` occurred, and leaves a text without it untouched
// (no copy is made).
bool ireplaceIn(std::string& text, std::string_view find, std::string_view with);
// The same, compared exactly.
std::string replaceAll(std::string_view text, std::string_view find, std::string_view with);
// A reference's value without the matching quotation marks around it.
std::string unquoted(std::string value);

// Rewrites the link tags of the text after its first "<body" (the head stays as it is): every
// "<a " tag up to its ">" that a "</a>" follows, then every "<area " tag. `makeLink` answers the
// new tag; an empty answer drops the tag (and for "a" its closing tag). A "-->" inside a tag does
// not end it. The closing tags come back as "</a>".
using LinkMaker = std::function<std::string(const std::string& tag, std::string_view tagName)>;
std::string rewriteLinkTags(std::string_view html, const LinkMaker& makeLink);

// The tag with a handler that empties the status bar on every ">", unless it is empty or has an
// onmouseover handler of its own. Quote style 1 writes double quotes, any other single quotes;
// `blankBeforeClose` puts a blank before the ">".
std::string withStatusHandler(const std::string& tag, int quoteStyle, bool blankBeforeClose);

// A document file exists inside the documents folder `docDir`; a path that climbs out of the
// folder names no document.
bool docFileExists(const std::string& docDir, const std::string& path);

// The same checks for the many links of one text: the folder's real path found once for them all,
// and a document that several links name looked for once.
class DocumentFiles {
public:
    bool exists(const std::string& docDir, const std::string& path);

private:
    std::string docDir_;
    std::shared_ptr<platform::fso::FileSystemObject> folder_;
    std::unordered_map<std::string, bool> seen_;  // by path, in docDir_
};

}  // namespace vorpix::pageserver
