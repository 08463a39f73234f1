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
// folder the query is made with; `Catalog` names it with a plain name. A catalog on another server,
// "query://server/name", is reached over Xapian's remote protocol at the host and port that the
// installation's settings give that server (`CatalogServers`); no other host is ever asked. Its
// server answers within time limits: a server that cannot be reached fails the query at once or
// within a few seconds, never holds it. A result set of a remote catalog connects again once when
// its connection was closed between requests.
//
// A query made with a root reads a catalog that keeps its paths below that root (Catalog.h): its
// scopes name folders below the root, its rows' paths are the root followed by the kept path. The
// root is this installation's folder, or the share through which another server's installation
// is seen ("\\srv1\wwwroot\"), so one catalog answers in the names of whoever asks.
//
// The query's words are stemmed in the language of its `LocaleID`; a free-text restriction drops
// that language's stop words where other words remain.
//
// Failures raise ComError 5 with a clear text (a catalog that is missing, unreadable or cannot be
// reached, a query of the wrong form, an unknown column, a bookmark the set does not hold).
#pragma once

#include <cstdint>
#include <functional>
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

// The catalog servers of an installation: a server's name (lower case) to the host and port of the
// catalog server that answers for it, from one setting of "name=host:port" entries separated by
// commas ("srv1=10.0.0.7:6431, srv2=[fd00::7]:6431"). Entries not of that form are left out.
struct CatalogServer {
    std::string host;
    int port = 0;
};
using CatalogServers = std::map<std::string, CatalogServer>;
CatalogServers readCatalogServers(std::string_view setting);

// Where a result set reads its rows' columns: the open catalog, how to open it again, the root.
struct CatalogSource {
    std::shared_ptr<Xapian::Database> db;
    std::function<std::shared_ptr<Xapian::Database>()> reopen;  // raises ComError when it cannot
    std::string root;
};

class ResultSet : public com::Dispatch {
public:
    struct Row {
        unsigned docid = 0;
        std::int32_t rank = 0;
    };
    ResultSet(CatalogSource source, std::vector<Row> rows, std::vector<std::string> columns,
              std::map<std::string, std::string> metaColumns);
    std::string typeName() const override { return "Recordset"; }

    bool Eof() const { return at_ >= rows_.size(); }
    bool Bof() const { return rows_.empty() || beforeFirst_; }
    void MoveNext();
    void MoveFirst();
    std::size_t RecordCount() const { return rows_.size(); }
    // The bookmark of the current row (its number from 1); setting one moves to that row, and
    // raises when the row's catalog no longer answers.
    com::Variant Bookmark() const;
    void setBookmark(const com::Variant& mark);
    // The current row's column; raises at EOF or BOF and for a column not in the query's list.
    com::Variant Field(std::string_view column);

    com::Variant get(std::string_view name) override;
    void put(std::string_view name, const com::Variant& value) override;
    com::Variant call(std::string_view name, std::vector<com::Variant>& args) override;

private:
    const std::map<std::string, std::string>& fieldsOf(std::size_t row);

    CatalogSource source_;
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
    explicit Query(std::string catalogFolder, std::string root = "", CatalogServers servers = {});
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
    std::string root_;
    CatalogServers servers_;
    std::vector<Scope> scopes_;
    std::map<std::string, std::string> metaColumns_;
};

struct Util {
    // depth "DEEP" or "SHALLOW" (any case); anything else raises 5.
    static void AddScopeToQuery(Query& query, std::string_view folder, std::string_view depth);
    // The locale id of an ISO language code ("en" 1033, "de" 1031); 1033 for one not known.
    static std::int32_t ISOToLocaleID(std::string_view iso);
};

}  // namespace platform::search
