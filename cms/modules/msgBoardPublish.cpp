// msgBoardPublish.cpp - publishing one message-board category, or its subtree, row by row.
#include "cms/modules/msgBoard.h"

#include <vector>

#include "cms/core/Quoting.h"
#include "cms/rights/AdminTasks.h"
#include "platform/ado/Connection.h"
#include "platform/ado/Recordset.h"
#include "platform/ado/SqlText.h"
#include "platform/com/ComError.h"
#include "platform/vb/Conversions.h"
#include "platform/vb/Strings.h"

namespace vorpix {

namespace vb = platform::vb;
using platform::ado::Connection;
using platform::ado::CursorType;
using platform::ado::LockType;
using platform::ado::Recordset;
using platform::com::Variant;

namespace {

// Moves a message board category from the design tables to the live ones. publish first refuses if
// a category above is not live, then deletes what is marked deleted, then has copyRow carry over
// the rows marked modified, categories before items. Both column lists name what goes live; the
// msgB_modified and msgB_deleted marks stay out because they belong to the design tables. An empty
// answer from the publishing steps means they ran through, and "1" means an ancestor is
// unpublished.
const std::vector<const char*> kCategoryColumns = {
    "msgB_id",          "msgB_site",           "msgB_lang",     "msgB_catId",         "msgB_catTitle",
    "msgB_catDesc",     "msgB_parent",         "msgB_itemOrder", "msgB_archiveAfter", "msgB_archiveVisible",
    "msgB_linkText",    "msgB_imageAlignment", "msgB_imageWidth", "msgB_imageHeight", "msgB_online",
    "msgB_pageSize"};
const std::vector<const char*> kItemColumns = {
    "msgB_itemId",   "msgB_site",       "msgB_lang",       "msgB_catId",       "msgB_id",
    "msgB_itemTitle", "msgB_itemDesc",  "msgB_itemLink",   "msgB_itemLinkText", "msgB_itemImage",
    "msgB_itemDate", "msgB_onlineDate", "msgB_archiveDate", "msgB_itemOnline",  "msgB_itemNewsflash"};

// Clears the design row's marks (settling the pending flags) and writes its columns over the live
// row with the same id, adding that row when it is missing.
void copyRow(const Variant& conn, const std::string& table, const char* idColumn, const std::string& id,
             const std::vector<const char*>& columns, const std::vector<std::pair<const char*, std::pair<int, int>>>& settle) {
    std::vector<Variant> values;
    {
        Recordset rs;
        rs.Open("select * from " + table + "_DESIGN where " + idColumn + " = " + id, conn, CursorType::Dynamic,
                LockType::Pessimistic);
        if (rs.Eof()) return;
        rs.Fields("msgB_modified") = Variant(std::int16_t(0));
        // Each pair reads from, to: {2, 1} turns a stored 2 into 1 and leaves other values alone.
        // The columns are read afterwards, so the live row receives the settled value.
        for (const auto& [column, change] : settle)
            if (vb::CInt(rs.Fields(column).Value()) == change.first) rs.Fields(column) = Variant(std::int16_t(change.second));
        rs.Update();
        for (const char* column : columns) values.push_back(rs.Fields(column).Value());
    }
    Recordset live;
    live.Open("select * from " + table + "_LIVE where " + idColumn + " = " + id, conn, CursorType::Dynamic,
              LockType::Pessimistic);
    if (live.Eof()) live.AddNew();
    // The same list drives both loops, so index k matches; a new row gets its id here, from the
    // list's first column.
    for (std::size_t k = 0; k < columns.size(); ++k) live.Fields(columns[k]) = values[k];
    live.Update();
}

}  // namespace

// Site, language and category are compared in trimmed lower case. includeSubcat widens the work to
// the categories whose id begins with catId; includeItems adds the items' own deletions and
// changes.
std::string msgBoard::publish(std::string_view site, std::string_view lang, std::string_view catId, bool includeSubcat,
                              bool includeItems) {
    const std::string s = vb::LCase(vb::Trim(site));
    const std::string l = vb::LCase(vb::Trim(lang));
    const std::string cat = vb::LCase(vb::Trim(catId));
    return answerPublish(rights::AdminTask::MessageBoard, s, [&](Connection& c) -> std::string {
        const Variant conn(c.shared_from_this());
        const std::string where = siteLangWhere(s, l, "msgB_site", "msgB_lang");
        // Nothing below an unpublished category may go live before it.
        for (std::string up = cat; vb::Len(up) > 2;) {
            // Each level adds three characters to an id, so 01.02.03 is checked as 01.02 and then
            // 01, where the length of 2 ends the loop. The category itself is not checked.
            up = vb::Left(up, vb::Len(up) - 3);
            if (vb::Len(up) < 2) break;
            Recordset rs;
            rs.Open("select msgB_catId from VORPIX_MSGB_CATEGORIES_LIVE" + where + " and msgB_catId = '" +
                        sqlQuote(up) + "'",
                    conn);
            if (rs.Eof()) return "1";
        }
        const std::string scope =
            includeSubcat ? " and msgB_catId like " + platform::ado::likePrefix(cat) : " and msgB_catId = '" + sqlQuote(cat) + "'";
        // Ids are collected before any is acted on, since the callers delete and update rows in
        // the tables just read.
        auto list = [&](const std::string& sql, const char* column) {
            std::vector<std::string> out;
            Recordset rs;
            rs.Open(sql, conn);
            for (; !rs.Eof(); rs.MoveNext()) out.push_back(vb::TextOf(rs.Fields(column).Value()));
            return out;
        };
        for (const auto& gone : list("select msgB_catId from VORPIX_MSGB_CATEGORIES_DESIGN" + where + scope +
                                         " and msgB_deleted = 1 order by msgB_catId",
                                     "msgB_catId")) {
            // A deleted category takes its whole subtree with it in both copies, whatever
            // includeSubcat and includeItems say. Parents sort first, so a deleted child may find
            // its rows gone already and match nothing.
            const std::string subtree = where + " and msgB_catId like " + platform::ado::likePrefix(gone);
            c.Execute("delete from VORPIX_MSGB_ITEMS_LIVE" + subtree);
            c.Execute("delete from VORPIX_MSGB_ITEMS_DESIGN" + subtree);
            c.Execute("delete from VORPIX_MSGB_CATEGORIES_LIVE" + subtree);
            c.Execute("delete from VORPIX_MSGB_CATEGORIES_DESIGN" + subtree);
        }
        // Has to follow the deletions above, as it drops links whose category no longer exists, on
        // all websites.
        c.Execute("delete from VORPIX_NEWSFLASH_CATEGORIES_LIVE where msgB_Id not in (select msgB_Id from "
                  "VORPIX_MSGB_CATEGORIES_LIVE)");
        c.Execute("delete from VORPIX_NEWSFLASH_CATEGORIES_DESIGN where msgB_Id not in (select msgB_Id from "
                  "VORPIX_MSGB_CATEGORIES_DESIGN)");
        if (includeItems) {
            const std::string deleted = "select msgB_itemId from VORPIX_MSGB_ITEMS_DESIGN" + where + scope +
                                        " and msgB_deleted = 1";
            // The live rows go first: the subquery finds them through the design rows' marks,
            // which the next statement removes.
            c.Execute("delete from VORPIX_MSGB_ITEMS_LIVE where msgB_itemId in (" + deleted + ")");
            c.Execute("delete from VORPIX_MSGB_ITEMS_DESIGN" + where + scope + " and msgB_deleted = 1");
        }
        for (const auto& id : list("select msgB_id from VORPIX_MSGB_CATEGORIES_DESIGN" + where + scope +
                                       " and msgB_modified = 1 order by msgB_catId",
                                   "msgB_id")) {
            copyRow(conn, "VORPIX_MSGB_CATEGORIES", "msgB_id", id, kCategoryColumns, {{"msgB_online", {2, 1}}});
            // Delete and insert replace the links as a set, so a link removed in design also
            // leaves the live copy.
            c.Execute("delete from VORPIX_NEWSFLASH_CATEGORIES_LIVE where msgB_Id = " + id);
            c.Execute("insert into VORPIX_NEWSFLASH_CATEGORIES_LIVE (nf_Id, msgB_Id) select nf_Id, msgB_Id from "
                      "VORPIX_NEWSFLASH_CATEGORIES_DESIGN where msgB_Id = " + id);
        }
        if (includeItems) {
            // An item needs its own msgB_modified mark; changing only its category does not bring
            // it along. Publishing settles a newsflash mark of 2 to 0, while an online mark of 2
            // becomes 1.
            for (const auto& id : list("select msgB_itemId from VORPIX_MSGB_ITEMS_DESIGN" + where + scope +
                                           " and msgB_modified = 1 order by msgB_itemId",
                                       "msgB_itemId"))
                copyRow(conn, "VORPIX_MSGB_ITEMS", "msgB_itemId", id, kItemColumns,
                        {{"msgB_itemOnline", {2, 1}}, {"msgB_itemNewsflash", {2, 0}}});
        }
        return "";
    });
}

}  // namespace vorpix
