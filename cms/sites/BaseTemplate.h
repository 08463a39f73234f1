// BaseTemplate.h - the registry of base templates (vorpix_3_1.BaseTemplate).
//
// The page server, the manager and the template engine create it in process, connect it to their
// connection and ask for the file or the name that applies to a page, found by walking up the page
// tree (RegistryWalk.h). It also checks names before the administration pages save an item,
// deletes items no page uses, loads one with its source and lists a website's items
// (RegistryItems.h).
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "cms/sites/RegistryBase.h"

namespace vorpix {

class BaseTemplate : public RegistryBase {
public:
    BaseTemplate();
    explicit BaseTemplate(std::shared_ptr<platform::asp::ObjectContext> context);

    std::string typeName() const override { return "BaseTemplate"; }
    // Members and properties by name (RegistryMembers.cpp).
    platform::com::Variant get(std::string_view name) override;
    void put(std::string_view name, const platform::com::Variant& value) override;
    platform::com::Variant call(std::string_view name, std::vector<platform::com::Variant>& args) override;

    // The trimmed file name / name of a page's base template; "" when none applies. Failures raise 40000 with
    // "Error in function getBaseTemplateFile !" / "Error in function getBaseTemplateName !".
    std::string getBaseTemplateFile(std::string_view pageIdent, std::string_view mode = "L");
    std::string getBaseTemplateName(std::string_view pageIdent, std::string_view mode = "L");
    // "0" free, "1" the name is taken in the website, "2" the file name is. Raises 40000.
    std::string checkBaseTemplate(std::string_view site, std::string_view lang, std::string_view baseTemplateId,
                                  std::string_view name, std::string_view file);
    // "0" deleted, "2" no such id, "3" used by a page of its website, "4" another administrator's edit lock, "-10"
    // nobody logged in or no edit right, "-1" rolled back. Needs no connect: it works on a connection of its own.
    std::string delBaseTemplate(std::int16_t baseTemplateId, std::int16_t advId = 0);
    // Loads the record (properties below); false, with a cleared record, without a row. Raises 40000.
    bool getBaseTemplate(std::int16_t baseTemplateId);
    // -1 when the website has no item of that name. Raises 40000.
    std::int16_t getBaseTemplateId(std::string_view name, std::string_view site, std::string_view lang);
    // A table of id, name, description and an empty column, by name; "" without rows.
    platform::com::Variant getBaseTemplateList(std::string_view site, std::string_view lang);

    bool btplExists() const { return record_.exists; }
    const std::string& btplSite() const { return record_.site; }
    const std::string& btplLang() const { return record_.lang; }
    const std::string& btplName() const { return record_.name; }
    const std::string& btplDescription() const { return record_.description; }
    const std::string& btplFilename() const { return record_.filename; }
    const std::string& btplSource() const { return record_.source; }
};

}  // namespace vorpix
