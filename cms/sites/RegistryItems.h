// RegistryItems.h - the members that the design registry classes (Template, StyleSheet,
// BaseTemplate) and the applications registry (Application) share: the name and file check, the
// lookup by name, the loading of one item with its HTML-encoded source, and the deletion with its
// refusals.
//
// Each registry is described once by a RegistryKind; the classes answer with these functions and
// add their own error texts. File names are joined to a registry folder only as plain names
// (FolderFile.h), and site and language only when they are well-formed codes, so a stored row can
// never make a member read or delete anything else.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "cms/sites/RegistryWalk.h"
#include "platform/asp/ObjectContext.h"
#include "platform/com/Variant.h"

namespace vorpix {

namespace rights {
enum class AdminTask;
}

struct RegistryKind {
    RegistryColumns columns;  // page column, table, id, file (nullptr: no file), name
    const char* siteColumn;   // nullptr: the registry is not per website
    const char* langColumn;
    const char* descriptionColumn;
    const char* systemColumn;   // nullptr: no kinds of item
    const char* folderSetting;  // the Application value of the registry's folder
    const char* lockWord;       // the item word of lockItem
    const char* lockRefused;    // the code of a refused edit lock
    const char* auditNoun;      // "Content template " ...
    rights::AdminTask task;     // whose edit right a deletion needs
    bool moduleUsers;           // newsflash digests ("4") and dynamic menus ("5") use it too
};

extern const RegistryKind kTemplateKind;
extern const RegistryKind kStylesheetKind;
extern const RegistryKind kBaseTemplateKind;
extern const RegistryKind kApplicationKind;

// The loaded record of a registry class.
struct RegistryRecord {
    bool exists = false;
    std::string site, lang, name, description, filename;
    std::int16_t system = 0;
    std::string source;
};

// "0" free, "1" another item of the website has the name, "2" the name is free but another has
// the file name (the part after the last "\"). itemId "" counts as 0; a text that is no number
// raises 13. Raises what the queries raise.
std::string checkRegistryItem(const platform::com::Variant& conn, const RegistryKind& kind, std::string_view site,
                              std::string_view lang, std::string_view itemId, std::string_view name,
                              std::string_view file);

// The id of the first row of that name in the website; -1 when none.
std::int16_t registryIdOf(const platform::com::Variant& conn, const RegistryKind& kind, std::string_view name,
                          std::string_view site, std::string_view lang);

// One row with its file's lines, each HTML-encoded by `server` and ended with CR LF; a missing
// row answers a record that does not exist, a missing file an empty source.
RegistryRecord loadRegistryItem(const platform::com::Variant& conn, const RegistryKind& kind, std::int16_t id,
                                const platform::asp::ObjectContext& context);

// The deletion: "0" deleted (row, then its file once the unit has committed, then the audit entry
// when advId > 0); "-10" nobody logged in or no edit right; "2" no such row; "3" (and "4", "5"
// for content templates) in use in its website; kind.lockRefused for another administrator's
// lock; "-1" a failure, rolled back. Raises 40000 with `errorText` only when its connection or
// manager object cannot be created.
std::string deleteRegistryItem(const std::shared_ptr<platform::asp::ObjectContext>& context, const RegistryKind& kind,
                               std::int16_t id, std::int16_t advId, const std::string& errorText);

}  // namespace vorpix
