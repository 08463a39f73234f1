// RegistryWalk.cpp - walking up the page tree to the template, style sheet or base template.
#include "cms/sites/RegistryWalk.h"

#include "cms/core/BatchReads.h"
#include "cms/core/PageIdentity.h"
#include "cms/core/Quoting.h"
#include "cms/core/TreePath.h"
#include "platform/ado/Recordset.h"
#include "platform/vb/Conversions.h"
#include "platform/vb/Strings.h"

namespace vorpix {

namespace vb = platform::vb;
using platform::ado::Recordset;

namespace {

std::string walkQuery(const char* pageColumn, const std::string& pages, const std::string& path) {
    return std::string("select ") + pageColumn + " from " + pages + " where nodeId = '" + sqlQuote(path) + "'";
}

// On the public road the walks of all three kinds over the page and its ancestors are read at once
// (the first walk reads them; each walk keeps the answers of its own kind).
std::vector<std::string> pathUp(std::string path) {
    std::vector<std::string> paths;
    for (; tree::length(path) >= 5; path = tree::parentPath(path)) paths.push_back(path);
    return paths;
}

void keepWalkReads(const platform::com::Variant& conn, const RegistryColumns& kind, const std::string& pages,
                   const std::string& path) {
    auto keeping = keepingConnection(conn);
    if (!keeping) return;
    platform::ado::keepReadsOf(*keeping, registryWalksQuery(pages, path), "nodeId", {kind.pageColumn}, pathUp(path),
                               [&](const std::string& p) { return walkQuery(kind.pageColumn, pages, p); });
}

}  // namespace

std::string registryWalksQuery(const std::string& pages, std::string path) {
    return "select nodeId, template, stylesheet, baseTemplate from " + pages + " where nodeId in " +
           sqlTextList(pathUp(std::move(path)));
}

std::string effectiveRegistryItem(const platform::com::Variant& conn, const RegistryColumns& columns,
                                  std::string_view pageIdent, std::string_view mode, RegistryAnswer answer) {
    std::string path = identity::nodeIdOf(conn, pageIdent);
    if (tree::length(path) < 5) return "";
    const std::string pages = identity::pagesTable(vb::UCase(mode));
    keepWalkReads(conn, columns, pages, path);
    std::int16_t id = 0;
    while (tree::length(path) >= 5) {
        Recordset rs;
        rs.Open(walkQuery(columns.pageColumn, pages, path), conn);
        if (rs.Eof()) return "";
        id = vb::CInt(rs.Fields(columns.pageColumn).Value());
        if (id == -1) return "";
        if (id != 0) break;
        path = tree::parentPath(path);
    }
    if (id == 0) return "";
    const char* column = answer == RegistryAnswer::File ? columns.fileColumn : columns.nameColumn;
    Recordset rs;
    rs.Open(registryItemQuery(columns, answer, id), conn);
    if (rs.Eof()) return "";
    return vb::Trim(vb::TextOf(rs.Fields(column).Value()));
}

std::string registryFilesQuery(const RegistryColumns& columns, const std::string& pages, std::string path) {
    return std::string("select ") + columns.idColumn + ", " + columns.fileColumn + " from " + columns.table + " where " +
           columns.idColumn + " in (select " + columns.pageColumn + " from " + pages + " where nodeId in " +
           sqlTextList(pathUp(std::move(path))) + ")";
}

void keepRegistryFileReads(const platform::com::Variant& conn, const RegistryColumns& columns, const std::string& pages,
                           const std::string& path) {
    auto keeping = keepingConnection(conn);
    if (!keeping) return;
    std::vector<std::string> ids;
    Recordset rs;
    rs.Open(registryWalksQuery(pages, path), conn);
    for (; !rs.Eof(); rs.MoveNext()) {
        const auto& id = rs.Fields(columns.pageColumn).Value();
        if (!id.isNull() && vb::IsNumeric(id))
            if (const std::int16_t n = vb::CInt(id); n != 0 && n != -1) ids.push_back(std::to_string(n));
    }
    // Ids are whole numbers the engine compares exactly: one without a registry row has none.
    platform::ado::keepReadsOf(
        *keeping, registryFilesQuery(columns, pages, path), columns.idColumn, {columns.fileColumn}, ids,
        [&](const std::string& id) {
            return registryItemQuery(columns, RegistryAnswer::File, static_cast<std::int16_t>(std::stoi(id)));
        },
        platform::ado::KeptRows::All, platform::ado::Absent::NoRows);
}

std::string registryItemQuery(const RegistryColumns& columns, RegistryAnswer answer, std::int16_t id) {
    const char* column = answer == RegistryAnswer::File ? columns.fileColumn : columns.nameColumn;
    return std::string("select ") + column + " from " + columns.table + " where " + columns.idColumn + " = " +
           std::to_string(id);
}

}  // namespace vorpix
