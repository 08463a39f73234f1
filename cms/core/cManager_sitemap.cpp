// cManager_sitemap.cpp - the sitemap text of the administration: one row per design page with the
// state of its live copy, rows ending "###", fields separated by "#".
#include "cms/core/cManager.h"

#include <vector>

#include "cms/core/DayTime.h"
#include "cms/core/Quoting.h"
#include "cms/core/TreePath.h"
#include "cms/core/WebsiteOpening.h"
#include "platform/ado/Recordset.h"
#include "platform/com/ComError.h"
#include "platform/com/NoCase.h"
#include "platform/vb/Conversions.h"
#include "platform/vb/Strings.h"

namespace vorpix {

namespace vb = platform::vb;
using platform::ado::CursorType;
using platform::ado::LockType;
using platform::ado::Recordset;
using platform::com::guarded;
using platform::com::Variant;

namespace {

// Turns the design pages into sitemap text, starting at the top of a site or under one node.
// getSitemap opens the website and passes the request to getSitemap1, which queries the children
// of one parent, copies them into SitemapRow values and formats them in a second pass. During that
// pass it calls itself for the children of a row, so a page's subtree follows directly after the
// page's own row. The live fields of a row are filled just when published is true.
struct SitemapRow {
    std::string pageId, nodeId, title, type, editStatus, lockStatus, deleteStatus, approveStatus;
    Variant lockedBy;
    bool designChildren = false;
    bool published = false;
    std::string liveTitle, liveType, online, onlineFrom, onlineTo;
    bool liveChildren = false;
};

}  // namespace

std::string cManager::getSitemap(std::string_view site, std::string_view lang, std::string_view startNode,
                                 std::int16_t flag) {
    return guarded("Error in function getSitemap !", [&]() -> std::string {
        // A website that cannot be opened gives the text "-1" instead of rows, so a caller has to
        // test for it before splitting.
        if (!openWebsite(conn_, loginId_, site, lang)) return "-1";
        // With flag 0 the given startNode is ignored and the walk begins at the top. With another
        // flag the node is kept and just its direct children are listed.
        return getSitemap1(site, lang, flag != 0 ? startNode : std::string_view(), flag);
    });
}

std::string cManager::getSitemap1(std::string_view site, std::string_view lang, std::string_view startNode,
                                  std::int16_t flag) {
    return guarded("Error in function getSitemap1  !", [&]() -> std::string {
        // The left outer join keeps design pages without a live copy; their live columns come back
        // null.
        std::string sql =
            "select a.pageId, a.nodeId, a.Title, a.Type, a.editStatus, a.lockStatus, a.deleteStatus, a.approveStatus, "
            "a.lockedBy, b.pageId as livePageId, b.Title as liveTitle, b.Type as liveType, b.online, b.onlineFrom, "
            "b.onlineTo, "
            "(select count(*) from VORPIX_PAGES_DESIGN c where c.Parent = a.nodeId) as designChildren, "
            "(select count(*) from VORPIX_PAGES_LIVE d where d.Parent = b.nodeId) as liveChildren "
            "from VORPIX_PAGES_DESIGN a left outer join VORPIX_PAGES_LIVE b on a.pageId = b.pageId "
            "where a.Parent = '" +
            sqlQuote(startNode) + "'";
        // Top rows share an empty Parent, so site and language have to narrow them. Below a node
        // the parent alone selects the rows, and orderId sorts them.
        if (startNode.empty())
            sql += " and a.site = '" + sqlQuote(site) + "' and a.lang = '" + sqlQuote(lang) + "'";
        else
            sql += " order by a.orderId";

        // Read every row first: the rows below a page are read while walking these.
        std::vector<SitemapRow> rows;
        {
            // The inner block closes this recordset before the recursion opens the next one on the
            // same connection.
            Recordset rs;
            rs.Open(sql, conn_, CursorType::Dynamic);
            auto text = [&](const char* c) { return vb::TextOf(rs.Fields(c).Value()); };
            for (; !rs.Eof(); rs.MoveNext()) {
                SitemapRow row;
                row.pageId = text("pageId");
                row.nodeId = vb::Trim(text("nodeId"));
                row.title = vb::Trim(text("Title"));
                row.type = vb::UCase(text("Type"));
                row.editStatus = text("editStatus");
                row.lockStatus = text("lockStatus");
                row.deleteStatus = text("deleteStatus");
                row.approveStatus = text("approveStatus");
                row.lockedBy = rs.Fields("lockedBy").Value();
                row.designChildren = vb::CDbl(rs.Fields("designChildren").Value()) > 0;
                // livePageId is null exactly when the join found no live page.
                row.published = !rs.Fields("livePageId").Value().isNull();
                if (row.published) {
                    row.liveTitle = vb::Trim(text("liveTitle"));
                    row.liveType = vb::UCase(text("liveType"));
                    row.online = text("online");
                    row.onlineFrom = text("onlineFrom");
                    row.onlineTo = text("onlineTo");
                    row.liveChildren = vb::CDbl(rs.Fields("liveChildren").Value()) > 0;
                }
                rows.push_back(std::move(row));
            }
        }

        const std::string today = vorpix::today();
        // The "#" is replaced after encoding, so one brought in by the encoding cannot split a
        // field either. "Room #5" goes out as "Room -@-5".
        auto shownTitle = [&](const std::string& title) {
            std::string t = title.empty() ? noTitleText() : title;
            std::string encoded = server_ ? server_->HTMLEncode(t) : t;
            return vb::Replace(encoded, "#", "-@-");
        };
        std::string out;
        for (const auto& row : rows) {
            long level = tree::level(row.nodeId);
            // The null test stands before CInt, so a lock without an owner is never converted.
            bool heldByOther = row.lockStatus == "1" && !row.lockedBy.isNull() && vb::CInt(row.lockedBy) != loginId_;
            out += row.pageId + "#" + row.nodeId + "#" + std::to_string(level) + "#" + shownTitle(row.title) + "#";
            // These values have no separators and are read by position: with children, type P,
            // statuses 1, 0, 0, 1 and no foreign lock the field is "1P10010".
            out += std::string(row.designChildren ? "1" : "0") + row.type + row.editStatus + row.lockStatus +
                   row.deleteStatus + row.approveStatus + (heldByOther ? "1" : "0") + "#";
            if (!row.published) {
                out += "[*null*]# ";
            } else {
                // Titles that differ just in letter case count as the same.
                if (vb::LCase(row.liveTitle) != vb::LCase(row.title))
                    out += shownTitle(row.liveTitle) + "#";
                else
                    out += "[*idem*]#";
                std::string state;
                if (row.nodeId.find("99") != std::string::npos || row.liveType == "F") {
                    state = "3";
                } else {
                    // Missing bounds become the lowest and highest eight-digit text, and both ends
                    // are inclusive. With today 20240305, an end of 20240304 gives "2", while
                    // 20240305 gives the stored online value.
                    std::string from = row.onlineFrom.empty() ? "00000000" : row.onlineFrom;
                    std::string to = row.onlineTo.empty() ? "99999999" : row.onlineTo;
                    state = (today > to || today < from) ? "2" : row.online;
                }
                out += std::string(row.liveChildren ? "1" : "0") + row.liveType + row.deleteStatus + row.approveStatus +
                       state;
            }
            out += "###";
            // With sitemapLoadLevel_ 3, a row of level 2 loads its children and a row of level 3
            // does not.
            if (flag == 0 && level < sitemapLoadLevel_) out += getSitemap1(site, lang, row.nodeId, 0);
        }
        return out;
    });
}

}  // namespace vorpix
