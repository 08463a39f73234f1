// LinkText.h - the text work of link rewriting, shared by the public page server's buildLinks
// and the administration's: case-insensitive search and replace of ASCII markers, the walk over
// the link tags of a page, and the status-bar handler that every rewritten link gains.
//
// The markers are ASCII, so the comparison folds ASCII letters only and every position found is
// a byte position of the text itself.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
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
// not end it. The closing tags come back as "</a>". The maker is called with the tag's own copy,
// which it may take over, through a reference to the caller's callable (no function object is
// made for each call).
class LinkMaker {
public:
    // The callable outlives the rewriting: it is an argument of the same call.
    template <class F>
        requires(!std::is_same_v<std::remove_cvref_t<F>, LinkMaker>)
    LinkMaker(F&& maker)  // any callable of that shape
        : maker_(const_cast<void*>(static_cast<const void*>(&maker))),
          call_([](void* m, std::string&& tag, std::string_view tagName) -> std::string {
              return (*static_cast<std::remove_reference_t<F>*>(m))(std::move(tag), tagName);
          }) {}
    std::string operator()(std::string&& tag, std::string_view tagName) const {
        return call_(maker_, std::move(tag), tagName);
    }

private:
    void* maker_;
    std::string (*call_)(void*, std::string&&, std::string_view);
};
std::string rewriteLinkTags(std::string_view html, LinkMaker makeLink);

// The tag with a handler that empties the status bar on every ">", unless it is empty or has an
// onmouseover handler of its own. Quote style 1 writes double quotes, any other single quotes;
// `blankBeforeClose` puts a blank before the ">".
std::string withStatusHandler(const std::string& tag, int quoteStyle, bool blankBeforeClose);

// A document file exists inside the documents folder `docDir`; a path that climbs out of the
// folder names no document.
bool docFileExists(const std::string& docDir, const std::string& path);

// The same checks for the many links of one text: the folder's real path found once for them all,
// and a document that several links name looked for once; one found at an earlier view and
// unchanged since is known by one look at it (TemplateFileMemo::documents).
class DocumentFiles {
public:
    bool exists(const std::string& docDir, const std::string& path);

private:
    std::string docDir_;
    std::shared_ptr<platform::fso::FileSystemObject> folder_;
    std::unordered_map<std::string, bool> seen_;  // by path, in docDir_
};

}  // namespace vorpix::pageserver
