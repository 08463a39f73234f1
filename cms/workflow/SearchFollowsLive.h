// SearchFollowsLive.h - the search's copy of a published page kept with its live copy whatever
// stops a publish half-way; internal to cms/workflow, and used by vorpix-index.
//
// A publish commits the live copy first and only then rewrites (or deletes) the page's mirror
// file and its catalog entry: a publish killed between the two, or a search refresh that failed,
// would leave the search one version behind for good. So the publish leaves a mark before its
// commit, the file "search/pending-<pageId>" of the installation naming the page's id and tree
// path; the mark goes once the search copy followed the live copy, and goes with the unit of work
// when that is rolled back. followLiveCopies takes up every mark left behind: a page that has a
// live row gets its copy written again from that row, one that has none loses its copies. A mark of
// a publish that never committed writes the copy of what is live, which is what it was: taking up
// a mark is never wrong. Every publish takes them up first, and vorpix-index before its rebuild.
#pragma once

#include <cstddef>
#include <memory>
#include <string>

#include "platform/asp/ObjectContext.h"
#include "platform/com/Variant.h"

namespace vorpix {
class cManager;
}

namespace vorpix::workflow {

class PendingSearchCopy {
public:
    // Writes the mark; raises when it cannot be written, before anything is committed. A mark of
    // a subtree (a cascading publish) has the whole mirror written again when it is taken up.
    PendingSearchCopy(const std::string& installPath, const std::string& pageId, const std::string& nodeId,
                      bool subtree = false);
    // The mark goes, unless the unit committed and the search copy has not followed.
    ~PendingSearchCopy();
    PendingSearchCopy(const PendingSearchCopy&) = delete;
    PendingSearchCopy& operator=(const PendingSearchCopy&) = delete;
    void committed() { committed_ = true; }
    void followed() { committed_ = false; }

private:
    std::string mark_;
    bool committed_ = false;
};

// Takes up the marks of the installation of `context`, on `conn`; answers how many it took up. A
// copy that cannot be written keeps its mark for the next time; nothing here raises. Deletions go
// through `manager` when it has a login (the other servers' copies go too), else straight to the
// files of this installation.
std::size_t followLiveCopies(cManager& manager, const std::shared_ptr<platform::asp::ObjectContext>& context,
                             const platform::com::Variant& conn);

}  // namespace vorpix::workflow
