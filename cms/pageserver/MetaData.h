// MetaData.h - meta tag definitions and the published metadata values of a page: the one
// implementation behind the members of the public page server (cServer) and of the
// administration (cManager) that list definitions and render META lines.
//
// Both read on the caller's connection and write nothing; failures pass to the caller, whose
// member reports them with its own text.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/com/Variant.h"

namespace vorpix::pageserver {

// The definitions of a site (trimmed, lower-cased), by name: a table (column, row) of
// metaData_id, metaData_name trimmed and lower-cased, metaData_description trimmed, and an empty
// column; the empty text when the site has none.
platform::com::Variant metaTagTable(const platform::com::Variant& conn, std::string_view site);

// One value of a page's live metadata, its definition's name as stored.
struct MetaValue {
    std::string name;
    std::string value;
};

// The live values of a page, in the order the database returns its rows. A row marked inherited
// takes the value of the nearest ancestor (up to the website root) whose row holds its own
// value; an ancestor without a row ends the walk with no value. Empty values are left out.
std::vector<MetaValue> liveMetaValues(const platform::com::Variant& conn, double pageId, std::string_view nodeId);
// Its read of the page's own rows.
std::string liveMetaQuery(double pageId);

}  // namespace vorpix::pageserver
