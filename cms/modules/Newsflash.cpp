// Newsflash.cpp - loading a newsflash definition and filling its digest with message-board items.
#include "cms/modules/Newsflash.h"

#include <algorithm>
#include <optional>
#include <vector>

#include "cms/core/BatchReads.h"
#include "cms/core/DayTime.h"
#include "cms/core/HTMLTemplate.h"
#include "cms/core/Quoting.h"
#include "cms/core/TemplateMarkup.h"
#include "cms/core/TreePath.h"
#include "cms/modules/ModuleText.h"
#include "cms/modules/PictureLayouts.h"
#include "platform/ado/Recordset.h"
#include "platform/com/ComError.h"
#include "platform/com/NoCase.h"
#include "platform/vb/Conversions.h"
#include "platform/vb/Strings.h"

namespace vorpix {

namespace vb = platform::vb;
using platform::ado::Recordset;
using platform::com::guarded;
using platform::com::Variant;

namespace {

// The result goes into the SQL unquoted, so it must stay one of these constants. Their prefix i is
// the items table's alias in itemsQuery; a number outside 1 to 6 gives null, which itemsQuery
// turns into an empty query.
const char* orderClause(int itemOrder) {
    switch (itemOrder) {
    case 1: return "i.msgB_itemDate desc";
    case 2: return "i.msgB_itemDate";
    case 3: return "i.msgB_itemTitle";
    case 4: return "i.msgB_itemTitle desc";
    case 5: return "i.msgB_itemId desc";
    case 6: return "i.msgB_itemId";
    default: return nullptr;
    }
}

// What load reads of a definition, and the id its reads sent ahead are told apart by: every
// column of a read costs its description and values on every view.
constexpr std::string_view kDefinitionRead =
    "select id, nf_id, itemOrder, itemLength, numberOfItems, mode, templateId, imageAlignment, imageWidth, imageHeight "
    "from VORPIX_NEWSFLASH_";

// An item's tags in the order they are filled: the picture's (kPictureTags of them) first.
constexpr std::size_t kPictureTags = 4, kItemTags = 11;
// The positions are shared with the values array in fillItems: values[k] fills the tag named at k.
// A tag added or moved here needs the same change there and in the two counts.
constexpr std::string_view kItemTagNames[kItemTags] = {"nfImage", "nfImageColWidth", "nfImageWidth", "nfImageHeight",
                                                      "nfTitle", "nfText", "nfDD", "nfMM", "nfYY", "nfYYYY", "nfMMM"};

}  // namespace

// Takes the context bound to the calling thread; the frame's constructor raises when there is
// none.
Newsflash::Newsflash() : Newsflash(platform::asp::GetObjectContext()) {}

Newsflash::Newsflash(std::shared_ptr<platform::asp::ObjectContext> context) : ModuleFrame(std::move(context)) {}

// Reads the definition, then the template, then fills the content. False means that the definition
// or the template was not found; other failures raise with this function's error text.
bool Newsflash::load(std::string_view site, std::string_view lang, std::int16_t newsflashId, std::string_view mode) {
    return guarded("Error in function Load (newsflash) !", [&]() -> bool {
        // Emptied first, so that a load that returns false or raises early does not leave the
        // texts of an earlier one behind.
        template_.clear();
        header_.clear();
        content_.clear();
        // The members, not the arguments, are used from here on: lower-case site and language go
        // into the queries and the picture's address, and a mode of " d " counts as "D".
        site_ = vb::LCase(vb::Trim(site));
        lang_ = vb::LCase(vb::Trim(lang));
        viewMode_ = vb::UCase(vb::Trim(mode));
        std::int16_t templateId = 0;
        {
            const std::string where = " where site = '" + sqlQuote(site_) + "' and lang = '" + sqlQuote(lang_) +
                                      "' and id = " + std::to_string(newsflashId);
            Recordset rs;
            // Only "D" reads the design copy, where rows marked deleted must be left out; any
            // other mode reads the live copy.
            rs.Open(viewMode_ == "D" ? std::string(kDefinitionRead) + "DESIGN" + where + " and deleted = 0"
                                     : liveDefinitionQuery(site_, lang_, newsflashId),
                    conn_);
            if (rs.Eof()) return false;
            // nf_id is not the id searched for above: itemsQuery uses it to find the newsflash's
            // categories.
            nfId_ = vb::CDbl(rs.Fields("nf_id").Value());
            itemOrder_ = vb::CInt(rs.Fields("itemOrder").Value());
            itemLength_ = vb::CInt(rs.Fields("itemLength").Value());
            numberOfItems_ = vb::CInt(rs.Fields("numberOfItems").Value());
            itemMode_ = vb::Trim(vb::TextOf(rs.Fields("mode").Value()));
            templateId = vb::CInt(rs.Fields("templateId").Value());
            imageAlignment_ = vb::CInt(rs.Fields("imageAlignment").Value());
            imageWidth_ = vb::CInt(rs.Fields("imageWidth").Value());
            imageHeight_ = vb::CInt(rs.Fields("imageHeight").Value());
        }
        // The template's row and the items at once (the items' read written once, with one day).
        const std::string items = itemsQuery();
        // Comes after the block above because itemsQuery works from the members filled there. The
        // same items text is later opened by fillItems.
        if (readsAhead(conn_)) readAhead(conn_, {moduleTemplateReadAhead(templateId), items});
        HTMLTemplate tpl(context_);
        // Only an empty mode is the public view. A mode that is neither empty nor "D" shows live
        // rows with the template's admin blocks kept.
        if (!loadModuleTemplate(tpl, templateId, site_, lang_, viewMode_.empty())) return false;
        template_ = tpl.strVal();
        // A template without one of these blocks leaves the matching text empty, as cleared at the
        // start.
        if (tpl.blockExists("vorpix_head")) header_ = tpl.extractBlock("vorpix_head");
        if (tpl.blockExists("vorpix_content")) content_ = tpl.extractBlock("vorpix_content");
        fillItems(items);
        return true;
    });
}

// Works on a copy of content_ and writes it back at the very end, so a failure on the way leaves
// the unfilled block there.
void Newsflash::fillItems(const std::string& items) {
    guarded("Error in function fillItems (newsflash) !", [&] {
        HTMLTemplate digest(context_);
        HTMLTemplate item(context_);
        digest.setStrVal(content_);

        std::string spacer;
        // The spacer is taken out before the layouts are read, so that it appears between items
        // only. Without the block it stays empty and items are parted by a carriage return alone.
        if (digest.blockExists("nfSpacer")) {
            spacer = digest.extractBlock("nfSpacer");
            digest.replaceAllBlocks("nfSpacer", "");
        }
        // Built while the layout blocks still stand in the digest; nfItem is replaced further
        // down.
        PictureLayouts layouts(digest, imageAlignment_,
                               {"nfDefault", "nfNoImage", "nfImageLeft", "nfImageRight", "nfImageTop", "nfImageBottom"});

        if (digest.blockExists("nfItem")) {
            const std::string& sql = items;
            // An empty query means that itemsQuery rejected the order or the mode. It raises only
            // when the template has an nfItem block, since otherwise no items are needed.
            if (sql.empty())
                throw platform::com::ComError(platform::com::err::Application,
                                              "The newsflash has no valid item order or mode.");
            // The texts are copied out so that the recordset is closed before getImageDim and
            // getLabel read on the same connection.
            struct Row {
                std::string image, title, desc, date, link, linkText;
            };
            std::vector<Row> rows;
            {
                // The rows shown, and whether there is any: the rest is not looked at.
                const std::size_t wanted = std::max<std::int16_t>(numberOfItems_, 1);
                Recordset rs;
                rs.Open(sql, conn_);
                if (!rs.Eof()) {
                    // The fields are looked up once; each gives the value of the row the recordset
                    // stands on, so they stay good across MoveNext.
                    const platform::ado::Field image = rs.Fields("msgB_itemImage"), title = rs.Fields("msgB_itemTitle"),
                                               desc = rs.Fields("msgB_itemDesc"), date = rs.Fields("msgB_itemDate"),
                                               link = rs.Fields("msgB_itemLink"),
                                               linkText = rs.Fields("msgB_itemLinkText");
                    auto t = [](const platform::ado::Field& f) { return vb::TextOf(f.Value()); };
                    for (; !rs.Eof() && rows.size() < wanted; rs.MoveNext())
                        rows.push_back({t(image), t(title), t(desc), t(date), t(link), t(linkText)});
                }
            }
            if (rows.empty()) {
                // nfEmpty is left standing in this case, since it is the block for a digest
                // without items; the other branch removes it.
                digest.replaceBlock("nfItem", "");
            } else {
                if (digest.blockExists("nfEmpty")) digest.replaceBlock("nfEmpty", "");
                std::string list;
                std::optional<std::string> months[12];  // each month's label asked once
                auto monthOf = [&](std::int16_t month) -> std::string {
                    // A month outside 1 to 12 has no slot and is asked for directly. Month 3 uses
                    // slot 2, and the optional also remembers an empty label, so that it is not
                    // asked for again.
                    if (month < 1 || month > 12) return getLabel(lang_, month);
                    auto& label = months[month - 1];
                    if (!label) label = getLabel(lang_, month);
                    return *label;
                };
                // Tag places belong to one layout string, known by its address, and to one
                // starting tag, since a layout filled without picture tags has fewer names to look
                // for.
                struct TagPlacesOf {
                    const std::string* layout;
                    std::size_t first;
                    markup::TagPlaces places;
                };
                std::vector<TagPlacesOf> placesOf;
                placesOf.reserve(4);
                // With numberOfItems_ at 0, one row is still read to learn whether there are
                // items, but count is 0: the list is empty and nfEmpty is gone all the same. With
                // 5 wanted and 3 rows, count is 3.
                const std::size_t count = std::min<std::size_t>(rows.size(), std::max<std::int16_t>(numberOfItems_, 0));
                for (std::size_t k = 0; k < count; ++k) {
                    const Row& r = rows[k];
                    bool pictureTags = false;
                    // Kept as a reference because the address of the layout is the key for
                    // placesOf; a copy would never be found again. The call also sets pictureTags.
                    const std::string& layout = layouts.next(!vb::Trim(r.image).empty(), pictureTags);
                    // The item's tags in the order they are filled (the picture's first, when it has one),
                    // each value made in that order.
                    std::string values[kItemTags];
                    // Without picture tags the filling starts at index 4, nfTitle, and covers the
                    // remaining 7 tags.
                    const std::size_t first = pictureTags ? 0 : kPictureTags;
                    if (pictureTags) {
                        // Must run before the four values below, which read the display members it
                        // sets. A column width of 0 leaves the address empty.
                        getImageDim(r.image);
                        // The stored name stands in an attribute (the picture's address): escaped for it.
                        values[0] = displayColWidth_ != 0 ? htmlAttribute(vb::TextOf(application_->Value("vorpix_image_url")) +
                                                                          site_ + "/" + r.image)
                                                          : std::string();
                        values[1] = std::to_string(displayColWidth_);
                        values[2] = std::to_string(displayWidth_);
                        values[3] = std::to_string(displayHeight_);
                    }
                    values[4] = htmlEncode(r.title);
                    values[5] = transformDesc(r.desc);
                    // The date is cut by position, counted from 1, as YYYYMMDD: the year in 1 to
                    // 4, its short form in 3 to 4, the month in 5 to 6 and the day in the last
                    // two.
                    values[6] = vb::Right(r.date, 2);
                    values[7] = vb::Mid(r.date, 5, 2);
                    values[8] = vb::Mid(r.date, 3, 2);
                    values[9] = vb::Left(r.date, 4);
                    // The month's digits "03" become the number 3 for the label, which drops the
                    // leading zero that nfMM keeps.
                    values[10] = htmlEncode(monthOf(vb::CInt(Variant(vb::Mid(r.date, 5, 2)))));
                    // A layout's tag places found once for all its items; filled in one pass when that
                    // gives what filling tag by tag gives.
                    const TagPlacesOf* places = nullptr;
                    // The pointer is found anew for each item, so growth of the vector cannot
                    // leave an old one in use.
                    for (const auto& p : placesOf)
                        if (p.layout == &layout && p.first == first) places = &p;
                    if (!places)
                        places = &placesOf.emplace_back(
                            TagPlacesOf{&layout, first, markup::TagPlaces(layout, kItemTagNames + first, kItemTags - first)});
                    // This k counts from the first name given to TagPlaces, not from the item
                    // loop: with first at 4, k 0 stands for values[4], the title. The views point
                    // into values, which outlives the call.
                    auto filled =
                        places->places.fill(layout, [&](std::size_t k) -> std::string_view { return values[first + k]; });
                    if (filled) {
                        item.setStrVal(std::move(*filled));
                    } else {
                        item.setStrVal(layout);
                        // Tag by tag, a later step also fills a tag that an earlier value brought
                        // in, which is why the order of kItemTagNames matters.
                        for (std::size_t k = first; k < kItemTags; ++k) item.replaceTag(kItemTagNames[k], values[k]);
                    }
                    // The link keeps its letter case: documents live on a case-sensitive file system.
                    const std::string link = modules::linkNotation(r.link);
                    // The title's tag is filled by now, so the choice is between finished blocks:
                    // an item with a link loses nfTitle, one without loses nfTitleLink and nfMore.
                    if (!link.empty()) {
                        item.replaceAllBlocks("nfTitle", "");
                        item.replaceTag("nfLink", link);
                        // A link without a text of its own keeps the linked title but loses the
                        // nfMore block.
                        const std::string more = vb::Trim(r.linkText);
                        if (!more.empty())
                            item.replaceTag("nfMore", transformLinkText(more));
                        else
                            item.replaceAllBlocks("nfMore", "");
                    } else {
                        item.replaceAllBlocks("nfTitleLink", "");
                        item.replaceAllBlocks("nfMore", "");
                    }
                    list += item.strVal();
                    // Written between items and not after the last: three items get two spacers.
                    if (k + 1 < count) list += "\r" + spacer;
                }
                digest.replaceBlock("nfItem", list);
            }
        }
        // Runs after the items are in place, so it works on their texts as well as on the
        // template's.
        digest.emailToLinks();
        content_ = digest.strVal();
    });
}

// Gives an empty text for an unknown order or a mode other than "M" or "A". Manual mode picks
// items by their newsflash flag, automatic mode by their online flag; both still need one of the
// newsflash's categories.
std::string Newsflash::itemsQuery() const {
    const char* order = orderClause(itemOrder_);
    const bool manual = platform::com::iequals(itemMode_, "M");
    if (!order || (!manual && !platform::com::iequals(itemMode_, "A"))) return "";
    const bool design = viewMode_ == "D";
    // Taken once for both date bounds. An item shows from its online day up to the day before its
    // archive day, since the archive date must be later than today.
    const std::string today = vorpix::today();
    // The three tables take the same suffix, so design and live rows are never mixed.
    const std::string_view copy = design ? "DESIGN" : "LIVE";
    const std::string_view flag = manual ? "i.msgB_itemNewsflash" : "i.msgB_itemOnline";
    // The newsflash's categories are tested with exists instead of a join, so that a category
    // entered twice does not repeat its items. The design copy also leaves out items whose
    // category is marked deleted.
    return joinedText({"select i.msgB_itemImage, i.msgB_itemTitle, i.msgB_itemDesc, i.msgB_itemDate, i.msgB_itemLink, "
                       "i.msgB_itemLinkText from VORPIX_MSGB_ITEMS_",
                       copy, " i inner join VORPIX_MSGB_CATEGORIES_", copy,
                       " c on c.msgB_id = i.msgB_id where i.msgB_site = '", sqlQuote(site_), "' and i.msgB_lang = '",
                       sqlQuote(lang_), "' and ", flag, design ? " <> 0" : " = 1", " and i.msgB_archiveDate > '", today,
                       "' and i.msgB_onlineDate <= '", today, "'",
                       design ? " and i.msgB_deleted = 0 and c.msgB_deleted = 0" : "",
                       " and exists (select 1 from VORPIX_NEWSFLASH_CATEGORIES_", copy, " n where n.nf_Id = ",
                       tree::idText(nfId_), " and n.msgB_id = i.msgB_id) order by ", order});
}

// Reads all live definitions of a site and language at once, with the columns of the single read;
// the id column tells them apart.
std::string Newsflash::liveDefinitionsQuery(std::string_view site, std::string_view lang) {
    return joinedText({kDefinitionRead, "LIVE where site = '", sqlQuote(site), "' and lang = '", sqlQuote(lang), "'"});
}

// load passes the trimmed, lower-case site and language. A caller that wants the same text has to
// prepare them the same way.
std::string Newsflash::liveDefinitionQuery(std::string_view site, std::string_view lang, std::int16_t newsflashId) {
    return joinedText({kDefinitionRead, "LIVE where site = '", sqlQuote(site), "' and lang = '", sqlQuote(lang),
                       "' and id = ", std::to_string(newsflashId)});
}

// All three display members are overwritten each time, with 0 for a picture not in the library, so
// no size of the item before is left.
void Newsflash::getImageDim(std::string_view file) {
    guarded("Error in function getImageDim (newsflash) !", [&] {
        const auto size = modules::imageSize(conn_, site_, file, imageWidth_, imageHeight_);
        displayColWidth_ = size.colWidth;
        displayWidth_ = size.width;
        displayHeight_ = size.height;
    });
}

// Adds no error text of its own; a failure reaches the page under that of fillItems.
std::string Newsflash::getLabel(std::string_view lang, std::int16_t month) {
    return modules::monthLabel(context_, conn_, lang, month);
}

// An item length of 0 shows no description, a negative one the whole text, and a positive one cuts
// at the end of a word.
std::string Newsflash::transformDesc(std::string_view description) {
    return guarded("Error in function transformDesc (newsflash) !", [&]() -> std::string {
        std::string text(description);
        if (itemLength_ == 0) {
            text.clear();
        } else if (itemLength_ > 0) {
            // Searches from the length onwards, so no word is broken and the result may run past
            // it: length 7 in "The quick brown fox" finds the blank at 10 and gives "The
            // quick...". With no blank from there on, the text stays whole, without dots.
            long space = vb::InStr(itemLength_, text, " ");
            if (space > 0) text = vb::Trim(vb::Left(text, space)) + "...";
        }
        // The cut is made on the stored text before this call, so it cannot fall inside an encoded
        // character.
        return modules::descriptionHtml(text, vb::CBool(application_->Value("vorpix_msgBoard_html_allowed")),
                                        [this](std::string_view t) { return htmlEncode(t); });
    });
}

// Follows the same application setting as the description, so both treat HTML alike.
std::string Newsflash::transformLinkText(std::string_view text) {
    return guarded("Error in function transformLinkText (newsflash) !", [&]() -> std::string {
        return modules::linkTextHtml(text, vb::CBool(application_->Value("vorpix_msgBoard_html_allowed")),
                                     [this](std::string_view t) { return htmlEncode(t); });
    });
}

}  // namespace vorpix
