// msgBoard.h - the message board module (vorpix_3_1.msgBoard): a tree of categories holding
// dated items, rendered into the board's own page.
//
// load fills the page's blocks vorpix_application_1 (the category trail), _2 (the subcategories)
// and _3 (the items of the category shown, one page at a time, with a page navigation) and
// answers the page. mode "D" reads the design tables, any other the live tables; the empty mode
// is the public view, whose links go through the public rewriter. Titles are HTML-encoded
// everywhere; item descriptions and link texts keep their markup only when the setting
// vorpix_msgBoard_html_allowed says so.
//
// publish copies one category (or its subtree) and, on request, its items from the design to the
// live tables: "" done, "1" an ancestor category is not published, "-10" nobody logged in, "-3"
// the administrator lacks the edit right over the board, "-99" failed and rolled back.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "cms/modules/ModuleFrame.h"

namespace vorpix {

class msgBoard : public ModuleFrame {
public:
    msgBoard();
    explicit msgBoard(std::shared_ptr<platform::asp::ObjectContext> context);

    std::string typeName() const override { return "msgBoard"; }
    // Members and properties by name (ModuleMembers.cpp).
    platform::com::Variant get(std::string_view name) override;
    void put(std::string_view name, const platform::com::Variant& value) override;
    platform::com::Variant call(std::string_view name, std::vector<platform::com::Variant>& args) override;

    // Columns msgB_catId, msgB_catTitle (and msgB_deleted for "D") and an empty last one; "" for
    // no category. Only the first character of mode counts.
    platform::com::Variant getCategoryList(std::string_view site, std::string_view lang, std::string_view mode);
    std::string load(std::string_view site, std::string_view lang, std::string_view mode, std::string_view catRoot,
                     std::string_view subCat, bool archive, std::int16_t pageTo, std::string_view html);
    std::string publish(std::string_view site, std::string_view lang, std::string_view catId, bool includeSubcat,
                        bool includeItems);

private:
    bool getCatData();
    std::string fillCategories(std::string_view block);
    std::string getBreadcrumb();
    std::string fillItems(std::string_view area);
    std::string pageNavigation(std::int16_t page, std::int16_t pages, std::string_view layout);
    void getImageDim(std::string_view file);
    std::string getLabel(std::string_view lang, std::int16_t month);
    std::string transformDesc(std::string_view description);
    std::string transformLinkText(std::string_view text);
    std::string buildLinks(std::string_view html);
    bool design() const { return mode_ == "D"; }

    std::string site_, lang_, mode_, catRoot_, subCat_;
    std::int16_t catNumber_ = 0;
    bool archive_ = false;
    std::int16_t pageTo_ = 1;
    std::int16_t itemOrder_ = 0, imageAlignment_ = 0, imageWidth_ = 0, imageHeight_ = 0, pageSize_ = 0;
    bool archiveVisible_ = false;
    bool noSubcategories_ = false;
    std::int16_t displayColWidth_ = 0, displayWidth_ = 0, displayHeight_ = 0;
};

}  // namespace vorpix
