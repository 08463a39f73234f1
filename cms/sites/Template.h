// Template.h - the registry of content templates (vorpix_3_1.Template).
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

class Template : public RegistryBase {
public:
    Template();
    explicit Template(std::shared_ptr<platform::asp::ObjectContext> context);

    std::string typeName() const override { return "Template"; }
    // Members and properties by name (RegistryMembers.cpp).
    platform::com::Variant get(std::string_view name) override;
    void put(std::string_view name, const platform::com::Variant& value) override;
    platform::com::Variant call(std::string_view name, std::vector<platform::com::Variant>& args) override;

    // The trimmed file name / name of a page's content template; "" when none applies. Failures raise 40000 with
    // "Error in function getTemplateFile !" / "Error in function getTemplateName !".
    std::string getTemplateFile(std::string_view pageIdent, std::string_view mode = "L");
    std::string getTemplateName(std::string_view pageIdent, std::string_view mode = "L");
    // "0" free, "1" the name is taken in the website, "2" the file name is. Raises 40000.
    std::string checkTemplate(std::string_view site, std::string_view lang, std::string_view templateId,
                              std::string_view name, std::string_view file);
    // "0" deleted, "2" no such id, "3" used by a page of its website, "4" by a newsflash, "5" by a dynamic menu, "6"
    // another administrator's edit lock, "-10" nobody logged in or no edit right, "-1" rolled back. Needs no connect:
    // it works on a connection of its own.
    std::string delTemplate(std::int16_t templateId, std::int16_t advId = 0);
    // Loads the record (properties below); false, with a cleared record, without a row. Raises 40000.
    bool getTemplate(std::int16_t templateId);
    // -1 when the website has no item of that name. Raises 40000.
    std::int16_t getTemplateId(std::string_view name, std::string_view site, std::string_view lang);
    // listType 0 every template (page templates first), 1 page templates, 2 module templates; a table
    // of id, name, description, system flag and an empty column, "" without rows; another listType
    // raises 40000.
    platform::com::Variant getTemplateList(std::string_view site, std::string_view lang, std::int16_t listType);

    bool tplExists() const { return record_.exists; }
    const std::string& tplSite() const { return record_.site; }
    const std::string& tplLang() const { return record_.lang; }
    const std::string& tplName() const { return record_.name; }
    const std::string& tplDescription() const { return record_.description; }
    const std::string& tplFilename() const { return record_.filename; }
    std::string tplSystem() const { return std::to_string(record_.system); }
    const std::string& tplSource() const { return record_.source; }
};

}  // namespace vorpix
