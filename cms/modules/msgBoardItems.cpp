// msgBoardItems.cpp - the message board's item list, one page of it, and its page navigation.
#include "cms/modules/msgBoard.h"

#include <algorithm>
#include <vector>

#include "cms/core/DayTime.h"
#include "cms/core/HTMLTemplate.h"
#include "cms/core/Quoting.h"
#include "cms/modules/ModuleText.h"
#include "cms/modules/PictureLayouts.h"
#include "platform/ado/Recordset.h"
#include "platform/com/ComError.h"
#include "platform/vb/Conversions.h"
#include "platform/vb/Strings.h"

namespace vorpix {

namespace vb = platform::vb;
using platform::ado::Recordset;
using platform::com::guarded;
using platform::com::Variant;

namespace {

// Renders one category's items into the template area it is given. A query picks rows by design or
// live copy, archive setting and today's date, paging cuts out a slice, and each row of the slice
// fills a layout chosen with regard to whether it has a picture. The joined items replace the item
// block, and pageNavigation supplies page links when there are several pages. An unknown order
// number leaves the query without an order clause.
const char* itemOrderClause(int itemOrder) {
    switch (itemOrder) {
    case 1: return " order by msgB_itemDate desc";
    case 2: return " order by msgB_itemDate asc";
    case 3: return " order by msgB_itemTitle asc";
    case 4: return " order by msgB_itemTitle desc";
    case 5: return " order by msgB_itemId desc";
    case 6: return " order by msgB_itemId asc";
    default: return "";
    }
}

struct ItemRow {
    std::string title, desc, date, image, link, linkText;
};

}  // namespace

// Returns an empty string when the template has no msgB_item block, or when noSubcategories_ is
// off and the category holds no items; otherwise the area comes back even if nothing qualifies.
std::string msgBoard::fillItems(std::string_view areaText) {
    return guarded("Error in function fillItems (Message Board) !", [&]() -> std::string {
        const std::string copy = design() ? "DESIGN" : "LIVE";
        if (!noSubcategories_) {
            Recordset rs;
            rs.Open("select msgB_id from VORPIX_MSGB_ITEMS_" + copy + " where msgB_id = " + std::to_string(catNumber_),
                    conn_);
            if (rs.Eof()) return "";
        }
        const std::string today = vorpix::today();
        // Items enter the archive on their archive date: with today 20240315, an item dated
        // 20240315 is listed only when archive_ is set, one dated 20240316 only when it is not.
        const std::string archiveTest = archive_ ? " and msgB_archiveDate <= '" : " and msgB_archiveDate > '";
        // The design copy also lists online mark 2, the pending value that publishing turns into
        // 1.
        const std::string sql = "select * from VORPIX_MSGB_ITEMS_" + copy + " where msgB_id = " +
                                std::to_string(catNumber_) +
                                (design() ? " and msgB_deleted = 0 and msgB_itemOnline <> 0"
                                          : " and msgB_itemOnline = 1") +
                                archiveTest + today + "' and msgB_onlineDate <= '" + today + "'" +
                                itemOrderClause(itemOrder_);

        HTMLTemplate area(context_);
        area.setStrVal(std::string(areaText));
        auto blockOr = [&](const char* name, const std::string& fallback) {
            return area.blockExists(name) ? area.extractBlock(name) : fallback;
        };
        std::string spacer;
        // Saved, then cut from the area, so the spacer appears between items and not where the
        // template defines it.
        if (area.blockExists("msgB_spacer")) {
            spacer = area.extractBlock("msgB_spacer");
            area.replaceAllBlocks("msgB_spacer", "");
        }
        PictureLayouts layouts(area, imageAlignment_,
                               {"msgB_default", "msgB_noImage", "msgB_imageLeft", "msgB_imageRight", "msgB_imageTop",
                                "msgB_imageBottom"});
        const std::string navigationLayout = blockOr("msgB_paging", "");
        if (!area.blockExists("msgB_item")) return "";

        // Paging needs the full count first, and the inner scope ends the recordset before
        // rendering starts.
        std::vector<ItemRow> rows;
        {
            Recordset rs;
            rs.Open(sql, conn_);
            auto t = [&](const char* c) { return vb::TextOf(rs.Fields(c).Value()); };
            for (; !rs.Eof(); rs.MoveNext())
                rows.push_back({t("msgB_itemTitle"), t("msgB_itemDesc"), t("msgB_itemDate"), t("msgB_itemImage"),
                                t("msgB_itemLink"), t("msgB_itemLinkText")});
        }
        if (rows.empty()) {
            area.replaceAllBlocks("msgB_item", "");
            area.replaceAllBlocks("msgB_paging", "");
            area.replaceAllBlocks("msgB_totalItems", "");
        } else {
            area.replaceAllBlocks("msgB_empty", "");
            // Counts are 16-bit, as the administration pages show them.
            const std::int16_t total = vb::CInt(Variant(static_cast<std::int32_t>(rows.size())));
            std::int16_t page = 1, pages = 1;
            // The page count rounds up: 23 items at 10 a page give (23 + 9) / 10 = 3 pages. A
            // requested page below 1 becomes 1, and one past the end, say 7, becomes 3.
            if (pageSize_ > 0) {
                page = pageTo_ < 1 ? std::int16_t(1) : pageTo_;
                pages = static_cast<std::int16_t>((total + pageSize_ - 1) / pageSize_);
                page = std::min(page, pages);
            } else {
                // 0 (or a damaged negative size): every item on one page.
                pageSize_ = total;
            }
            // Page 3 of those 23 items takes indexes 20 to 22.
            const std::size_t first = static_cast<std::size_t>(page - 1) * static_cast<std::size_t>(pageSize_);
            const std::size_t last = std::min(rows.size(), first + static_cast<std::size_t>(pageSize_));
            std::string list;
            HTMLTemplate item(context_);
            for (std::size_t k = first; k < last; ++k) {
                const ItemRow& r = rows[k];
                if (!list.empty()) list += "\r" + spacer;
                bool pictureTags = false;
                const std::string& layout = layouts.next(!vb::Trim(r.image).empty(), pictureTags);
                item.setStrVal(layout);
                if (pictureTags) {
                    // Nothing is taken back from this call, so the sizes have to arrive through
                    // the display fields read below; keep it first. A column width of 0 leaves the
                    // picture address empty.
                    getImageDim(r.image);
                    // The stored name stands in an attribute (the picture's address): escaped for it.
                    item.replaceTag("msgB_image", displayColWidth_ != 0
                                                      ? htmlAttribute(vb::TextOf(application_->Value("vorpix_image_url")) +
                                                                      site_ + "/" + r.image)
                                                      : std::string());
                    item.replaceTag("msgB_imageColWidth", std::to_string(displayColWidth_));
                    item.replaceTag("msgB_imageWidth", std::to_string(displayWidth_));
                    item.replaceTag("msgB_imageHeight", std::to_string(displayHeight_));
                }
                item.replaceTag("msgB_itemTitle", htmlEncode(r.title));
                item.replaceTag("msgB_itemText", transformDesc(r.desc));
                // Stored dates are cut by position, counted from 1: 20240315 gives 15, 03, 24 and
                // 2024.
                item.replaceTag("msgB_DD", vb::Right(r.date, 2));
                item.replaceTag("msgB_MM", vb::Mid(r.date, 5, 2));
                item.replaceTag("msgB_YY", vb::Mid(r.date, 3, 2));
                item.replaceTag("msgB_YYYY", vb::Left(r.date, 4));
                const std::string month = vb::Mid(r.date, 5, 2);
                // The numeric test comes first because CInt cannot convert an empty or garbled
                // month; such an item simply gets no month name.
                item.replaceTag("msgB_MMM",
                                vb::IsNumeric(Variant(month)) ? htmlEncode(getLabel(lang_, vb::CInt(Variant(month))))
                                                              : std::string());
                // The link keeps its letter case: documents live on a case-sensitive file system.
                const std::string link = modules::linkNotation(r.link);
                // A layout can hold a plain title part and a linked one: a link removes the
                // msgB_itemTitle block, no link removes msgB_itemLink. The msgB_more part needs
                // both a link and a non-blank text.
                if (!link.empty()) {
                    item.replaceAllBlocks("msgB_itemTitle", "");
                    item.replaceTag("msgB_itemLink", link);
                    const std::string more = vb::Trim(r.linkText);
                    if (!more.empty())
                        item.replaceTag("msgB_more", transformLinkText(more));
                    else
                        item.replaceAllBlocks("msgB_more", "");
                } else {
                    item.replaceAllBlocks("msgB_itemLink", "");
                    item.replaceAllBlocks("msgB_more", "");
                }
                list += "\r" + item.strVal();
            }
            area.replaceBlock("msgB_item", list);
            if (pages < 2) {
                area.replaceAllBlocks("msgB_paging", "");
            } else {
                const std::string navigation = pageNavigation(page, pages, navigationLayout);
                // One name serves as block and as tag, so the same navigation lands in both kinds
                // of place.
                area.replaceAllBlocks("msgB_paging", navigation);
                area.replaceTag("msgB_paging", navigation);
            }
            // Positions are shown from 1, so page 3 of 23 items reads 21 to 23.
            area.replaceTag("msgB_firstItem", std::to_string((page - 1) * pageSize_ + 1));
            area.replaceTag("msgB_lastItem", std::to_string(std::min<int>(page * pageSize_, total)));
            area.replaceTag("msgB_totalItems", std::to_string(total));
        }
        if (archiveVisible_) {
            // The link to the view already on screen is the one removed: the archive loses
            // msgB_gotoArchive, the current list msgB_gotoRecent.
            area.replaceAllBlocks(archive_ ? "msgB_gotoArchive" : "msgB_gotoRecent", "");
        } else {
            area.replaceAllBlocks("msgB_gotoArchive", "");
            area.replaceAllBlocks("msgB_gotoRecent", "");
        }
        area.emailToLinks();
        return area.strVal();
    });
}

// Collects previous, dots, numbered pages, dots and next in that order, then joins them. A side
// that does not apply adds no part and so no spacer.
std::string msgBoard::pageNavigation(std::int16_t page, std::int16_t pages, std::string_view layoutText) {
    return guarded("Error in function pageNavigation (Message Board) !", [&]() -> std::string {
        if (pages <= 1) return "";
        HTMLTemplate layout(context_);
        layout.setStrVal(std::string(layoutText));
        const std::string spacer = layout.blockExists("msgB_pSpacer") ? layout.extractBlock("msgB_pSpacer") : " | ";
        // The window spans at most 11 pages, normally five on either side of the current one. Page
        // 12 of 30 shows 7 to 17; page 28 would run to 33, so it is pulled back to 20 to 30; with
        // 4 pages it is 1 to 4.
        int first = std::max(page - 5, 1);
        int last = first + 10;
        if (last > pages) {
            first = std::max(pages - 10, 1);
            last = pages;
        }
        HTMLTemplate element(context_);
        std::vector<std::string> parts;
        auto add = [&](const char* block, int number) {
            element.setStrVal(layout.extractBlock(block));
            element.replaceTag("msgB_pageId", std::to_string(number));
            parts.push_back(element.strVal());
        };
        if (page > 1) add("msgB_pPrevious", page - 1);
        // Dots stand for at least two hidden pages and jump ten pages, kept within range: from
        // page 12 of 30 they lead to 2 and 22, from page 8 the left ones lead to 1.
        if (first > 2) add("msgB_pDots", std::max(page - 10, 1));
        for (int i = first; i <= last; ++i) add(i == page ? "msgB_pActive" : "msgB_pLink", i);
        if (last < pages - 1) add("msgB_pDots", std::min<int>(page + 10, pages));
        if (page < pages) add("msgB_pNext", page + 1);
        std::string result;
        for (std::size_t k = 0; k < parts.size(); ++k) result += (k ? spacer : std::string()) + parts[k];
        return result;
    });
}

}  // namespace vorpix
