// Query.cpp - running a query text over the catalog; rows, sorting and bookmarks.
#include "platform/search/Query.h"

#include <xapian.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <mutex>
#include <stdexcept>

#include "platform/com/ComError.h"
#include "platform/search/CatalogTerms.h"
#include "platform/search/QueryLanguage.h"
#include "platform/vb/Conversions.h"
#include "platform/win32/UserLocale.h"

namespace platform::search {
namespace {

// Being noreturn, it can end a function that must return a value, as in the catch blocks of
// openCatalog.
[[noreturn]] void fail(const std::string& text) { throw com::ComError(com::err::InvalidProcedureCall, text); }

// Lowers UTF-8 text beyond ASCII too, so "Ä" becomes "ä"; names and sort values are compared in
// this form.
std::string unicodeLower(std::string_view s) { return Xapian::Unicode::tolower(std::string(s)); }

std::string trim(std::string_view s) {
    const auto b = s.find_first_not_of(" \t\r\n");
    if (b == std::string_view::npos) return {};
    return std::string(s.substr(b, s.find_last_not_of(" \t\r\n") - b + 1));
}

// Gives the items trimmed and in lower case and drops empty ones: "Path,, Size" gives "path" and
// "size". The loop runs while at <= size so that the item after the last comma is taken; an empty
// text makes one pass and gives an empty list.
std::vector<std::string> commaList(std::string_view s) {
    std::vector<std::string> out;
    std::size_t at = 0;
    while (at <= s.size()) {
        std::size_t end = s.find(',', at);
        if (end == std::string_view::npos) end = s.size();
        std::string item = unicodeLower(trim(s.substr(at, end - at)));
        if (!item.empty()) out.push_back(std::move(item));
        at = end + 1;
    }
    return out;
}

// Letters, digits, "_", "-" and "." only, and no "..": a name that passes holds no slash, colon or
// blank.
bool plainName(std::string_view s) {
    if (s.empty()) return false;
    for (unsigned char c : s)
        if (!(std::isalnum(c) || c == '_' || c == '-' || c == '.')) return false;
    return s.find("..") == std::string_view::npos;
}

const char* const kFixedColumns[] = {"doctitle",    "dockeywords", "docauthor", "docsubject", "doccomments",
                                     "doccompany",  "filename",    "path",      "size",       "write",
                                     "rank",        "characterization"};

// The string_view makes this a comparison of contents, not of pointers. It is exact, so the name
// must already be in lower case.
bool isFixed(std::string_view c) {
    return std::any_of(std::begin(kFixedColumns), std::end(kFixedColumns), [&](const char* f) { return c == f; });
}

// Days since 30 December 1899, the date serial the rest of the system counts in.
com::DateValue dateOf(const std::string& unixSeconds) {
    double s = 0;
    try {
        // 25569 is the serial of 1 January 1970, and a day has 86400 seconds: "129600" gives 1.5 +
        // 25569 = 25570.5. Both errors stod throws, for no number and for one out of range, are
        // logic_errors; they count as 0 seconds and give 25569.
        s = std::stod(unixSeconds);
    } catch (const std::logic_error&) {
        s = 0;  // no number (invalid, or out of range): the start of the count
    }
    return com::DateValue{s / 86400.0 + 25569.0};
}

// A remote catalog's server: the connection is made within kConnectTime, and each answer comes
// within kAnswerTime, or the query fails.
constexpr unsigned kConnectTime = 1500;  // milliseconds
constexpr unsigned kAnswerTime = 10000;

// Looser than plainName in letting ":" through, which IPv6 addresses such as "::1" need, but a
// leading "-" is refused.
bool plainHost(std::string_view s) {
    if (s.empty() || s[0] == '-') return false;
    for (unsigned char c : s)
        if (!(std::isalnum(c) || c == '.' || c == '-' || c == ':' || c == '_')) return false;
    return true;
}

// A column of one entry: the fields it was cataloged with and the rank of the query.
com::Variant columnValue(const terms::Fields& fields, const std::string& c, std::int32_t rank,
                         const std::map<std::string, std::string>& metaColumns, const std::string& root) {
    // The rank belongs to the query, not to the entry, so it is passed in rather than looked up in
    // the fields.
    if (c == "rank") return com::Variant(rank);
    // A field the entry lacks reads as "", so a missing value gives an empty column and not an
    // error.
    auto value = [&](const std::string& key) {
        auto it = fields.find(key);
        return it == fields.end() ? std::string() : it->second;
    };
    if (c == "path") {
        // With the root "C:\Web", the kept path "docs/a.htm" becomes "C:\Web\docs\a.htm". A path
        // that starts with "/" gets no root in front, but its slashes are turned as well.
        std::string p = value("path");
        // A path kept below the root is shown below the root the query was given.
        if (!root.empty() && !p.empty() && p[0] != '/') {
            std::string r = root;
            if (r.back() != '/' && r.back() != '\\') r += '\\';
            p = r + p;
        }
        std::replace(p.begin(), p.end(), '/', '\\');
        return com::Variant(p);
    }
    if (c == "size") {
        // A number, so that sizes sort by value and not as text; a missing or unreadable size is
        // 0.
        try {
            return com::Variant(std::stod(value("size")));
        } catch (...) {
            return com::Variant(0.0);
        }
    }
    if (c == "write") return com::Variant(dateOf(value("write")));
    // Looked up after path, size, write and rank, so a defined column cannot replace those four,
    // but it does replace another fixed column of the same name, such as doctitle.
    auto meta = metaColumns.find(c);
    if (meta != metaColumns.end()) return com::Variant(value("meta:" + meta->second));
    return com::Variant(value(c));
}

// Connections to catalog servers, kept open between queries: opening one makes the server start a
// process and open the catalog, which costs far more than a query. A connection is lent to one
// query (or result set) at a time and comes back when that is done; lent again, it first moves to
// the catalog's latest revision, which also shows whether the server still holds it (an idle
// connection is closed by the server after a while): a dead one is dropped for a new one.
class RemoteConnections {
public:
    // Takes an idle connection if there is one and opens a new one otherwise. The mutex is held
    // only while idle_ is touched, never during network calls, so a slow server does not hold up
    // queries to others. An error from opening goes on to the caller.
    std::shared_ptr<Xapian::Database> take(const std::string& host, int port) {
        // plainHost lets no blank into a host from the settings, so the blank keeps host and port
        // apart in the key.
        const std::string key = host + " " + std::to_string(port);
        std::unique_ptr<Xapian::Database> db;
        {
            std::lock_guard<std::mutex> lock(mutex_);
            auto& idle = idle_[key];
            if (!idle.empty()) {
                // The connection given back last is taken first, as the one least likely to have
                // been closed for idleness.
                db = std::move(idle.back());
                idle.pop_back();
            }
        }
        if (db) {
            try {
                db->reopen();
                return lend(std::move(db), key);
            } catch (const Xapian::Error&) {
                // The server went away since (or hangs): the others it held are no better.
                std::lock_guard<std::mutex> lock(mutex_);
                idle_[key].clear();
            }
        }
        return lend(std::make_unique<Xapian::Database>(
                        Xapian::Remote::open(host, static_cast<unsigned>(port), kAnswerTime, kConnectTime)),
                    key);
    }

private:
    // Limits the idle connections kept for a server, not those lent out: with 20 lent, all 20
    // work, and the last four to come back are closed.
    static constexpr std::size_t kKeptPerServer = 16;

    // The shared_ptr's deleter gives the connection back instead of destroying it, so it returns
    // when the last copy of the pointer goes. The deleter keeps this object's address, so the pool
    // must outlive every pointer it lends.
    std::shared_ptr<Xapian::Database> lend(std::unique_ptr<Xapian::Database> db, const std::string& key) {
        Xapian::Database* raw = db.release();
        return std::shared_ptr<Xapian::Database>(raw, [this, key](Xapian::Database* back) {
            // Declared before the lock, so it is destroyed after it: a surplus connection is
            // closed once the mutex is free.
            std::unique_ptr<Xapian::Database> owned(back);
            std::lock_guard<std::mutex> lock(mutex_);
            auto& idle = idle_[key];
            if (idle.size() < kKeptPerServer) idle.push_back(std::move(owned));
        });
    }

    // Guards idle_.
    std::mutex mutex_;
    // Idle connections by host and port; one that is lent out is not in here.
    std::map<std::string, std::vector<std::unique_ptr<Xapian::Database>>> idle_;
};

// One for the process, never destroyed: a result set kept in a session may give its connection
// back while the process ends.
RemoteConnections& remoteConnections() {
    static auto* connections = new RemoteConnections;
    return *connections;
}

// The catalog a query names: this installation's own, in `folder`, or one on a catalog server.
std::shared_ptr<Xapian::Database> openCatalog(const std::string& folder, const CatalogServers& servers,
                                              const std::string& catalog) {
    constexpr std::string_view kRemote = "query://";
    // rfind from position 0 can match only at the start, so this tests for the prefix.
    if (catalog.rfind(kRemote, 0) == 0) {
        const std::string rest = catalog.substr(kRemote.size());
        const std::size_t slash = rest.find('/');
        const std::string server = rest.substr(0, slash);
        const std::string name = slash == std::string::npos ? std::string() : rest.substr(slash + 1);
        if (!plainName(server) || !plainName(name)) fail("Bad catalog name " + catalog);
        // The host comes from the installation's settings only, never from the catalog's name.
        const auto known = servers.find(server);
        if (known == servers.end()) fail("The catalog server " + server + " is not among the installation's catalog servers");
        try {
            return remoteConnections().take(known->second.host, known->second.port);
        } catch (const Xapian::Error& e) {
            fail("The search catalog " + catalog + " cannot be reached: " + e.get_msg());
        }
    }
    // The local name too is only checked and used in messages; the folder decides what is opened.
    if (!plainName(catalog)) fail("Bad catalog name " + catalog);
    try {
        return std::make_shared<Xapian::Database>(folder);
    } catch (const Xapian::Error& e) {
        fail("The search catalog " + catalog + " cannot be opened: " + e.get_msg());
    }
}

// Ranks run from 0 to 1000 in steps of ten: a match of 87 percent has rank 870.
std::int32_t rankOf(const Xapian::MSetIterator& m) { return static_cast<std::int32_t>(std::clamp(m.get_percent(), 0, 100) * 10); }

}  // namespace

// Reads entries of the form name=host:port, parted by commas. The name ends at the first "=" and
// the port starts after the last ":", so "Web=[::1]:7000" gives the name "web", the host "::1" and
// the port 7000. A malformed entry is skipped, and the others still count.
CatalogServers readCatalogServers(std::string_view setting) {
    CatalogServers out;
    for (const std::string& raw : commaList(setting)) {
        const std::size_t eq = raw.find('=');
        const std::size_t colon = raw.rfind(':');
        if (eq == std::string::npos || colon == std::string::npos || colon < eq) continue;
        const std::string name = trim(raw.substr(0, eq));
        std::string host = trim(raw.substr(eq + 1, colon - eq - 1));
        if (host.size() > 2 && host.front() == '[' && host.back() == ']') host = host.substr(1, host.size() - 2);
        int port = 0;
        const std::string digits = trim(raw.substr(colon + 1));
        // Digits only, and at most five, so stoi can neither throw nor read a sign; 70000 passes
        // here and falls to the range check below.
        if (digits.empty() || digits.size() > 5 || !std::all_of(digits.begin(), digits.end(), ::isdigit)) continue;
        port = std::stoi(digits);
        if (name.empty() || !plainName(name) || !plainHost(host) || port < 1 || port > 65535) continue;
        // Of two entries with the same name, the later one wins.
        out[name] = {host, port};
    }
    return out;
}

// ---- ResultSet

ResultSet::ResultSet(CatalogSource source, std::vector<Row> rows, std::vector<std::string> columns,
                     std::map<std::string, std::string> metaColumns)
    : source_(std::move(source)), rows_(std::move(rows)), columns_(std::move(columns)), metaColumns_(std::move(metaColumns)) {}

// From before the first row the first call only steps onto it, leaving at_ as it is. After that
// at_ grows up to rows_.size(), the place after the last row, where further calls change nothing.
void ResultSet::MoveNext() {
    if (beforeFirst_) {
        beforeFirst_ = false;
        return;
    }
    if (at_ < rows_.size()) ++at_;
}

void ResultSet::MoveFirst() {
    at_ = 0;
    beforeFirst_ = false;
}

// A bookmark is the row's place in this result set counted from 1, not a document id, so it means
// nothing in another result set.
com::Variant ResultSet::Bookmark() const {
    if (Eof() || Bof()) fail("No current row for a bookmark");
    return com::Variant(static_cast<std::int32_t>(at_ + 1));
}

void ResultSet::setBookmark(const com::Variant& mark) {
    std::int32_t n = 0;
    try {
        n = vb::CLng(mark);
    } catch (const com::ComError&) {
        fail("Not a bookmark of this result set");
    }
    // Valid marks run from 1 to the number of rows; with no rows, every mark is refused.
    if (n < 1 || static_cast<std::size_t>(n) > rows_.size()) fail("Not a bookmark of this result set");
    at_ = static_cast<std::size_t>(n - 1);
    beforeFirst_ = false;
    // Loads the entry at once, so a catalog that cannot be read fails here and not at the first
    // column. The cursor has already moved by then.
    fieldsOf(at_);
}

// Keeps the fields of one row, so reading several columns of a row fetches its document once. The
// reference returned shows another row's fields as soon as that row is loaded.
const std::map<std::string, std::string>& ResultSet::fieldsOf(std::size_t row) {
    if (loadedRow_ == row) return loaded_;
    // A catalog updated since the run is read again; an entry removed since has empty columns; a
    // remote catalog whose server closed the connection between requests is connected again once.
    bool connectedAgain = false;
    for (int attempt = 0;; ++attempt) {
        try {
            loaded_ = terms::unpack(source_.db->get_document(rows_[row].docid).get_data());
            break;
        } catch (const Xapian::DatabaseModifiedError& e) {
            // Passes count from 0: a changed catalog is reopened after the first and second pass,
            // and the third failure is reported. A pass spent on connecting again counts too.
            if (attempt >= 2) fail("The search catalog cannot be read: " + e.get_msg());
            source_.db->reopen();
        } catch (const Xapian::DocNotFoundError&) {
            // The empty fields are then kept like any others, so the removed entry is not asked
            // for again while this row stays loaded.
            loaded_.clear();
            break;
        } catch (const Xapian::NetworkError& e) {
            if (connectedAgain || !source_.reopen) fail("The search catalog cannot be reached: " + e.get_msg());
            // Connecting again can throw; no row then counts as loaded, and the next access reads
            // afresh.
            loadedRow_ = static_cast<std::size_t>(-1);
            // The new connection is taken before the assignment lets go of the old one, so the
            // pool cannot hand the broken one straight back. The old one returns to the pool,
            // where take tests it before lending it again.
            source_.db = source_.reopen();
            connectedAgain = true;
        } catch (const Xapian::Error& e) {
            fail("The search catalog cannot be read: " + e.get_msg());
        }
    }
    // Set only after a successful read or a removed entry, so a failure never marks the row as
    // loaded.
    loadedRow_ = row;
    return loaded_;
}

// Only columns the query asked for can be read, even if the entry holds others. The column is
// checked before the row, so a wrong name is reported even at the end of the rows.
com::Variant ResultSet::Field(std::string_view column) {
    const std::string c = unicodeLower(trim(column));
    if (std::find(columns_.begin(), columns_.end(), c) == columns_.end()) fail("Unknown column " + std::string(column));
    if (Eof() || Bof()) fail("No current row");
    // The rank is kept with the row and needs no read from the catalog.
    if (c == "rank") return com::Variant(rows_[at_].rank);
    return columnValue(fieldsOf(at_), c, rows_[at_].rank, metaColumns_, source_.root);
}

// Any name other than these four properties is read as a column, so a column called "eof" can be
// reached only through Fields.
com::Variant ResultSet::get(std::string_view name) {
    const std::string n = unicodeLower(name);
    if (n == "eof") return com::Variant(Eof());
    if (n == "bof") return com::Variant(Bof());
    if (n == "bookmark") return Bookmark();
    if (n == "recordcount") return com::Variant(static_cast<std::int32_t>(RecordCount()));
    return Field(name);
}

void ResultSet::put(std::string_view name, const com::Variant& value) {
    if (unicodeLower(name) == "bookmark") return setBookmark(value);
    Dispatch::put(name, value);
}

com::Variant ResultSet::call(std::string_view name, std::vector<com::Variant>& args) {
    const std::string n = unicodeLower(name);
    // The comma runs the move first and then gives an empty Variant as the result.
    if (n == "movenext") return MoveNext(), com::Variant();
    if (n == "movefirst") return MoveFirst(), com::Variant();
    if (n == "fields" && args.size() == 1) return Field(vb::TextOf(args[0]));
    return Dispatch::call(name, args);
}

// ---- Query

Query::Query(std::string catalogFolder, std::string root, CatalogServers servers)
    : catalogFolder_(std::move(catalogFolder)), root_(std::move(root)), servers_(std::move(servers)) {}

// "Topic (x) = g MS.Topic" maps the column "topic" to the property "ms.topic". The type in
// brackets and the property set before the name must be there in form, but their contents are not
// looked at.
void Query::DefineColumn(std::string_view definition) {
    // name (type) = property-set-guid property-name
    const std::string d = trim(definition);
    const std::size_t open = d.find('(');
    const std::size_t eq = d.find('=');
    if (open == std::string::npos || eq == std::string::npos || eq < open) fail("Bad column definition " + d);
    const std::string name = unicodeLower(trim(d.substr(0, open)));
    const std::string rest = trim(d.substr(eq + 1));
    const std::size_t blank = rest.find_last_of(" \t");
    const std::string property = unicodeLower(trim(blank == std::string::npos ? rest : rest.substr(blank + 1)));
    // No blank after the "=" means that either the set or the property name is missing.
    if (name.empty() || property.empty() || blank == std::string::npos) fail("Bad column definition " + d);
    // Defining a name again replaces its property. Result sets already made hold a copy and do not
    // change.
    metaColumns_[name] = property;
}

std::shared_ptr<ResultSet> Query::CreateRecordset(std::string_view) {
    const std::string catalog = unicodeLower(trim(Catalog));
    // Columns are checked before the catalog is opened, so a misspelled one costs no connection.
    std::vector<std::string> columns = commaList(Columns);
    for (const auto& c : columns)
        if (!isFixed(c) && !metaColumns_.count(c)) fail("Unknown column " + c);

    CatalogSource source;
    source.db = openCatalog(catalogFolder_, servers_, catalog);
    // Holds copies and no reference to this Query, since the result set may outlive it and connect
    // again later.
    source.reopen = [folder = catalogFolder_, servers = servers_, catalog] { return openCatalog(folder, servers, catalog); };
    source.root = root_;
    // Refers to the Database itself; moving source further down moves only the pointer to it.
    const auto& db = *source.db;

    try {
        Xapian::Query q = parseQuery(QueryText, db, win32::languageOfLcid(LocaleID));
        // Without scopes the whole catalog is searched. Otherwise an entry must lie in at least
        // one of the folders, and OP_FILTER keeps the folder terms from adding to the rank.
        if (!scopes_.empty()) {
            std::vector<Xapian::Query> folders;
            for (const auto& s : scopes_) {
                // A folder outside the root holds nothing of this catalog.
                const auto below = terms::belowRoot(root_, s.folder);
                // Matching nothing, rather than skipping the folder, keeps a query whose scopes
                // all lie outside the root from searching everything.
                if (!below) folders.push_back(Xapian::Query::MatchNothing);
                else folders.emplace_back(s.deep ? terms::deepFolder(*below) : terms::shallowFolder(*below));
            }
            q = Xapian::Query(Xapian::Query::OP_FILTER, q, Xapian::Query(Xapian::Query::OP_OR, folders.begin(), folders.end()));
        }
        // The sort keys; "[d]" sorts a column highest first.
        struct Key {
            std::string column;
            bool descending;
        };
        std::vector<Key> keys;
        for (std::string k : commaList(SortBy)) {
            bool desc = false;
            // commaList has lowered the text, so "[D]" works too. "Write [d]" becomes the column
            // "write", descending; without a mark a column sorts lowest first, the rank included.
            if (k.size() > 3 && (k.ends_with("[d]") || k.ends_with("[a]"))) {
                desc = k.ends_with("[d]");
                k.resize(k.size() - 3);
            }
            keys.push_back({trim(k), desc});
        }
        for (const auto& k : keys)
            if (k.column != "rank" && !isFixed(k.column) && !metaColumns_.count(k.column)) fail("Unknown column " + k.column);

        // The catalog sorts itself by the rank (highest first) and by the columns it keeps sort
        // keys of: the rank alone, the rank and then columns, or columns and then the rank. A
        // remote catalog sorts by one column only (its protocol carries no other sorter).
        Xapian::Enquire enquire(db);
        enquire.set_query(q);
        const bool rankFirst = !keys.empty() && keys.front().column == "rank";
        const bool rankLast = !keys.empty() && keys.back().column == "rank";
        // The range from..to leaves out a rank at either end: "rank[d],write" gives 1..2 and
        // "write,rank[d]" gives 0..1. A lone rank is first and last at once; the size test keeps
        // to at 1, so the range is empty and to - from does not wrap below zero.
        const std::size_t from = rankFirst ? 1 : 0, to = keys.size() - (rankLast && keys.size() > 1 ? 1 : 0);
        // Xapian's relevance order runs highest first, so a rank asked for lowest first at either
        // end goes to the sort below.
        bool inCatalog = keys.empty() || ((!rankFirst || keys.front().descending) && (!rankLast || keys.back().descending));
        // Carries each column's direction itself, which is why the calls using it pass false for
        // reverse. Enquire is given only its address, so it must live until get_mset has run.
        Xapian::MultiValueKeyMaker sorter;
        for (std::size_t i = from; inCatalog && i < to; ++i) {
            const int slot = terms::sortSlot(keys[i].column);
            if (slot < 0) inCatalog = false;
            else sorter.add_value(static_cast<Xapian::valueno>(slot), keys[i].descending);
        }
        // One column sorts by its value slot directly, which works on remote catalogs too.
        if (inCatalog && to - from == 1) {
            const auto slot = static_cast<Xapian::valueno>(terms::sortSlot(keys[from].column));
            if (rankFirst) enquire.set_sort_by_relevance_then_value(slot, keys[from].descending);
            else enquire.set_sort_by_value_then_relevance(slot, keys[from].descending);
        } else if (inCatalog && to - from > 1) {
            // No sort is set on this path, so the matches arrive in rank order, as the stable sort
            // below relies on for ties.
            if (catalog.rfind("query://", 0) == 0) inCatalog = false;
            else if (rankFirst) enquire.set_sort_by_relevance_then_key(&sorter, false);
            else enquire.set_sort_by_key_then_relevance(&sorter, false);
        }
        // The number of documents is the upper bound of matches, so one request brings them all.
        const Xapian::doccount all = std::max<Xapian::doccount>(db.get_doccount(), 1);
        Xapian::MSet matches = enquire.get_mset(0, all);
        std::vector<ResultSet::Row> rows;
        rows.reserve(matches.size());
        // Only id and rank are kept; fieldsOf reads the columns when a row is visited.
        for (auto m = matches.begin(); m != matches.end(); ++m) rows.push_back({*m, rankOf(m)});
        if (inCatalog) return std::make_shared<ResultSet>(std::move(source), std::move(rows), columns, metaColumns_);

        // Any other order (by META columns, or by the rank lowest first or between columns): the
        // sort columns of every row, asked for all at once, then a stable sort: ties keep rank order.
        struct Sortable {
            ResultSet::Row row;
            std::vector<com::Variant> values;
        };
        matches.fetch();
        std::vector<Sortable> items;
        items.reserve(matches.size());
        for (auto m = matches.begin(); m != matches.end(); ++m) {
            Sortable s{{*m, rankOf(m)}, {}};
            const terms::Fields fields = terms::unpack(m.get_document().get_data());
            // Values stand in the order of keys, so index i means the same column in both.
            for (const auto& k : keys) s.values.push_back(columnValue(fields, k.column, s.row.rank, metaColumns_, root_));
            items.push_back(std::move(s));
        }
        // Text compares without regard to case; rank, size and date compare as numbers. In a mixed
        // pair the number comes first.
        auto compare = [](const com::Variant& a, const com::Variant& b) {
            if (a.isString() && b.isString()) return unicodeLower(a.asString()).compare(unicodeLower(b.asString()));
            if (a.isString() || b.isString()) return a.isString() ? 1 : -1;
            const double x = vb::CDbl(a), y = vb::CDbl(b);
            return x < y ? -1 : x > y ? 1 : 0;
        };
        std::stable_sort(items.begin(), items.end(), [&](const Sortable& a, const Sortable& b) {
            for (std::size_t i = 0; i < keys.size(); ++i) {
                int c = compare(a.values[i], b.values[i]);
                // The first key that differs decides. Rows equal in every key must give false both
                // ways, as stable_sort requires, so descending tests c > 0 instead of negating the
                // ascending result.
                if (c != 0) return keys[i].descending ? c > 0 : c < 0;
            }
            return false;
        });
        std::vector<ResultSet::Row> sorted;
        sorted.reserve(items.size());
        for (auto& s : items) sorted.push_back(s.row);
        return std::make_shared<ResultSet>(std::move(source), std::move(sorted), columns, metaColumns_);
    } catch (const Xapian::NetworkError& e) {
        fail("The search catalog " + catalog + " cannot be reached: " + e.get_msg());
    } catch (const Xapian::Error& e) {
        fail("The search catalog " + catalog + " cannot be read: " + e.get_msg());
    }
}

// Property names are matched in any case; a name not listed here goes to the base class.
com::Variant Query::get(std::string_view name) {
    const std::string n = unicodeLower(name);
    if (n == "catalog") return com::Variant(Catalog);
    if (n == "columns") return com::Variant(Columns);
    if (n == "sortby") return com::Variant(SortBy);
    if (n == "query") return com::Variant(QueryText);
    if (n == "localeid") return com::Variant(LocaleID);
    if (n == "codepage") return com::Variant(CodePage);
    if (n == "dialect") return com::Variant(Dialect);
    if (n == "allowenumeration") return com::Variant(AllowEnumeration);
    return Dispatch::get(name);
}

// Values are converted to their type here, but names and query text are checked only when
// CreateRecordset runs.
void Query::put(std::string_view name, const com::Variant& value) {
    const std::string n = unicodeLower(name);
    if (n == "catalog") Catalog = vb::TextOf(value);
    else if (n == "columns") Columns = vb::TextOf(value);
    else if (n == "sortby") SortBy = vb::TextOf(value);
    else if (n == "query") QueryText = vb::TextOf(value);
    else if (n == "localeid") LocaleID = vb::CLng(value);
    else if (n == "codepage") CodePage = vb::CLng(value);
    else if (n == "dialect") Dialect = vb::TextOf(value);
    else if (n == "allowenumeration") AllowEnumeration = vb::CBool(value);
    else Dispatch::put(name, value);
}

com::Variant Query::call(std::string_view name, std::vector<com::Variant>& args) {
    const std::string n = unicodeLower(name);
    if (n == "definecolumn" && args.size() == 1) return DefineColumn(vb::TextOf(args[0])), com::Variant();
    // The argument is optional, and CreateRecordset does not use it.
    if (n == "createrecordset") return com::Variant(com::ObjectRef(CreateRecordset(args.empty() ? "" : vb::TextOf(args[0]))));
    return Dispatch::call(name, args);
}

// ---- Util

void Util::AddScopeToQuery(Query& query, std::string_view folder, std::string_view depth) {
    // Case and outer blanks do not matter, but any other word is refused, not taken as a default.
    const std::string d = unicodeLower(trim(depth));
    if (d != "deep" && d != "shallow") fail("Bad scope depth " + std::string(depth));
    // Scopes add up: each call widens the search by one more folder.
    query.addScope({std::string(folder), d == "deep"});
}

std::int32_t Util::ISOToLocaleID(std::string_view iso) {
    static const std::pair<const char*, std::int32_t> kLocales[] = {
        {"en", 1033}, {"de", 1031}, {"fr", 1036}, {"nl", 1043}, {"it", 1040}, {"es", 3082},
        {"pt", 2070}, {"da", 1030}, {"sv", 1053}, {"no", 1044}, {"fi", 1035}, {"pl", 1045}};
    // Only the first two characters count, so "de-CH" and "DE" both give 1031.
    const std::string code = unicodeLower(trim(iso)).substr(0, 2);
    for (const auto& [c, id] : kLocales)
        if (code == c) return id;
    // Any other language the platform knows, in its primary form; 1033 for one it does not.
    return win32::lcidFromLocaleName(code);
}

}  // namespace platform::search
