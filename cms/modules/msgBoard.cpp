// msgBoard.cpp - the message board's page assembly, its category parts and its item helpers.
#include "cms/modules/msgBoard.h"

#include "cms/core/HTMLTemplate.h"
#include "cms/core/Quoting.h"
#include "cms/core/VariantTable.h"
#include "cms/core/cManager.h"
#include "cms/modules/ModuleText.h"
#include "cms/pageserver/cServer.h"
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

msgBoard::msgBoard() : msgBoard(platform::asp::GetObjectContext()) {}

msgBoard::msgBoard(std::shared_ptr<platform::asp::ObjectContext> context) : ModuleFrame(std::move(context)) {}

// Stores the arguments in members that the helpers read, then fills the blocks in a fixed order:
// category data, trail, subcategories, items.
std::string msgBoard::load(std::string_view site, std::string_view lang, std::string_view mode,
                           std::string_view catRoot, std::string_view subCat, bool archive, std::int16_t pageTo,
                           std::string_view html) {
    return guarded("Error in function load (Message Board) !", [&]() -> std::string {
        // Site and language are lower-cased but not trimmed here. The mode is upper-cased because
        // design() compares it with a capital "D".
        site_ = vb::LCase(site);
        lang_ = vb::LCase(lang);
        mode_ = vb::UCase(mode);
        catRoot_ = std::string(catRoot);
        // Without a subcategory the root itself is shown. If both are empty the board stands at
        // its top level, where no category row is read.
        subCat_ = subCat.empty() ? catRoot_ : std::string(subCat);
        archive_ = archive;
        pageTo_ = pageTo;

        HTMLTemplate page(context_);
        page.setStrVal(std::string(html));
        // A block the page does not have yields an empty text, and its step below is then skipped.
        auto inner = [&](const char* name) { return page.blockExists(name) ? page.extractBlock(name) : std::string(); };
        const std::string trail = inner("vorpix_application_1");
        const std::string categories = inner("vorpix_application_2");
        const std::string items = inner("vorpix_application_3");

        // The category must be read before the rest, since it supplies the picture sizes, item
        // order and page size. If no row answers, the assembly ends here.
        if (!subCat_.empty() && !getCatData()) {
            page.replaceAllBlocks("vorpix_application_i", "");
            return page.strVal();
        }
        if (!trail.empty()) {
            const std::string crumbs = subCat_.empty() ? std::string() : vb::Trim(getBreadcrumb());
            if (!crumbs.empty()) {
                HTMLTemplate block(context_);
                block.setStrVal(trail);
                block.replaceTag("msgB_breadcrumb", crumbs);
                page.replaceBlock("vorpix_application_1", buildLinks(block.strVal()));
            } else {
                page.replaceBlock("vorpix_application_1", "");
            }
        }
        // Preset because fillCategories, which works out the real value, is not called when the
        // page has no subcategory block.
        noSubcategories_ = true;
        if (!categories.empty()) page.replaceBlock("vorpix_application_2", buildLinks(fillCategories(categories)));
        // At the top level there is no category to take items from, so the block is emptied.
        if (!items.empty())
            page.replaceBlock("vorpix_application_3", subCat_.empty() ? std::string() : buildLinks(fillItems(items)));
        return page.strVal();
    });
}

bool msgBoard::getCatData() {
    return guarded("Error in function getCatData (Message Board) !", [&]() -> bool {
        Recordset rs;
        // The design view accepts any nonzero online value on a row not marked deleted, while the
        // live view asks for exactly 1.
        rs.Open(std::string("select * from VORPIX_MSGB_CATEGORIES_") + (design() ? "DESIGN" : "LIVE") +
                    siteLangWhere(site_, lang_, "msgB_site", "msgB_lang") + " and msgB_catId = '" + sqlQuote(subCat_) +
                    (design() ? "' and msgB_deleted = 0 and msgB_online <> 0" : "' and msgB_online = 1"),
                conn_);
        // Leaves before any field is read, so the members keep the values of an earlier category.
        if (rs.Eof()) return false;
        auto num = [&](const char* c) { return vb::CInt(rs.Fields(c).Value()); };
        catNumber_ = num("msgB_id");
        itemOrder_ = num("msgB_itemOrder");
        imageAlignment_ = num("msgB_imageAlignment");
        imageWidth_ = num("msgB_imageWidth");
        imageHeight_ = num("msgB_imageHeight");
        archiveVisible_ = vb::CBool(rs.Fields("msgB_archiveVisible").Value());
        pageSize_ = num("msgB_pageSize");
        // A request for the archive is dropped when the category does not show one. This has to
        // happen before load fills the items.
        if (!archiveVisible_) archive_ = false;
        return true;
    });
}

std::string msgBoard::fillCategories(std::string_view blockText) {
    return guarded("Error in function fillCategories (Message Board) !", [&]() -> std::string {
        std::string result;
        // The rows are copied out so that the recordset is gone before the rendering starts.
        std::vector<std::pair<std::string, std::string>> rows;
        {
            Recordset rs;
            rs.Open(std::string("select * from VORPIX_MSGB_CATEGORIES_") + (design() ? "DESIGN" : "LIVE") +
                        siteLangWhere(site_, lang_, "msgB_site", "msgB_lang") + " and msgB_parent = '" +
                        sqlQuote(subCat_) +
                        (design() ? "' and msgB_deleted = 0 and msgB_online <> 0" : "' and msgB_online = 1") +
                        " order by msgB_catTitle",
                    conn_);
            for (; !rs.Eof(); rs.MoveNext())
                rows.emplace_back(vb::Trim(vb::TextOf(rs.Fields("msgB_catId").Value())),
                                  vb::Trim(vb::TextOf(rs.Fields("msgB_catTitle").Value())));
        }
        HTMLTemplate block(context_);
        block.setStrVal(std::string(blockText));
        if (!rows.empty() && block.blockExists("msgB_category")) {
            std::string spacer;
            // The spacer is taken out of the template before the list is put in, so its markup
            // appears just between categories.
            if (block.blockExists("msgB_spacer")) {
                spacer = block.extractBlock("msgB_spacer");
                block.replaceAllBlocks("msgB_spacer", "");
            }
            const std::string layout = block.extractBlock("msgB_category");
            std::string list;
            HTMLTemplate one(context_);
            for (const auto& [id, title] : rows) {
                // The spacer goes in front of every category but the first: A and B give A,
                // spacer, B, each preceded by a carriage return.
                if (!list.empty()) list += "\r" + spacer;
                one.setStrVal(layout);
                one.replaceTag("msgB_catId", id);
                one.replaceTag("msgB_catTitle", htmlEncode(title));
                list += "\r" + one.strVal();
            }
            block.replaceBlock("msgB_category", list);
            result = block.strVal();
        }
        // True when no row was found, and also when the template has no msgB_category block.
        noSubcategories_ = result.empty();
        return result;
    });
}

// Walks from the category shown up to the root by cutting three characters off the id at each
// step, putting each title in front of the trail. With root "001" and category "001002003" it
// reads "001002003", "001002" and "001".
std::string msgBoard::getBreadcrumb() {
    return guarded("Error in function getBreadcrumb (Message Board) !", [&]() -> std::string {
        // A category whose id does not begin with the root's, ignoring case, lies outside this
        // board's tree and gets no trail. An empty root matches every id.
        if (subCat_.empty() || !platform::com::iequals(vb::Left(subCat_, vb::Len(catRoot_)), catRoot_)) return "";
        std::string trail;
        int levels = 0;
        std::string s = subCat_;
        // The second test ends the loop when the root is empty, since an empty id would still
        // satisfy the first.
        while (vb::Len(s) >= vb::Len(catRoot_) && vb::Len(s) > 0) {
            Recordset rs;
            rs.Open(std::string("select msgB_catId, msgB_catTitle from VORPIX_MSGB_CATEGORIES_") +
                        (design() ? "DESIGN" : "LIVE") + siteLangWhere(site_, lang_, "msgB_site", "msgB_lang") +
                        " and msgB_catId = '" + sqlQuote(s) + "'",
                    conn_);
            if (!rs.Eof()) {
                // The id goes into a script string inside the link and needs jsEncode, while the
                // title is page text and needs htmlEncode.
                const std::string title = vb::Trim(vb::TextOf(rs.Fields("msgB_catTitle").Value()));
                // The category shown is encoded too: a title is text, never markup.
                if (platform::com::iequals(s, subCat_))
                    trail = htmlEncode(title) + " > " + trail;
                else
                    trail = "<a href=\"javascript:viewCat('" + jsEncode(vb::TextOf(rs.Fields("msgB_catId").Value())) +
                            "')\" class=\"msgB_breadcrumb\">" + htmlEncode(title) + "</a> > " + trail;
                // Counts the levels found. An ancestor without a row is left out of the trail and
                // the walk goes on.
                ++levels;
            }
            // An id of three characters or fewer has no parent, so the walk ends.
            s = vb::Len(s) < 4 ? std::string() : vb::Left(s, vb::Len(s) - 3);
        }
        // The "top" link counts as a level, so a first-level category still gets a trail of two
        // entries.
        if (catRoot_.empty()) {
            trail = "<a href=\"javascript:viewCat('')\" class=\"msgB_breadcrumb\">top</a> > " + trail;
            ++levels;
        }
        // A single level would merely repeat the category shown, and load then empties the trail
        // block.
        if (levels < 2) return "";
        trail = vb::Trim(trail);
        // Trimming leaves "A > B >", and cutting the last two characters gives "A > B".
        if (!trail.empty()) trail = vb::Left(trail, vb::Len(trail) - 2);
        return trail;
    });
}

Variant msgBoard::getCategoryList(std::string_view site, std::string_view lang, std::string_view mode) {
    return guarded("Error in function getCategoryList !", [&]() -> Variant {
        // Case is ignored but blanks are not: "design" selects the design list, " D" the live one.
        const bool designList = vb::UCase(vb::Left(mode, 1)) == "D";
        const std::string where = siteLangWhere(vb::LCase(vb::Trim(site)), vb::LCase(vb::Trim(lang)), "msgB_site",
                                                "msgB_lang") +
                                  " order by msgB_catId";
        Recordset rs;
        rs.Open(designList ? "select msgB_catId, msgB_catTitle, msgB_deleted from VORPIX_MSGB_CATEGORIES_DESIGN" + where
                           : "select msgB_catId, msgB_catTitle from VORPIX_MSGB_CATEGORIES_LIVE" + where,
                conn_);
        const std::size_t columns = designList ? 3 : 2;
        // One column more than the query returns; the loop leaves that last one unfilled.
        VariantTable list(columns + 1);
        for (; !rs.Eof(); rs.MoveNext()) {
            const std::size_t r = list.addRow();
            for (std::size_t c = 0; c < columns; ++c) list.at(c, r) = rs.Fields(c).Value();
        }
        if (list.rows() == 0) return Variant(std::string());
        return list.toVariant();
    });
}

// Works from the width and height that getCatData read for the category, and leaves the result in
// members that hold until the next call.
void msgBoard::getImageDim(std::string_view file) {
    guarded("Error in function getImageDim (Message Board) !", [&] {
        const auto size = modules::imageSize(conn_, site_, file, imageWidth_, imageHeight_);
        displayColWidth_ = size.colWidth;
        displayWidth_ = size.width;
        displayHeight_ = size.height;
    });
}

std::string msgBoard::getLabel(std::string_view lang, std::int16_t month) {
    return modules::monthLabel(context_, conn_, lang, month);
}

std::string msgBoard::transformDesc(std::string_view description) {
    return guarded("Error in function transformDesc (Message Board) !", [&]() -> std::string {
        // The setting is read at each call, so a change applies from the next item on. The encoder
        // is handed over as a callback because htmlEncode is reached through this object.
        return modules::descriptionHtml(description, vb::CBool(application_->Value("vorpix_msgBoard_html_allowed")),
                                        [this](std::string_view t) { return htmlEncode(t); });
    });
}

std::string msgBoard::transformLinkText(std::string_view text) {
    return guarded("Error in function transformLinkText (Message Board) !", [&]() -> std::string {
        return modules::linkTextHtml(text, vb::CBool(application_->Value("vorpix_msgBoard_html_allowed")),
                                     [this](std::string_view t) { return htmlEncode(t); });
    });
}

std::string msgBoard::buildLinks(std::string_view html) {
    return guarded("Error in function buildLinks (Message Board) !", [&]() -> std::string {
        const std::string fragment = vb::Trim(html);
        // A blank fragment answers at once, without creating and connecting a rewriter.
        if (fragment.empty()) return "";
        // The choice rests on an empty mode, not on design(): a mode such as "L" reads the live
        // tables yet has its links built by cManager, which also takes the language and mode.
        if (mode_.empty()) {
            cServer rewriter(context_);
            rewriter.connect(conn_);
            return rewriter.buildLinks(fragment, site_);
        }
        cManager rewriter(context_);
        rewriter.connect(conn_);
        return rewriter.buildLinks(fragment, site_, lang_, mode_);
    });
}

}  // namespace vorpix
