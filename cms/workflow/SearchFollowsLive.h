// SearchFollowsLive.h - the files of every server kept with the database whatever stops a change
// half-way: the search copies of live pages, and a language's or a site's folders; internal to
// the library, and used by vorpix-index.
//
// A change that commits (a publish, a move, a paste, a language or a site added or deleted)
// records, inside its own transaction, the item of the work its folders owe (DueWork.h); after
// the commit it carries the item out through cManager::followDueWork, on this installation's
// folder and on every other server's share. An item outlives a process that stops in between,
// and a server whose share refused it keeps an item of its own; followDueWork without tokens
// takes up every item left, and every server's host does so from time to time, as do publishing
// and vorpix-index. Each item makes the folders agree with what the database holds now: a page
// that is live gets its copy written from its live row (with its live bodies), a copy that no
// live page has any more goes, a language's folders are there with its row and gone without it.
// So taking up an item is never wrong, however late.
//
// The marks that earlier versions left as files ("search/pending-<pageId>" of the installation)
// become items when they are taken up.
#pragma once

#include <string>

namespace vorpix::workflow {

// Whether the installation folder still holds a mark of an earlier version.
bool legacyMarksLeft(const std::string& installPath);

}  // namespace vorpix::workflow
