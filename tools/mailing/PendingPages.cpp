// PendingPages.cpp - page entries and their lists.
#include "tools/mailing/PendingPages.h"

#include "cms/rights/Scope.h"
#include "platform/com/ComError.h"
#include "platform/vb/Conversions.h"

namespace tools::mailing {

bool PendingPage::waitsForPublishing() const {
    // The numeric test runs first so that CDbl is handed only values it can convert; NULL or
    // non-numeric text gives false and leaves the page among those waiting for approval.
    return platform::vb::IsNumeric(approveStatus) && !approveStatus.isEmpty() && platform::vb::CDbl(approveStatus) == 1;
}

void PageList::add(PendingPage page) {
    // Checked before the insertion, so a full list is unchanged when this throws.
    if (pages_.size() >= kMaxEntries)
        throw platform::com::ComError(platform::com::err::Overflow, "Heraldon",
                                      "More than 32767 pages wait in one list.");
    pages_.push_back(std::move(page));
}

bool isInScope(std::string_view nodeId, std::string_view scope) { return vorpix::rights::isMemberOfScope(nodeId, scope); }

}  // namespace tools::mailing
