// Publishing.h - the statements of a publish, shared by publishPage and publishPageCascading;
// internal to cms/workflow.
//
// Both members decide first, page by page, what happens to each page; these functions then carry
// out the decision with one statement per step for all pages together (in chunks of a few
// hundred page ids), on the unit's own connection inside its transaction. Nothing here commits,
// and nothing here touches a file: the static copies of removed pages follow the commit
// (SearchFollowsLive.h).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/ado/Connection.h"
#include "platform/com/Variant.h"

namespace vorpix::workflow {

struct LiveCopy {
    std::vector<double> pages;     // every page to publish
    std::vector<double> newRows;   // those without a live row yet: created with online 1
    std::vector<double> offline;   // those whose live row goes off line (the system branch rule)
};

// Creates the missing live rows (identity columns and online 1), writes every live row's content
// and settings from its design row (author and authoring date from the design's editor, the
// publisher and now), applies the off-line rule, resets the design rows to "published" and
// replaces the live visitor groups, bodies and metadata (own metadata rows without a value are
// not copied).
void copyToLive(platform::ado::Connection& unit, const LiveCopy& copy, std::int16_t publisher,
                platform::com::DateValue now);

// Removes the subtrees of the given tree paths from both copies and every table that keeps rows
// of pages (groups, bodies, hit log, metadata, mail forms, search settings and log, dynamic
// menus), and resets every reference to a removed page (previous, Next, up, loginPage in both
// copies, the entry and exit pages of visitor groups) to -1.
void removeSubtrees(platform::ado::Connection& unit, const std::vector<std::string>& roots);

// "1,2,3": page ids as SQL writes them.
std::string idList(const std::vector<double>& ids, std::size_t from, std::size_t count);
// Statements take this many page ids at most.
inline constexpr std::size_t kIdsPerStatement = 500;

}  // namespace vorpix::workflow
