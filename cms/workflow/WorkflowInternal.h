// WorkflowInternal.h - what the workflow members share inside cms/workflow: the settings they
// read, the server's present moment, status texts, page lists and page locks.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "cms/core/DayTime.h"
#include "platform/ado/Recordset.h"
#include "platform/ado/UnitOfWork.h"
#include "platform/asp/Application.h"
#include "platform/com/Variant.h"

namespace vorpix::workflow {

// The code a member answers when the caller lacks the edit right of its action.
inline constexpr const char* kNoRight = "-99";
// The code a member answers when a page it was asked for left the path it was found at (moved by
// another administrator) before the member held the website's tree: nothing is done, and the
// caller may ask again where the page now is.
inline constexpr const char* kMovedMeanwhile = "-99";

// vorpix_autoApprove: check-in and unlocking approve a modified page (absent or unreadable: off).
bool autoApprove(const platform::asp::Application& application);
// vorpix_Heraldon greater than 0: the notification flag of pages is kept.
bool notificationsOn(const platform::asp::Application& application);

// The server clock's present moment to the second, as the workflow stores it.
platform::com::DateValue now();
// A date and time as an SQL literal both engines store: 'yyyy-mm-dd hh:mm:ss'.
using vorpix::sqlDateTime;
// Today as yyyymmdd.
std::string todayText();

// `text` begins with `prefix`, compared by characters without regard to letter case: a path
// lies in the subtree of another.
bool startsWithNoCase(const std::string& text, const std::string& prefix);

// Inside a unit's transaction: holds the page tree of the website of `path` (its site and
// language) against every other unit that adds, moves, retitles or publishes its pages, until the
// transaction ends, so that a free path, an order id, a title still free or a live row still
// missing, read afterwards on the unit's connection, is still so when written. Take it before the
// unit's first read of the tree; a unit holds one website's tree only. With `alsoHeld`, the unit
// holds those keys as well (the rows beside the tree it decides from, the parents it writes
// below, held shared), all taken at once in the one order of keys (platform::ado::HeldKeys).
void holdWebsiteTree(platform::ado::Connection& unit, const std::string& path,
                     platform::ado::HeldKeys alsoHeld = {});
// A member that decides from a page's row and writes it (its editorial state, its online flag)
// on the caller's connection: inside the caller's transaction or one of its own, holding the
// page tree of the page's website (holdWebsiteTree) like every other writer of its pages, so that
// what it tests (the lock, the approval, the deletion mark) is still so when it writes and two
// such members on one page run one after the other. A page never leaves its website, so the path
// read before the hold names the right tree. found() is false when the design copy has no row of
// `pageId` (nothing is held then); commit() ends a transaction of its own, any other way out
// rolls it back.
//
// With `alsoHeld`, the unit holds those keys as well (rows beside the page's that it decides from,
// such as a site's meta tag definitions), all taken at once in the one order of keys.
class HeldPageTree {
public:
    HeldPageTree(platform::ado::Connection& connection, double pageId, platform::ado::HeldKeys alsoHeld = {});
    HeldPageTree(const HeldPageTree&) = delete;
    HeldPageTree& operator=(const HeldPageTree&) = delete;
    bool found() const { return held_.has_value(); }
    void commit();

private:
    std::optional<platform::ado::HeldTransaction> held_;
};
// Whether the design page `pageId` lies at `path` (letter case ignored) as the unit reads it: once
// the tree is held, a path resolved before may have been moved by the unit that held it before.
bool stillAt(platform::ado::Connection& unit, double pageId, const std::string& path);

// editStatus, lockStatus, deleteStatus and approveStatus of the current row, joined ("M100").
std::string statusText(const platform::ado::Recordset& row);
// editStatus "M", in any letter case.
bool modified(const platform::ado::Recordset& row);
// lockStatus 1 held by another login than `loginId`; a row without holder is held by nobody.
bool heldByAnother(const platform::ado::Recordset& row, std::int16_t loginId);
// lockStatus 1 not held by `loginId` itself: the stricter test of a deletion mark, for which a
// lock without holder is not the caller's and so stands in the way.
bool lockedAgainst(const platform::ado::Recordset& row, std::int16_t loginId);
// The row's lockedBy as a login id; 0 when null.
std::int16_t holderOf(const platform::ado::Recordset& row);

// A page list ("1 - 2,01.en.03"): lower-cased, blanks removed, "-" read as ","; items in order,
// empty ones included (callers skip them).
std::vector<std::string> listItems(std::string_view pageList);
// The non-empty items left, ","-joined.
std::string remainingItems(const std::vector<std::string>& items);
// An answer that is a number (a result code, or a publishing result) rather than a status text.
bool isNumber(std::string_view answer);

}  // namespace vorpix::workflow
