// Query.h - the query and utility objects of the site search, and the result set they give.
//
// A `Query` is given its catalog, the columns of its rows, a sort order and a query text
// (QueryLanguage.h); scopes added through `Util::AddScopeToQuery` narrow it to folders (DEEP: the
// folder and all below it; SHALLOW: the folder alone); with no scope the whole catalog is asked.
// `CreateRecordset` runs it and gives every matching entry as a row: "path" (the file's path in
// backslash form, as the search's markers are written), "filename", "size" (bytes), "write" (date
// and time), "rank" (0 to 1000, the best entry of a query near 1000), "characterization" (the
// first words of the text), "doctitle", "dockeywords", "docauthor", "docsubject",
// "doccomments", "doccompany", and every column defined on the query for a META name. Column names
// are read without regard to case.
//
// Both objects can be kept in a web session between requests (they are Dispatch objects); a result
// set keeps its position and answers its bookmarks later. An installation has one catalog, in the
// folder the query is made with; `Catalog` names it and must be a plain name: a remote catalog
// ("query://server/name") cannot be reached here and is refused when the query runs.
//
// Failures raise ComError 5 with a clear text (a catalog that is missing or unreadable, a query of
// the wrong form, an unknown column, a bookmark the set does not hold).
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/com/Dispatch.h"
#include "platform/com/Variant.h"

namespace Xapian {
class Database;
}

namespace platform::search {

class ResultSet : public com::Dispatch {
public:
    struct Row {
        unsigned docid = 0;
        std::int32_t rank = 0;
    };
    ResultSet(std::shared_ptr<Xapian::Database> db, std::vector<Row> rows, std::vector<std::string> columns,
              std::map<std::string, std::string> metaColumns);
    std::string typeName() const override { return "Recordset"; }

    bool Eof() const { return at_ >= rows_.size(); }
    bool Bof() const { return rows_.empty() || beforeFirst_; }
    void MoveNext();
    void MoveFirst();
    std::size_t RecordCount() const { return rows_.size(); }
    // The bookmark of the current row (its number from 1); setting one moves to that row.
    com::Variant Bookmark() const;
    void setBookmark(const com::Variant& mark);
    // The current row's column; raises at EOF or BOF and for a column not in the query's list.
    com::Variant Field(std::string_view column);

    com::Variant get(std::string_view name) override;
    void put(std::string_view name, const com::Variant& value) override;
    com::Variant call(std::string_view name, std::vector<com::Variant>& args) override;

private:
    const std::map<std::string, std::string>& fieldsOf(std::size_t row);

    std::shared_ptr<Xapian::Database> db_;
    std::vector<Row> rows_;
    std::vector<std::string> columns_;                // lower case
    std::map<std::string, std::string> metaColumns_;  // column (lower case) -> META name
    std::size_t at_ = 0;
    bool beforeFirst_ = false;
    std::size_t loadedRow_ = static_cast<std::size_t>(-1);
    std::map<std::string, std::string> loaded_;
};

class Query : public com::Dispatch {
public:
    explicit Query(std::string catalogFolder);
    std::string typeName() const override { return "Query"; }

    std::string Catalog;
    std::string Columns;   // comma list
    std::string SortBy;    // comma list; "[d]" after a column sorts it highest first
    std::string QueryText;
    std::int32_t LocaleID = 1033;
    std::int32_t CodePage = 65001;
    std::string Dialect = "2";
    bool AllowEnumeration = false;

    // "name (dbtype_wstr) = d1b5d3f0-c0b3-11cf-9a92-00a0c908dbf1 metaname": the column `name`
    // gives the META property `metaname` of each entry.
    void DefineColumn(std::string_view definition);
    std::shared_ptr<ResultSet> CreateRecordset(std::string_view type);

    struct Scope {
        std::string folder;
        bool deep = true;
    };
    void addScope(Scope scope) { scopes_.push_back(std::move(scope)); }
    const std::vector<Scope>& scopes() const { return scopes_; }

    com::Variant get(std::string_view name) override;
    void put(std::string_view name, const com::Variant& value) override;
    com::Variant call(std::string_view name, std::vector<com::Variant>& args) override;

private:
    std::string catalogFolder_;
    std::vector<Scope> scopes_;
    std::map<std::string, std::string> metaColumns_;
};

struct Util {
    // depth "DEEP" or "SHALLOW" (any case); anything else raises 5.
    static void AddScopeToQuery(Query& query, std::string_view folder, std::string_view depth);
    // The locale id of an ISO language code ("en" 1033); 1033 for one not known.
    static std::int32_t ISOToLocaleID(std::string_view iso);
};

}  // namespace platform::search
