// PendingPages.h - the pages a run reports: one entry per design page, and the ordered lists
// that hold them.
//
// A page waits for publishing when its approveStatus is 1, and for approval otherwise. A list
// keeps the order in which entries were added and holds at most 32767 of them; one more raises
// 6 "Overflow", which ends the run like any failure.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/com/Variant.h"

namespace tools::mailing {

struct PendingPage {
    platform::com::Variant pageId;      // as read
    std::optional<std::string> nodeId;  // trimmed; nullopt for a NULL tree path (a failure once walked)
    std::string title;                  // trimmed; empty for NULL
    std::string editStatus;             // trimmed; empty for NULL
    platform::com::Variant approveStatus, lockStatus, deleteStatus;  // as read

    bool waitsForPublishing() const;
};

class PageList {
public:
    static constexpr std::size_t kMaxEntries = 32767;

    void add(PendingPage page);
    void clear() { pages_.clear(); }
    bool empty() const { return pages_.empty(); }
    std::size_t size() const { return pages_.size(); }
    const std::vector<PendingPage>& pages() const { return pages_; }
    auto begin() const { return pages_.begin(); }
    auto end() const { return pages_.end(); }

private:
    std::vector<PendingPage> pages_;
};

// Whether the tree path, or one of its ancestors down to the website root, is listed in the
// scope (the rights' own test, cms/rights/Scope.h).
bool isInScope(std::string_view nodeId, std::string_view scope);

}  // namespace tools::mailing
