// VisitedPages.h - the session's memory of the pages counted as its unique views, looked up in a
// set kept beside the session's text of them.
//
// The session value "vorpix_visited_pages" stays the text it always was (",path," for each page,
// in the order counted), which a page's own code may read or write; but a session that visits
// hundreds of pages would search that growing text on every view, letter case ignored. The set
// kept beside it answers in constant time, and is made anew from the text whenever the text is
// no longer the one it was made from (a page's code changed it). A text or path outside ASCII
// is looked up in the text itself, which folds letters as the runtime's comparison does.
#pragma once

#include <mutex>
#include <string>
#include <string_view>
#include <unordered_set>

#include "platform/com/Dispatch.h"

namespace vorpix::pageserver {

class VisitedPages final : public platform::com::Dispatch {
public:
    // Whether `path` is in `text` (the session's list as it stands now): whether "," + path + ","
    // occurs in it, letter case ignored.
    bool contains(const std::string& text, std::string_view path);
    // `text` is the session's list now that `path` was added to it.
    void added(const std::string& text, std::string_view path);

    std::string typeName() const override { return "VisitedPages"; }

private:
    // Made anew from `text` unless it is the one the set stands for; false when the set cannot
    // answer for it (outside ASCII).
    bool follow(const std::string& text);

    std::mutex mutex_;
    std::string text_;  // the text the set stands for
    bool ascii_ = true;
    std::unordered_set<std::string> pages_;  // lower-cased
};

}  // namespace vorpix::pageserver
