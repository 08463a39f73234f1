// MetaData.cpp - meta tag definitions and inherited live metadata values.
#include "cms/pageserver/MetaData.h"

#include "cms/core/PageIdentity.h"
#include "cms/core/Quoting.h"
#include "cms/core/VariantTable.h"
#include "cms/pageserver/PageServerInternal.h"

namespace vorpix::pageserver {

namespace vb = platform::vb;
using platform::com::Variant;

Variant metaTagTable(const Variant& conn, std::string_view site) {
    // Four columns, of which the loop fills the first three; the id keeps the database's own value
    // while the name and description become trimmed text.
    VariantTable table(4);
    for (auto rs = read(conn, "select metaData_id, metaData_name, metaData_description from VORPIX_METADATA where "
                              "metaData_site = '" + sqlQuote(vb::LCase(vb::Trim(site))) + "' order by metaData_name");
         !rs.Eof(); rs.MoveNext()) {
        std::size_t row = table.addRow();
        table.at(0, row) = rs["metaData_id"].Value();
        table.at(1, row) = Variant(vb::LCase(trimmedOf(rs, "metaData_name")));
        table.at(2, row) = Variant(trimmedOf(rs, "metaData_description"));
    }
    if (table.rows() == 0) return Variant("");
    return table.toVariant();
}

// The outer join keeps a value whose definition is gone: its name is Null, which liveMetaValues
// reads as empty text.
std::string liveMetaQuery(double pageId) {
    return "select a.metaData_id, b.metaData_name, a.metaData_value, a.metaData_inherited from "
           "VORPIX_PAGES_METADATA_LIVE a left outer join VORPIX_METADATA b on a.metaData_id = b.metaData_id where "
           "a.metaData_pageId = " + idText(pageId);
}

std::vector<MetaValue> liveMetaValues(const Variant& conn, double pageId, std::string_view nodeId) {
    struct Row {
        double id;
        std::string name, value;
        bool inherited;
    };
    // The page's own rows are collected first, so that read is finished before the walk below
    // sends its queries on the same connection.
    std::vector<Row> rows;
    for (auto rs = read(conn, liveMetaQuery(pageId)); !rs.Eof(); rs.MoveNext())
        rows.push_back({vb::CDbl(rs["metaData_id"].Value()), textOf(rs, "metaData_name"), textOf(rs, "metaData_value"),
                        numberOf(rs, "metaData_inherited", 1) != 0});

    std::vector<MetaValue> out;
    for (auto& row : rows) {
        // An inherited row's own stored value is ignored, even when no ancestor supplies one. A
        // Null flag was read as 1 above and so counts as inherited.
        std::string value = row.inherited ? std::string() : row.value;
        if (row.inherited) {
            // Climbs from the parent, with one query per level for each inherited row, until the
            // path is shorter than five by tree::length.
            for (std::string up = tree::parentPath(nodeId); tree::length(up) >= 5; up = tree::parentPath(up)) {
                auto rs = read(conn, "select metaData_value, metaData_inherited from VORPIX_PAGES_METADATA_LIVE where "
                                     "metaData_pageId = " + idText(identity::getPageId(conn, up)) +
                                         " and metaData_id = " + idText(row.id));
                if (rs.Eof()) break;
                // An ancestor that inherits as well, or whose flag is Null, passes the search on
                // to its own parent.
                if (numberOf(rs, "metaData_inherited", 1) == 0) {
                    value = textOf(rs, "metaData_value");
                    // The nearest ancestor with its own value settles it even when that value is
                    // empty: the search does not go higher, and the test below then leaves the
                    // entry out.
                    break;
                }
            }
        }
        if (!value.empty()) out.push_back({row.name, value});
    }
    return out;
}

}  // namespace vorpix::pageserver
