// Template.cpp - the content templates registry.
#include "cms/sites/Template.h"

#include "cms/core/Quoting.h"
#include "cms/sites/RegistryItems.h"
#include "cms/sites/RegistryWalk.h"
#include "cms/sites/SitesInternal.h"
#include "platform/com/ComError.h"
#include "platform/vb/Strings.h"

namespace vorpix {

using platform::com::guarded;
using platform::com::Variant;
namespace vb = platform::vb;

// Answers which content template applies to a page and serves the administration's check, delete,
// load and list calls, by passing kTemplateColumns or kTemplateKind to the shared registry
// routines. Reads use conn_, so the object must be connected before them, while deletion is given
// context_. getTemplate fills record_, which the tpl properties then read, so they describe the
// template loaded last.
Template::Template() : Template(platform::asp::GetObjectContext()) {}

Template::Template(std::shared_ptr<platform::asp::ObjectContext> context) : RegistryBase(std::move(context)) {}

// An empty answer is a normal result, not a failure; only something raised during the walk is
// turned into the error text given here.
std::string Template::getTemplateFile(std::string_view pageIdent, std::string_view mode) {
    return guarded("Error in function getTemplateFile !", [&] {
        return effectiveRegistryItem(conn_, kTemplateColumns, pageIdent, mode, RegistryAnswer::File);
    });
}

std::string Template::getTemplateName(std::string_view pageIdent, std::string_view mode) {
    return guarded("Error in function getTemplateName !", [&] {
        return effectiveRegistryItem(conn_, kTemplateColumns, pageIdent, mode, RegistryAnswer::Name);
    });
}

std::string Template::checkTemplate(std::string_view site, std::string_view lang, std::string_view templateId,
                                    std::string_view name, std::string_view file) {
    return guarded("Error in function checkTemplate !",
                   [&] { return checkRegistryItem(conn_, kTemplateKind, site, lang, templateId, name, file); });
}

// The error text goes in as an argument because this call is not wrapped in guarded.
std::string Template::delTemplate(std::int16_t templateId, std::int16_t advId) {
    return deleteRegistryItem(context_, kTemplateKind, templateId, advId, "Error in function delTemplate !");
}

bool Template::getTemplate(std::int16_t templateId) {
    // Emptied first, so that after a failed or fruitless load tplExists and the other properties
    // do not show the template loaded earlier.
    record_ = RegistryRecord{};
    return guarded("Error in function getTemplate !", [&] { return load(kTemplateKind, templateId); });
}

std::int16_t Template::getTemplateId(std::string_view name, std::string_view site, std::string_view lang) {
    return guarded("Error in function getTemplateId !",
                   [&] { return registryIdOf(conn_, kTemplateKind, name, site, lang); });
}

Variant Template::getTemplateList(std::string_view site, std::string_view lang, std::int16_t listType) {
    return guarded("Error in function getTemplateList !", [&] {
        // Indexed by listType, so the order of the entries is part of the interface: 1 adds " and
        // tpl_System = 0" and 2 adds " and tpl_System = 1".
        static constexpr const char* kSelection[] = {"", " and tpl_System = 0", " and tpl_System = 1"};
        // Must stay ahead of the lookup in kSelection, which has entries 0 to 2 only. Being inside
        // guarded, the error reaches the caller under this member's text.
        if (listType < 0 || listType > 2) platform::com::raise(platform::com::err::InvalidProcedureCall);
        using sites::Cell;
        // Only list 0 mixes both sorts of template, so only there does tpl_System lead the
        // ordering; rows with 0 come before those with 1, each group by name. The fragments from
        // kSelection start with a blank because they follow the closing quote of the language
        // directly.
        return sites::listOf(
            conn_,
            "select tpl_id, tpl_Name, tpl_Description, tpl_System from VORPIX_TEMPLATES where tpl_site = '" +
                sqlQuote(vb::Trim(site)) + "' and tpl_lang = '" + sqlQuote(vb::LCase(vb::Trim(lang))) + "'" +
                kSelection[listType] + (listType == 0 ? " order by tpl_System, tpl_Name" : " order by tpl_Name"),
            {{"tpl_id", Cell::Raw},
             {"tpl_Name", Cell::Raw},
             {"tpl_Description", Cell::Raw},
             {"tpl_System", Cell::Raw}});
    });
}

}  // namespace vorpix
