// RegistryWalk.h - the inheritance walk of a page's content template, style sheet and base
// template: one walk over three column sets.
//
// From the page, up its tree path: the page row's column holds 0 (inherit: go on with the parent),
// -1 (none) or the id of a registry row. No page row on the way, -1, or 0 all the way up to the
// website root answer the empty text; so does an id without a registry row. The registry classes
// (Template, StyleSheet, BaseTemplate) answer with it; the manager's design file lookups ask them.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/com/Variant.h"

namespace vorpix {

struct RegistryColumns {
    const char* pageColumn;  // column of the page tables: template, stylesheet, baseTemplate
    const char* table;       // the registry table
    const char* idColumn;
    const char* fileColumn;
    const char* nameColumn;
};

inline constexpr RegistryColumns kTemplateColumns{"template", "VORPIX_TEMPLATES", "tpl_id", "tpl_filename", "tpl_name"};
inline constexpr RegistryColumns kStylesheetColumns{"stylesheet", "VORPIX_STYLESHEETS", "ss_id", "ss_filename",
                                                    "ss_name"};
inline constexpr RegistryColumns kBaseTemplateColumns{"baseTemplate", "VORPIX_BASETEMPLATES", "btpl_id",
                                                      "btpl_filename", "btpl_name"};

enum class RegistryAnswer { File, Name };

// The trimmed file name or name of the registry row that applies to the page. pageIdent: a page id
// (turned into its tree path through the design copy) or a tree path; mode "D" (upper-cased, not
// trimmed) walks the design copy, anything else the live copy. Raises what the queries raise; the
// registry members add their own error text.
std::string effectiveRegistryItem(const platform::com::Variant& conn, const RegistryColumns& columns,
                                  std::string_view pageIdent, std::string_view mode, RegistryAnswer answer);
// The read that answers the walks of all three kinds from a tree path up (pages: the page table);
// of the live copy it also answers the breadcrumb's levels (their pageId, title, type, online and
// breadcrumb).
std::string registryWalksQuery(const std::string& pages, std::string path);
// The walk's last read: the file name or name of registry row `id`.
std::string registryItemQuery(const RegistryColumns& columns, RegistryAnswer answer, std::int16_t id);

// Where reads go ahead: the file names of every registry row the walks of `kinds` from `path` up
// name, in one read written without the walks' answer; and, once the walks' rows are kept, each
// file name's own read (registryItemQuery) taken from it, `files` being the first's text of the
// same kinds, pages and path. Outside a read snapshot the second does nothing.
std::string registryFilesQuery(const std::vector<const RegistryColumns*>& kinds, const std::string& pages,
                               std::string path);
void keepRegistryFileReads(const platform::com::Variant& conn, const std::vector<const RegistryColumns*>& kinds,
                           const std::string& files, const std::string& pages, const std::string& path);

}  // namespace vorpix
