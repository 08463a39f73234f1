// cManager_lists.cpp - page counts and lists, one page's title, type and state, the breadcrumb
// and the system folders of a website.
#include "cms/core/cManager.h"

#include "cms/core/PageIdentity.h"
#include "cms/core/Quoting.h"
#include "cms/core/TreePath.h"
#include "cms/core/VariantTable.h"
#include "platform/ado/Recordset.h"
#include "platform/ado/SqlText.h"
#include "platform/com/ComError.h"
#include "platform/vb/Conversions.h"
#include "platform/vb/Strings.h"

namespace vorpix {

namespace vb = platform::vb;
using platform::ado::Recordset;
using platform::com::guarded;
using platform::com::Variant;

namespace {

// Whole mode upper-cased ("D" selects the design copy) or only its first letter.
std::string byWholeMode(std::string_view mode) { return identity::pagesTable(vb::UCase(mode)); }
// Not interchangeable with byWholeMode: "design" is cut to "D" here, while byWholeMode passes on
// "DESIGN". Swapping them in a caller can change which table a longer mode word reads.
std::string byFirstLetter(std::string_view mode) { return identity::pagesTable(vb::UCase(vb::Left(mode, 1))); }

// Counts are 16-bit on the interface: more than 32,767 overflows.
std::int16_t shortCount(const std::string& sql, const Variant& conn) {
    Recordset rs;
    rs.Open(sql, conn);
    // A count without grouping returns one row even when nothing matches, so the field is read
    // without an Eof test and an empty selection gives 0.
    return vb::CInt(rs.Fields(std::size_t{0}).Value());
}

// Lists keep the same 16-bit limit as the counts: 32,767 rows pass, and the next one raises an
// overflow instead of returning a shortened list.
void checkRowCount(std::size_t rows) {
    if (rows > 32767) platform::com::raise(platform::com::err::Overflow);
}

}  // namespace

// Builds the placeholder for an untitled page from vocabulary entry 2597 in the session's
// interface language, set in square brackets. Without a session the language is passed as an empty
// string.
std::string cManager::noTitleText() {
    std::string language = session_ ? vb::TextOf(session_->Value("vorpix_current_interface")) : std::string();
    return "[" + vb::TextOf(getVocab(language, 2597, 1)) + "]";
}

std::int16_t cManager::getPageCount(std::string_view mode, bool folders) {
    return guarded("Error in function getPageCount !", [&] {
        // With folders set, every row of the table counts, whatever its type; otherwise only types
        // A and P do.
        return shortCount("select count(*) from " + byWholeMode(mode) + (folders ? "" : " where Type = 'A' or Type = 'P'"),
                       conn_);
    });
}

// Selects either by site and language or by a parent path, never by both: once a usable parent is
// given, site and lang play no part. The result has five columns, with the column as first index,
// but is an empty string when nothing matches, so a caller must test for that before indexing.
Variant cManager::getPageList(std::string_view site, std::string_view lang, std::string_view mode,
                              std::string_view parentIdent, std::string_view docType, bool system) {
    return guarded("Error in function getPageList !", [&]() -> Variant {
        const std::string s = vb::LCase(vb::Trim(site));
        const std::string l = vb::LCase(vb::Trim(lang));
        const std::string type = vb::UCase(vb::Trim(docType));
        std::string parent = identity::nodeIdOf(conn_, parentIdent);
        // The shortest usable path is a site and language such as "ws.en", five characters.
        // Anything shorter is dropped, and the list falls back to the site and lang arguments.
        if (tree::length(parent) < 5) parent.clear();
        std::string sql = "select pageId, nodeId, Title, Type from " + byFirstLetter(mode) + " where ";
        // The prefix match on Parent takes in the whole branch, not just direct children: for
        // "ws.en.01" it also finds pages whose Parent is "ws.en.01.02".
        sql += parent.empty() ? "site = '" + sqlQuote(s) + "' and lang = '" + sqlQuote(l) + "'"
                              : "Parent like " + platform::ado::likePrefix(parent);
        if (!type.empty()) sql += " and Type = '" + sqlQuote(type) + "'";
        if (!system) sql += " and nodeId not like '%99%'";
        sql += " order by nodeId";
        Recordset rs;
        rs.Open(sql, conn_);
        VariantTable table(5);
        for (; !rs.Eof(); rs.MoveNext()) {
            std::size_t r = table.addRow();
            checkRowCount(table.rows());
            table.at(0, r) = rs.Fields("pageId").Value();
            table.at(1, r) = rs.Fields("nodeId").Value();
            table.at(2, r) = rs.Fields("Title").Value();
            table.at(3, r) = rs.Fields("Type").Value();
            // The fifth column is worked out from the path rather than read: 1 for a page in a
            // system branch, 0 for others.
            bool inSystem = tree::inSystemBranch(vb::TextOf(rs.Fields("nodeId").Value()));
            table.at(4, r) = Variant(std::int16_t(inSystem ? 1 : 0));
        }
        return table.rows() == 0 ? Variant("") : table.toVariant();
    });
}

// Reads the design copy and joins the type, four states and a lock flag without separators.
// Callers must pick the values out by position, so the order of the columns is part of the
// interface. An unusable path or a missing row gives an empty string.
std::string cManager::getPageParameters(std::string_view pageIdent) {
    return guarded("Error in function getPageParameters !", [&]() -> std::string {
        std::string path = identity::nodeIdOf(conn_, pageIdent);
        if (tree::length(path) < 5) return "";
        Recordset rs;
        rs.Open("select Type, editStatus, lockStatus, deleteStatus, approveStatus, lockedBy from VORPIX_PAGES_DESIGN "
                "where nodeId = '" +
                    sqlQuote(path) + "'",
                conn_);
        if (rs.Eof()) return "";
        std::string out;
        for (const char* column : {"Type", "editStatus", "lockStatus", "deleteStatus", "approveStatus"})
            out += vb::TextOf(rs.Fields(column).Value());
        const Variant& lockedBy = rs.Fields("lockedBy").Value();
        // The last character is "1" only if the page is locked by a different login: with
        // lockStatus 1, lockedBy 12 and loginId_ 7 it is "1", with lockedBy 7 it is "0". The null
        // test stands before CInt so that an empty holder is never converted.
        bool heldByOther = vb::TextOf(rs.Fields("lockStatus").Value()) == "1" && !lockedBy.isNull() &&
                           vb::CInt(lockedBy) != loginId_;
        return out + (heldByOther ? "1" : "0");
    });
}

std::string cManager::getPageTitle(std::string_view pageIdent, std::string_view mode) {
    return guarded("Error in function getPageTitle !", [&]() -> std::string {
        double pageId = identity::pageIdOf(conn_, pageIdent);
        if (pageId <= 0) return "";
        Recordset rs;
        rs.Open("select Title from " + byFirstLetter(mode) + " where pageId = " + tree::idText(pageId), conn_);
        if (rs.Eof()) return "";
        std::string title = vb::Trim(vb::TextOf(rs.Fields("Title").Value()));
        // An empty result means there is no such page; a page whose title is blank gets the
        // placeholder, so callers can tell the two apart.
        return title.empty() ? noTitleText() : title;
    });
}

std::string cManager::getPageType(std::string_view pageIdent, std::string_view mode) {
    return guarded("Error in function getPageType !", [&]() -> std::string {
        double pageId = identity::pageIdOf(conn_, pageIdent);
        if (pageId <= 0) return "";
        Recordset rs;
        rs.Open("select Type from " + byWholeMode(mode) + " where pageId = " + tree::idText(pageId), conn_);
        if (rs.Eof()) return "";
        // Trimmed and upper-cased so that callers can compare directly, as automaticNavigation
        // does with "F".
        return vb::UCase(vb::Trim(vb::TextOf(rs.Fields("Type").Value())));
    });
}

std::int16_t cManager::countPages(std::string_view parentIdent, std::int16_t levels) {
    return guarded("Error in function countPages !", [&]() -> std::int16_t {
        auto page = identity::resolve(conn_, parentIdent);
        // -1 marks a request that cannot be counted, namely an unknown page, too short a path or
        // no levels; 0 means a valid page with nothing below it.
        if (page.pageId <= 0 || tree::length(page.nodeId) < 5 || levels <= 0) return -1;
        if (levels == 1)
            return shortCount("select count(*) from VORPIX_PAGES_DESIGN where Parent = '" + sqlQuote(page.nodeId) + "'",
                           conn_);
        // Each level adds three characters to a path, a dot and two more. For "ws.en.01" (8) and
        // levels 3 the limit is 8 + 3 * 2 = 14, so Parent values of 8, 11 and 14 characters count,
        // which are three levels of pages.
        long longest = tree::length(page.nodeId) + 3L * (levels - 1);
        return shortCount("select count(*) from VORPIX_PAGES_DESIGN where Parent like " +
                           platform::ado::likePrefix(page.nodeId) + " and length(Parent) <= " + std::to_string(longest),
                       conn_);
    });
}

std::string cManager::getBreadcrumb(std::string_view pageIdent, std::string_view mode) {
    return guarded("Error in function getBreadcrumb !", [&]() -> std::string {
        std::string path = identity::nodeIdOf(conn_, pageIdent);
        long n = tree::length(path);
        if (n < 5) return "";
        const std::string table = byWholeMode(mode);
        std::string out;
        // Walks the path from the root down, one query for each level: "ws.en.01" is read at 5
        // characters ("ws.en") and then at 8. A level without a row is left out and the trail goes
        // on.
        for (long k = 5; k <= n; k += 3) {
            Recordset rs;
            rs.Open("select Title from " + table + " where nodeId = '" + sqlQuote(vb::Left(path, k)) + "'", conn_);
            if (!rs.Eof()) out += vb::TextOf(rs.Fields("Title").Value()) + " > ";
        }
        // Removes the " > " after the last title. The test is needed because size() - 3 on an
        // empty string would wrap round to a huge length.
        if (!out.empty()) out.resize(out.size() - 3);
        return out;
    });
}

Variant cManager::getSystemFolders(std::string_view site, std::string_view lang) {
    return guarded("Error in function getSystemFolders !", [&]() -> Variant {
        // Site "WS" and language "EN" give "ws.en.99", the root of the system branch. The query
        // matches Parent exactly, so only folders directly below it are listed.
        const std::string root = vb::LCase(vb::Trim(site)) + "." + vb::LCase(vb::Trim(lang)) + ".99";
        Recordset rs;
        rs.Open("select pageId, nodeId, Title from VORPIX_PAGES_DESIGN where Parent = '" + sqlQuote(root) +
                    "' and Type = 'F' order by Title, orderId",
                conn_);
        VariantTable table(3);
        for (; !rs.Eof(); rs.MoveNext()) {
            std::size_t r = table.addRow();
            checkRowCount(table.rows());
            table.at(0, r) = rs.Fields("pageId").Value();
            table.at(1, r) = rs.Fields("nodeId").Value();
            table.at(2, r) = rs.Fields("Title").Value();
        }
        // As in getPageList, no rows means an empty string and not an empty table.
        return table.rows() == 0 ? Variant("") : table.toVariant();
    });
}

}  // namespace vorpix
