// Search_log.cpp - the count of searched words per search page, and the clean-up of the search's
// own tables.
#include "cms/core/OwnConnection.h"
#include "cms/core/Quoting.h"
#include "cms/core/TreePath.h"
#include "cms/search/Search.h"
#include "cms/search/SearchPageServer.h"
#include "platform/ado/Connection.h"
#include "platform/ado/Recordset.h"
#include "platform/com/ComError.h"
#include "platform/vb/Conversions.h"
#include "platform/vb/Strings.h"

namespace vorpix {

namespace vb = platform::vb;
using platform::ado::Recordset;
using platform::com::Variant;

// Counts searched words per page and removes what vanished pages and folders leave behind in the
// search tables. Logging resolves the page, splits the words and raises one counter per word, all
// committed together on the object's own connection. The clean-up works in a separate unit of
// work: it deletes the rows of pages that are gone, reads the remaining settings into memory, and
// then checks each scope entry against the database and writes back only lists that changed. Both
// report failures under their own error text.
void Search::logSearch(std::string_view pageIdent, std::string_view words, std::string_view matchSetting) {
    platform::com::guarded("Error in function logSearch (Search module) !", [&] {
        const std::string ident = vb::LCase(vb::Trim(pageIdent));
        // A tree path can be resolved only once the run has a page server. Without one the id is
        // 0, and the next line leaves without logging.
        const double id = tree::isNumericIdent(ident) ? vb::CDbl(Variant(ident))
                                                      : (pageServer ? pageServer->getPageId(ident) : 0);
        if (id <= 0) return;
        // A phrase search is split at its own marker, so "red car" stays one entry, while other
        // searches count "red" and "car" separately.
        const auto entries = matchSetting == "phrase" ? vb::Split(words, "##########") : vb::Split(words, " ");
        // Each word's count is read and written with no other writer of the counts at work.
        auto connection = platform::ado::connectionFrom(conn_);
        platform::ado::HeldTransaction held(*connection, "VORPIX_SEARCH_LOG");
        for (const std::string& raw : entries) {
            // Trimmed, lowered and cut to 250 characters before the lookup, so the text searched
            // for is the text stored. Longer entries that agree in their first 250 characters
            // share one count.
            const std::string word = vb::Left(vb::LCase(vb::Trim(raw)), 250);
            // Two blanks in a row give an empty piece when splitting, which must not be counted.
            if (word.empty()) continue;
            Recordset rs;
            rs.Open("select * from VORPIX_SEARCH_LOG where search_pageId = " + vb::doubleText(id) +
                        " and search_word = N'" + sqlQuote(word) + "'",
                    Variant(connection), platform::ado::CursorType::Dynamic, platform::ado::LockType::Pessimistic);
            // A word repeated within one search finds the row its first occurrence added, so "red
            // red" on a new page ends with a count of 2.
            if (rs.Eof()) {
                rs.AddNew();
                rs.Fields("search_count") = Variant(std::int32_t(1));
            } else {
                rs.Fields("search_count") = Variant(vb::CLng(rs.Fields("search_count").Value()) + 1);
            }
            rs.Fields("search_pageId") = Variant(id);
            rs.Fields("search_word") = Variant(word);
            rs.Update();
            rs.Close();
        }
        held.commit();
    });
}

void Search::CleanUpDB() {
    platform::com::guarded("Error in function CleanUpDB (Search module) !", [&] {
        runUnitOfWork(*application_, [&](platform::ado::Connection& c) {
            // The recordsets below take their connection as a Variant. Wrapping the unit's own
            // connection keeps their reads in the same transaction as the deletes and updates.
            const Variant unit(std::static_pointer_cast<platform::com::Dispatch>(c.shared_from_this()));
            // Both deletes come first, so the settings read afterwards belong to live pages and no
            // scope list is rebuilt for nothing.
            c.Execute("delete from VORPIX_SEARCH_LOG where search_pageId not in (select pageId from VORPIX_PAGES_LIVE)");
            c.Execute("delete from VORPIX_SEARCH where search_pageId not in (select pageId from VORPIX_PAGES_LIVE)");

            struct Row {
                double pageId;
                std::string pageScopes, documentScopes;
            };
            // All rows are copied out and the recordset leaves its scope before the checks and
            // updates start on the same connection.
            std::vector<Row> rows;
            {
                Recordset rs;
                rs.Open("select * from VORPIX_SEARCH order by search_pageId", unit);
                for (; !rs.Eof(); rs.MoveNext())
                    rows.push_back({vb::CDbl(rs.Fields("search_pageId").Value()),
                                    vb::TextOf(rs.Fields("search_pageScopes").Value()),
                                    vb::TextOf(rs.Fields("search_documentScopes").Value())});
            }
            auto exists = [&](const std::string& sql) {
                Recordset rs;
                rs.Open(sql, unit);
                return !rs.Eof();
            };
            for (const Row& row : rows) {
                // Collects the assignments for this row; it stays empty while nothing has changed.
                std::string set;
                // A list that was blank from the start is skipped, so its include flag is not
                // touched.
                if (!vb::Trim(row.pageScopes).empty()) {
                    std::vector<std::string> kept;
                    for (const std::string& raw : vb::Split(row.pageScopes, ",")) {
                        const std::string entry = vb::Trim(raw);
                        if (entry.empty()) continue;
                        // "++" is tested first because it also ends in "+". "01.en.02++" gives the
                        // node "01.en.02" and the mark "++", which is put back if the node is
                        // kept.
                        const std::string mark = vb::Right(entry, 2) == "++" ? "++" : vb::Right(entry, 1) == "+" ? "+" : "";
                        const std::string node = vb::Replace(entry, "+", "");
                        // Looks in the design table, not the live one, so a scope on an
                        // unpublished page survives as long as the page is still designed.
                        if (exists("select nodeId from VORPIX_PAGES_DESIGN where nodeId = '" + sqlQuote(node) + "'"))
                            kept.push_back(node + mark);
                    }
                    const std::string rebuilt = vb::Join(kept, ",");
                    // Also true when only the spacing differs: "01.en, 01.en.02" is stored again
                    // as "01.en,01.en.02".
                    if (vb::LCase(rebuilt) != vb::LCase(row.pageScopes)) {
                        set += "search_pageScopes = N'" + sqlQuote(rebuilt) + "'";
                        // When no entry is left, the flag is set in the same update that empties
                        // the list.
                        if (rebuilt.empty()) set += ", search_includePages = 1";
                    }
                }
                if (!vb::Trim(row.documentScopes).empty()) {
                    std::vector<std::string> kept;
                    for (const std::string& raw : vb::Split(row.documentScopes, ",")) {
                        const std::string entry = vb::Trim(raw);
                        if (entry.empty()) continue;
                        const bool deep = vb::Right(entry, 1) == "+";
                        // Every plus sign is removed, and one is put back if the entry ended in
                        // one.
                        const std::string bare = vb::Replace(entry, "+", "");
                        const std::string siteCode = vb::Left(bare, 2);
                        // Folder ids are looked up without their slashes: "01/001/002" gives the
                        // site "01" and the folder "001002".
                        const std::string folder = vb::Replace(vb::Mid(bare, 3), "/", "");
                        if (exists("select fld_id from VORPIX_DOCUMENTS_FOLDERS where fld_site = '" + sqlQuote(siteCode) +
                                   "' and fld_id = '" + sqlQuote(folder) + "'"))
                            kept.push_back(bare + (deep ? "+" : ""));
                    }
                    const std::string rebuilt = vb::Join(kept, ",");
                    if (vb::LCase(rebuilt) != vb::LCase(row.documentScopes)) {
                        // The comma is needed only when the page scopes have already added an
                        // assignment.
                        if (!set.empty()) set += ", ";
                        set += "search_documentScopes = N'" + sqlQuote(rebuilt) + "'";
                        if (rebuilt.empty()) set += ", search_includeDocuments = 1";
                    }
                }
                // Rows whose lists are both unchanged cause no update.
                if (!set.empty())
                    c.Execute("update VORPIX_SEARCH set " + set + " where search_pageId = " + vb::doubleText(row.pageId));
            }
        });
    });
}

}  // namespace vorpix
