// Newsflash.h - the newsflash module (vorpix_3_1.Newsflash): a digest of current message-board
// items for one website.
//
// load renders newsflash number `newsflashId` of a website from its definition, its module
// template and the items of its linked categories. The page assemblies put nfContent in place of
// their "vorpix_newsflash_" + N tag and nfHeader into the page head. The empty mode is the public
// view (live rows, vorpix_admin blocks removed); "D" the design rows and any other text the live
// rows in an administration view (vorpix_public blocks removed).
//
// load answers false with empty texts when the definition, its template row or its file is
// missing; any other failure raises 40000 "Error in function Load (newsflash) !" with the failing
// step's own text below it, and the texts keep what was set before.
//
// The administration keeps the definitions with addCategory, getNewsflashList and isNewsflash;
// publish purges the definitions marked deleted (with their category links in both copies) and
// replaces the website's live definitions by the design ones, in one transaction, for an
// administrator holding the edit right over the newsflashes.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "cms/modules/ModuleFrame.h"

namespace vorpix {

class Newsflash : public ModuleFrame {
public:
    Newsflash();
    explicit Newsflash(std::shared_ptr<platform::asp::ObjectContext> context);

    std::string typeName() const override { return "Newsflash"; }
    // Members and properties by name (ModuleMembers.cpp).
    platform::com::Variant get(std::string_view name) override;
    void put(std::string_view name, const platform::com::Variant& value) override;
    platform::com::Variant call(std::string_view name, std::vector<platform::com::Variant>& args) override;

    // Links category catId to definition nfId in the design copy, once.
    void addCategory(std::int16_t nfId, std::int16_t catId);
    // Columns nf_Id, id, title, modified, deleted and an empty sixth, by title (order not 0) or id;
    // the empty text for no row. mode "L" (or empty) the live copy, "D" the design copy.
    platform::com::Variant getNewsflashList(std::string_view site, std::string_view lang, std::int16_t order = 0,
                                            std::string_view mode = "L");
    // "1" another design definition of the website has number id, "2" the title; else "".
    std::string isNewsflash(std::string_view site, std::string_view lang, std::int16_t nfId, std::int16_t id,
                            std::string_view title);
    void publish(std::string_view site, std::string_view lang);

    bool load(std::string_view site, std::string_view lang, std::int16_t newsflashId, std::string_view mode = "");
    // load's read of a public view's definition (site and language trimmed and lower-cased), and
    // the read of all the website's live definitions that can answer it for every number.
    static std::string liveDefinitionQuery(std::string_view site, std::string_view lang, std::int16_t newsflashId);
    static std::string liveDefinitionsQuery(std::string_view site, std::string_view lang);

    const std::string& nfTemplate() const { return template_; }
    const std::string& nfHeader() const { return header_; }
    const std::string& nfContent() const { return content_; }
    void setNfTemplate(std::string text) { template_ = std::move(text); }
    void setNfHeader(std::string text) { header_ = std::move(text); }
    void setNfContent(std::string text) { content_ = std::move(text); }

private:
    // Fills the digest from `items`, the read of the definition's items (itemsQuery).
    void fillItems(const std::string& items);
    // The read of the items of the definition loaded; "" when its order or mode is not valid.
    std::string itemsQuery() const;
    void getImageDim(std::string_view file);
    std::string getLabel(std::string_view lang, std::int16_t month);
    std::string transformDesc(std::string_view description);
    std::string transformLinkText(std::string_view text);

    std::string template_, header_, content_;
    // the definition of the last load
    double nfId_ = 0;
    std::string site_, lang_, itemMode_, viewMode_;
    std::int16_t itemOrder_ = 0, itemLength_ = 0, numberOfItems_ = 0;
    std::int16_t imageAlignment_ = 0, imageWidth_ = 0, imageHeight_ = 0;
    // the picture of the current item
    std::int16_t displayColWidth_ = 0, displayWidth_ = 0, displayHeight_ = 0;
};

}  // namespace vorpix
