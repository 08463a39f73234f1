// WorkflowInternal.cpp - settings, dates, status texts and page lists of the workflow.
#include "cms/workflow/WorkflowInternal.h"

#include <cstdio>
#include <utility>

#include "cms/core/DayTime.h"
#include "cms/core/HeldParents.h"
#include "cms/core/TreePath.h"
#include "platform/ado/UnitOfWork.h"
#include "platform/vb/Clock.h"
#include "platform/vb/Conversions.h"
#include "platform/vb/Dates.h"
#include "platform/vb/Strings.h"

namespace vorpix::workflow {

namespace vb = platform::vb;
using platform::com::Variant;

bool autoApprove(const platform::asp::Application& application) {
    const Variant value = application.Value("vorpix_autoApprove");
    if (value.isEmpty() || value.isNull()) return false;
    try {
        return vb::CBool(value);
    } catch (...) {
        return false;  // a setting that is no truth value leaves the pages to be approved by hand
    }
}

bool notificationsOn(const platform::asp::Application& application) {
    const Variant value = application.Value("vorpix_Heraldon");
    if (value.isEmpty() || value.isNull()) return false;
    // The setting is parsed as text, so a value that is no number counts as off instead of raising
    // an error. "2" turns notifications on; "0" and "-1" leave them off.
    auto number = vb::parseNumber(vb::Trim(vb::TextOf(value)));
    return number && *number > 0;
}

// The path itself counts as lying in its own subtree, and an empty prefix matches any text. No
// separator is checked after the prefix, so this relies on path levels of fixed width:
// "01.EN.03.02" begins with "01.en.03".
bool startsWithNoCase(const std::string& text, const std::string& prefix) {
    return vb::Len(text) >= vb::Len(prefix) &&
           vb::StrComp(vb::Left(text, vb::Len(prefix)), prefix, vb::CompareMode::Text) == 0;
}

namespace {

// The website tree's key of `path` and the others. The units of the tree write pages of the
// website's site and language and copy their meta tag values and visitor groups, so each holds
// those parents shared.
platform::ado::HeldKeys withTree(const std::string& path, platform::ado::HeldKeys alsoHeld) {
    // Only site and language enter the key, so two pages of one website compete for the same key
    // however deep they lie.
    alsoHeld.emplace_back(tree::websiteTreeKey(tree::siteOf(path), tree::langOf(path)));
    for (const char* parent : {parents::kSites, parents::kLanguages, parents::kMetaTags, parents::kVisitorGroups})
        alsoHeld.push_back(parents::below(parent));
    return alsoHeld;
}

}  // namespace

void holdWebsiteTree(platform::ado::Connection& unit, const std::string& path, platform::ado::HeldKeys alsoHeld) {
    platform::ado::holdAgainstWriters(unit, withTree(path, std::move(alsoHeld)));
}

HeldPageTree::HeldPageTree(platform::ado::Connection& connection, double pageId, platform::ado::HeldKeys alsoHeld) {
    std::string path;
    {
        // The inner block ends the recordset before the hold is set up on the same connection.
        platform::ado::Recordset rs;
        rs.Open("select nodeId from VORPIX_PAGES_DESIGN where pageId = " + tree::idText(pageId),
                connection.shared_from_this());
        // Leaving here keeps held_ empty, which makes found() false and commit() do nothing.
        if (rs.Eof()) return;
        path = vb::Trim(vb::TextOf(rs.Fields("nodeId").Value()));
    }
    // The path was read before the hold, so the page may have moved within its website in between.
    // The key is still right, but a caller that relies on an exact path must check it with stillAt
    // afterwards.
    held_.emplace(connection, withTree(path, std::move(alsoHeld)));
}

void HeldPageTree::commit() {
    if (held_) held_->commit();
}

// A page whose row is gone answers false, just like one that moved. Called before the tree is
// held, the answer may be out of date by the time it is used.
bool stillAt(platform::ado::Connection& unit, double pageId, const std::string& path) {
    platform::ado::Recordset rs;
    rs.Open("select nodeId from VORPIX_PAGES_DESIGN where pageId = " + tree::idText(pageId), unit.shared_from_this());
    return !rs.Eof() && vb::StrComp(vb::Trim(vb::TextOf(rs.Fields("nodeId").Value())), path, vb::CompareMode::Text) == 0;
}

platform::com::DateValue now() { return vb::Now(); }

std::string todayText() { return vorpix::today(); }

std::string statusText(const platform::ado::Recordset& row) {
    // The leading letter of editStatus is what lets isNumber tell a status such as "M100" from a
    // result code such as "-99".
    return vb::Trim(vb::TextOf(row.Fields("editStatus").Value())) + vb::CStr(row.Fields("lockStatus").Value()) +
           vb::CStr(row.Fields("deleteStatus").Value()) + vb::CStr(row.Fields("approveStatus").Value());
}

bool modified(const platform::ado::Recordset& row) {
    return vb::UCase(vb::Trim(vb::TextOf(row.Fields("editStatus").Value()))) == "M";
}

std::int16_t holderOf(const platform::ado::Recordset& row) {
    const Variant& holder = row.Fields("lockedBy").Value();
    return holder.isNull() || holder.isEmpty() ? std::int16_t(0) : vb::CInt(holder);
}

// The lock flag is tested first, so a lockedBy value on a row whose lockStatus is not 1 blocks
// nobody.
bool heldByAnother(const platform::ado::Recordset& row, std::int16_t loginId) {
    if (vb::CInt(row.Fields("lockStatus").Value()) != 1) return false;
    const std::int16_t holder = holderOf(row);
    return holder != 0 && holder != loginId;
}

// With lockStatus 1, no lockedBy and login 5, holderOf gives 0: this answers true where
// heldByAnother answers false.
bool lockedAgainst(const platform::ado::Recordset& row, std::int16_t loginId) {
    return vb::CInt(row.Fields("lockStatus").Value()) == 1 && holderOf(row) != loginId;
}

std::vector<std::string> listItems(std::string_view pageList) {
    std::string text = vb::LCase(vb::Trim(pageList));
    // Blanks go before the split, so "1 - 2,01.en.03" becomes "1,2,01.en.03" and yields three
    // items. A hyphen only separates and spans no range: "1-4" gives 1 and 4, and "-5" gives an
    // empty item and 5.
    text = vb::Replace(text, " ", "");
    text = vb::Replace(text, "-", ",");
    std::vector<std::string> items;
    for (auto& item : vb::Split(text, ",")) items.push_back(vb::Trim(item));
    return items;
}

std::string remainingItems(const std::vector<std::string>& items) {
    std::string answer;
    for (const auto& item : items) {
        if (item.empty()) continue;
        // The comma depends on the answer so far, not on the position, so {"", "1", "", "3"} gives
        // "1,3" and a list of empty items gives an empty string.
        if (!answer.empty()) answer += ",";
        answer += item;
    }
    return answer;
}

bool isNumber(std::string_view answer) { return vb::IsNumeric(Variant(std::string(answer))); }

}  // namespace vorpix::workflow
