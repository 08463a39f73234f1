// cManager_design.cpp - which content template, style sheet and base template apply to a page,
// asked of the registry classes, and whether a registry or application row exists.
#include "cms/core/cManager.h"

#include "cms/core/TreePath.h"
#include "cms/sites/BaseTemplate.h"
#include "cms/sites/StyleSheet.h"
#include "cms/sites/Template.h"
#include "platform/ado/Recordset.h"
#include "platform/com/ComError.h"
#include "platform/vb/Conversions.h"
#include "platform/vb/Strings.h"

namespace vorpix {

namespace vb = platform::vb;
using platform::com::guarded;

// The six getters below all run through here: the page ident becomes a number, a Registry is set
// up on this manager's context and connection, and ask puts the actual question to it. Each getter
// supplies only the registry class and a lambda naming the method, so a change to ident or mode
// handling made here reaches all of them.
template <typename Registry, typename Ask>
std::string cManager::askRegistry(std::string_view pageIdent, std::string_view mode, Ask ask) {
    std::string ident = tree::normalizeIdent(pageIdent);
    // A numeric ident is converted directly, without a lookup, so "123" goes on as 123 whether or
    // not such a page exists. Anything else is taken as a tree path and resolved by getPageId.
    double pageId = tree::isNumericIdent(ident) ? vb::CDbl(platform::com::Variant(ident)) : getPageId(ident);
    // Zero or less means no page; the answer is then an empty string and no registry is created.
    if (pageId <= 0) return "";
    Registry registry(context_);
    registry.connect(conn_);
    // The mode counts as a whole, in either case: "d" gives "D", but "design" gives "L", as does
    // an empty mode. The registry therefore receives one of two values.
    return ask(registry, tree::idText(pageId), vb::UCase(mode) == "D" ? "D" : "L");
}

std::string cManager::getTemplateFile(std::string_view pageIdent, std::string_view mode) {
    return guarded("Error in function getTemplateFile !", [&] {
        return askRegistry<Template>(pageIdent, mode, [](Template& r, const std::string& id, const char* m) {
            return r.getTemplateFile(id, m);
        });
    });
}

std::string cManager::getTemplateName(std::string_view pageIdent, std::string_view mode) {
    return guarded("Error in function getTemplateName !", [&] {
        return askRegistry<Template>(pageIdent, mode, [](Template& r, const std::string& id, const char* m) {
            return r.getTemplateName(id, m);
        });
    });
}

std::string cManager::getStylesheetFile(std::string_view pageIdent, std::string_view mode) {
    return guarded("Error in function getStylesheetFile !", [&] {
        return askRegistry<StyleSheet>(pageIdent, mode, [](StyleSheet& r, const std::string& id, const char* m) {
            return r.getStylesheetFile(id, m);
        });
    });
}

std::string cManager::getStylesheetName(std::string_view pageIdent, std::string_view mode) {
    return guarded("Error in function getStylesheetName !", [&] {
        return askRegistry<StyleSheet>(pageIdent, mode, [](StyleSheet& r, const std::string& id, const char* m) {
            return r.getStylesheetName(id, m);
        });
    });
}

std::string cManager::getBaseTemplateFile(std::string_view pageIdent, std::string_view mode) {
    return guarded("Error in function getBaseTemplateFile !", [&] {
        return askRegistry<BaseTemplate>(pageIdent, mode, [](BaseTemplate& r, const std::string& id, const char* m) {
            return r.getBaseTemplateFile(id, m);
        });
    });
}

std::string cManager::getBaseTemplateName(std::string_view pageIdent, std::string_view mode) {
    return guarded("Error in function getBaseTemplateName !", [&] {
        return askRegistry<BaseTemplate>(pageIdent, mode, [](BaseTemplate& r, const std::string& id, const char* m) {
            return r.getBaseTemplateName(id, m);
        });
    });
}

namespace {

// Selects the key column by its own value, so one row is enough to answer and no field is read.
// Table and column go into the SQL as they are and must stay fixed names, as in the four callers;
// the id is a 16-bit integer, so its text is only digits and perhaps a minus sign.
bool rowExists(const platform::com::Variant& conn, const char* table, const char* column, std::int16_t id) {
    platform::ado::Recordset rs;
    rs.Open(std::string("select ") + column + " from " + table + " where " + column + " = " + std::to_string(id), conn);
    return !rs.Eof();
}

}  // namespace

bool cManager::isApplication(std::int16_t appId) {
    return guarded("Error in function isApplication !",
                   [&] { return rowExists(conn_, "VORPIX_APPLICATIONS", "app_id", appId); });
}

bool cManager::isBaseTemplate(std::int16_t baseTemplateId) {
    return guarded("Error in function isBaseTemplate !",
                   [&] { return rowExists(conn_, "VORPIX_BASETEMPLATES", "btpl_id", baseTemplateId); });
}

bool cManager::isStylesheet(std::int16_t stylesheetId) {
    return guarded("Error in function isStylesheet !",
                   [&] { return rowExists(conn_, "VORPIX_STYLESHEETS", "ss_id", stylesheetId); });
}

bool cManager::isTemplate(std::int16_t templateId) {
    return guarded("Error in function isTemplate !",
                   [&] { return rowExists(conn_, "VORPIX_TEMPLATES", "tpl_id", templateId); });
}

}  // namespace vorpix
