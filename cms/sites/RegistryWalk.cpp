// RegistryWalk.cpp - walking up the page tree to the template, style sheet or base template.
#include "cms/sites/RegistryWalk.h"

#include <algorithm>
#include <optional>
#include <vector>

#include "cms/core/BatchReads.h"
#include "cms/core/PageIdentity.h"
#include "cms/core/Quoting.h"
#include "cms/core/TreePath.h"
#include "platform/ado/Recordset.h"
#include "platform/com/Variant.h"
#include "platform/vb/Conversions.h"
#include "platform/vb/Utf8.h"
#include "platform/vb/Strings.h"

namespace vorpix {

namespace vb = platform::vb;
using platform::ado::Recordset;

namespace {

std::string walkQuery(const char* pageColumn, const std::string& pages, const std::string& path) {
    std::string sql;
    sql.reserve(32 + std::char_traits<char>::length(pageColumn) + pages.size() + path.size());
    sql.append("select ").append(pageColumn).append(" from ").append(pages).append(" where nodeId = '");
    appendSqlQuoted(sql, path);
    return sql += '\'';
}

// The page's path and its ancestors' up to the website root, the page's first. A path of ASCII
// letters only has levels of three bytes.
std::vector<std::string> pathUp(std::string path) {
    std::vector<std::string> paths;
    if (platform::vb::utf8::isAscii(path)) {
        paths.reserve(path.size() / 3);
        for (std::size_t n = path.size(); n >= 5; n -= 3) paths.emplace_back(path, 0, n);
        return paths;
    }
    for (; tree::length(path) >= 5; path = tree::parentPath(path)) paths.push_back(path);
    return paths;
}

// sqlTextList of the paths (distinct: each is shorter than the one before).
void appendPathList(std::string& sql, const std::vector<std::string>& paths) {
    for (const auto& p : paths) {
        sql.append(&p == &paths.front() ? "('" : ", '");
        appendSqlQuoted(sql, p);
        sql.push_back('\'');
    }
    if (!paths.empty()) sql.push_back(')');
}

std::size_t listLength(const std::vector<std::string>& paths) {
    std::size_t n = 2;
    for (const auto& p : paths) n += p.size() + 4;
    return n;
}

// On the public road the rows of the page and its ancestors are read at once, for the walks of all
// three kinds (the page server sends the read ahead); of the live copy with what the breadcrumb
// shows of each level, which it takes from the same read.
std::string walksQuery(const std::string& pages, const std::vector<std::string>& paths) {
    std::string sql;
    sql.reserve(120 + pages.size() + listLength(paths));
    sql.append("select nodeId, template, stylesheet, baseTemplate");
    if (pages == "VORPIX_PAGES_LIVE") sql.append(", pageId, title, type, online, breadcrumb");
    sql.append(" from ").append(pages).append(" where nodeId in ");
    appendPathList(sql, paths);
    return sql;
}

// The registry rows the levels name, of one kind; of several, one part each, every row once: a
// row's own read answers it once, however many levels name it.
std::string filesQuery(const std::vector<const RegistryColumns*>& kinds, const std::string& pages,
                       const std::vector<std::string>& paths) {
    std::string sql;
    sql.reserve(120 + 150 * kinds.size() + pages.size() + listLength(paths));
    if (kinds.size() == 1) {
        const RegistryColumns& columns = *kinds.front();
        sql.append("select ").append(columns.idColumn).append(", ").append(columns.fileColumn).append(" from ");
        sql.append(columns.table).append(" where ").append(columns.idColumn).append(" in (select ");
        sql.append(columns.pageColumn).append(" from ").append(pages).append(" where nodeId in ");
        appendPathList(sql, paths);
        return sql += ')';
    }
    // The levels' rows read once; each kind's registry rows probed by their ids as an array: a scan
    // each, where joins of every kind cost PostgreSQL twice the plan nodes to start and run. The
    // first part's empty columns are typed as their tables' (a null row's), the later parts' take
    // those types. The read begins with "select", as every read kept for the request does.
    sql.append("select * from (with a as materialized (select ");
    for (std::size_t k = 0; k < kinds.size(); ++k) sql.append(k ? ", " : "").append(kinds[k]->pageColumn);
    sql.append(" from ").append(pages).append(" where nodeId in ");
    appendPathList(sql, paths);
    sql.append(")");
    for (std::size_t k = 0; k < kinds.size(); ++k) {
        sql.append(k ? " union all select " : " select ");
        for (std::size_t j = 0; j < kinds.size(); ++j) {
            sql.append(j ? ", " : "");
            if (j == k)
                sql.append(kinds[j]->idColumn).append(", ").append(kinds[j]->fileColumn);
            else if (k == 0)
                sql.append("(null::").append(kinds[j]->table).append(").").append(kinds[j]->idColumn).append(", (null::")
                    .append(kinds[j]->table).append(").").append(kinds[j]->fileColumn);
            else
                sql.append("null, null");
        }
        sql.append(" from ").append(kinds[k]->table).append(" where ").append(kinds[k]->idColumn);
        sql.append(" = any(array(select ").append(kinds[k]->pageColumn).append(" from a))");
    }
    return sql += ") r";
}

// The walk's id: the first level from the page up whose column is not 0; 0 when none is, or the
// walk ends there (no row, -1).
template <typename LevelValue>
std::int16_t walk(std::size_t levels, LevelValue&& value) {
    for (std::size_t level = 0; level < levels; ++level) {
        const std::optional<std::int16_t> id = value(level);
        if (!id || *id == -1) return 0;
        if (*id != 0) return *id;
    }
    return 0;
}

}  // namespace

std::string registryWalksQuery(const std::string& pages, std::string path) {
    return walksQuery(pages, pathUp(std::move(path)));
}

std::string effectiveRegistryItem(const platform::com::Variant& conn, const RegistryColumns& columns,
                                  std::string_view pageIdent, std::string_view mode, RegistryAnswer answer) {
    const std::string path = identity::nodeIdOf(conn, pageIdent);
    if (tree::length(path) < 5) return "";
    const std::string pages = identity::pagesTable(vb::UCase(mode));
    const std::vector<std::string> paths = pathUp(path);
    // A level's own read: its row's column, none without a row.
    auto ownRead = [&](std::size_t level) -> std::optional<std::int16_t> {
        Recordset rs;
        rs.Open(walkQuery(columns.pageColumn, pages, paths[level]), conn);
        if (rs.Eof()) return std::nullopt;
        return vb::CInt(rs.Fields(columns.pageColumn).Value());
    };
    std::int16_t id = 0;
    if (keepingConnection(conn)) {
        // The levels' rows from one read of them all (kept for the request), each found by its path
        // byte for byte; a level without a row there is read on its own (the engine may compare
        // texts otherwise).
        std::vector<std::optional<platform::com::Variant>> found(paths.size());
        {
            Recordset rs;
            rs.Open(walksQuery(pages, paths), conn);
            if (!rs.Eof())
                for (const platform::ado::Field node = rs.Fields("nodeId"), value = rs.Fields(columns.pageColumn);
                     !rs.Eof(); rs.MoveNext()) {
                    const platform::com::Variant& at = node.Value();
                    if (!at.isString()) continue;
                    for (std::size_t level = 0; level < paths.size(); ++level)
                        if (!found[level] && paths[level] == at.asString()) found[level] = value.Value();
                }
        }
        id = walk(paths.size(), [&](std::size_t level) -> std::optional<std::int16_t> {
            if (found[level]) return vb::CInt(*found[level]);
            return ownRead(level);
        });
    } else {
        id = walk(paths.size(), ownRead);
    }
    if (id == 0) return "";
    const char* column = answer == RegistryAnswer::File ? columns.fileColumn : columns.nameColumn;
    Recordset rs;
    rs.Open(registryItemQuery(columns, answer, id), conn);
    if (rs.Eof()) return "";
    return vb::Trim(vb::TextOf(rs.Fields(column).Value()));
}

std::string registryFilesQuery(const std::vector<const RegistryColumns*>& kinds, const std::string& pages,
                               std::string path) {
    return kinds.empty() ? std::string() : filesQuery(kinds, pages, pathUp(std::move(path)));
}

void keepRegistryFileReads(const platform::com::Variant& conn, const std::vector<const RegistryColumns*>& kinds,
                           const std::string& files, const std::string& pages, const std::string& path) {
    auto keeping = keepingConnection(conn);
    if (!keeping || kinds.empty()) return;
    const std::vector<std::string> paths = pathUp(path);
    // The ids the levels name, of every kind, from one walk of the levels' rows.
    std::vector<std::vector<std::string>> named(kinds.size());
    {
        Recordset rs;
        rs.Open(walksQuery(pages, paths), conn);
        if (!rs.Eof()) {
            std::vector<platform::ado::Field> values;
            for (const RegistryColumns* columns : kinds) values.push_back(rs.Fields(columns->pageColumn));
            for (; !rs.Eof(); rs.MoveNext())
                for (std::size_t k = 0; k < kinds.size(); ++k) {
                    const auto& id = values[k].Value();
                    if (!id.isNull() && vb::IsNumeric(id))
                        if (const std::int16_t n = vb::CInt(id); n != 0 && n != -1) named[k].push_back(std::to_string(n));
                }
        }
    }
    for (std::size_t k = 0; k < kinds.size(); ++k) {
        const RegistryColumns* columns = kinds[k];
        // Ids are whole numbers the engine compares exactly: one without a registry row has none.
        platform::ado::keepReadsOf(
            *keeping, files, columns->idColumn, {columns->fileColumn}, named[k],
            [&](const std::string& id) {
                return registryItemQuery(*columns, RegistryAnswer::File, static_cast<std::int16_t>(std::stoi(id)));
            },
            platform::ado::KeptRows::All, platform::ado::Absent::NoRows);
    }
}

std::string registryItemQuery(const RegistryColumns& columns, RegistryAnswer answer, std::int16_t id) {
    const char* column = answer == RegistryAnswer::File ? columns.fileColumn : columns.nameColumn;
    return joinedText({"select ", column, " from ", columns.table, " where ", columns.idColumn, " = ", std::to_string(id)});
}

}  // namespace vorpix
