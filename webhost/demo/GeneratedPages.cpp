// GeneratedPages.cpp - pages written many rows a statement, and the generated tree of a large site.
#include "webhost/demo/GeneratedPages.h"

#include <stdexcept>

#include "cms/core/Quoting.h"
#include "cms/core/Schema.h"
#include "platform/ado/Connection.h"

namespace webhost::demo {

namespace {

// Rows a statement: large enough that a statement's round trip is nothing beside its rows.
constexpr std::size_t kRowsAStatement = 500;

enum Table { DesignPages, LivePages, LiveGroups, LiveBodies };
constexpr std::size_t kTables = 4;

// A page's values as SQL expressions: literals of one page, or the columns of a generated row.
struct PageValues {
    std::string id, nodeId, parent, orderId, type, title, inMenu, breadcrumb, body;
};

const char* const columns[kTables] = {
    "pageId, site, lang, nodeId, Parent, orderId, Type, Title, baseTemplate, template, stylesheet, application, "
    "app_param_public, app_param_admin, app_system_folder, navigation, previous, Next, up, onlineFrom, onlineTo, "
    "breadcrumb, dynMenu, loginPage, editStatus, lockStatus, deleteStatus, approveStatus, editor, Heraldon",
    "pageId, site, lang, nodeId, Parent, orderId, Type, Title, baseTemplate, template, stylesheet, application, "
    "app_param_public, app_param_admin, app_system_folder, navigation, previous, Next, up, onlineFrom, onlineTo, "
    "breadcrumb, dynMenu, loginPage, online, author, publisher",
    "pageId, groupId",
    "pageId, bodyId, bodyType, feedId, bodyText",
};

// The values of the page's row in one table, in the order of its columns above: published,
// online with no window, templates inherited, automatic navigation, access inherited.
std::string rowValues(Table table, const PageValues& v, const std::string& site, const std::string& lang) {
    const std::string shared = v.id + ", " + site + ", " + lang + ", " + v.nodeId + ", " + v.parent + ", " + v.orderId +
                               ", " + v.type + ", " + v.title +
                               ", 0, 0, 0, -1, '', '', -1, 'A', -1, -1, -1, '', '', " + v.breadcrumb + ", " + v.inMenu +
                               ", -1";
    switch (table) {
    case DesignPages: return shared + ", 'P', 0, 0, 0, 1, 0";
    case LivePages: return shared + ", 1, 1, 1";
    case LiveGroups: return v.id + ", 0";
    case LiveBodies: return v.id + ", 1, 1, 0, " + v.body;
    }
    return {};
}

std::string literal(std::string_view text) { return "'" + vorpix::sqlQuote(text) + "'"; }

}  // namespace

const std::vector<std::string>& PageBatch::tables() {
    static const std::vector<std::string> names{"VORPIX_PAGES_DESIGN", "VORPIX_PAGES_LIVE", "VORPIX_PAGES_GROUPS_LIVE",
                                                "VORPIX_BODIES_LIVE"};
    return names;
}

void PageBatch::add(const GeneratedPage& p) {
    if (p.nodeId.size() < 5) throw std::invalid_argument("a page's tree path has at least 5 characters: " + p.nodeId);
    const std::string parent = p.nodeId.size() > 5 ? p.nodeId.substr(0, p.nodeId.size() - 3) : p.nodeId.substr(0, 2);
    const PageValues v{std::to_string(p.id), literal(p.nodeId), literal(parent),       std::to_string(p.orderId),
                       literal(p.type),      literal(p.title),  p.inMenu ? "1" : "0", p.breadcrumb ? "1" : "0",
                       literal(p.body)};
    const std::string site = literal(p.nodeId.substr(0, 2)), lang = literal(p.nodeId.substr(3, 2));
    for (std::size_t t = 0; t < kTables; ++t) {
        if (p.body.empty() && t == LiveBodies) continue;
        rows_[t].push_back("(" + rowValues(static_cast<Table>(t), v, site, lang) + ")");
    }
    if (++pending_ >= kRowsAStatement) flush();
}

void PageBatch::flush() {
    for (std::size_t t = 0; t < kTables; ++t) {
        if (rows_[t].empty()) continue;
        std::string sql = "insert into " + tables()[t] + " (" + columns[t] + ") values ";
        for (std::size_t i = 0; i < rows_[t].size(); ++i) sql += (i ? ", " : "") + rows_[t][i];
        connection_.Execute(sql);
        rows_[t].clear();
    }
    if (pending_ == 0) return;
    pending_ = 0;
    vorpix::Schema::moveIdentitiesPastHighest(connection_);  // the pages carry their own ids
}

GeneratedTree addGeneratedTree(platform::ado::Connection& connection, int pages) {
    if (pages < 1) throw std::invalid_argument("a generated tree has at least its section");
    // The fewest children a page that hold every page in three levels (a level of a tree path
    // takes two digits).
    int f = 1;
    while (f + f * f + f * f * f < pages - 1) ++f;
    if (f > 98) throw std::invalid_argument("a generated tree holds at most 1 + 98 + 98^2 + 98^3 pages");

    GeneratedTree tree;
    tree.pages = pages;
    tree.sectionId = kFirstGeneratedPageId;
    tree.section = "01.en.20";
    if (pages > 1 + f + f * f) {
        tree.deepPageId = kFirstGeneratedPageId + 1 + f + f * f;
        tree.deepPage = tree.section + ".01.01.01";
    }
    // The rows are made by the engine, every level in one select and numbered level by level (a
    // level's pages in the order of their parents, then their own): texts of this many rows would
    // cost the engine more to read than to store. A level's two digits are those of 100 + n.
    const std::string first = std::to_string(kFirstGeneratedPageId), fanout = std::to_string(f);
    const std::string section = literal(tree.section);
    std::string levels = "select " + first + ", " + section + ", '01.en', 20";
    std::string path = section, number, from;
    long before = 0;  // the pages of the levels above, the section left out
    for (const char* letter : {"a", "b", "c"}) {
        const std::string k = std::string(letter) + ".k", parent = path;
        path += " || '.' || substr(cast(100 + " + k + " as text), 2, 2)";
        number = number.empty() ? k : "(" + number + " - 1) * " + fanout + " + " + k;
        from += (from.empty() ? " from n " : ", n ") + std::string(letter);
        levels += " union all select " + first + " + " + std::to_string(before) + " + " + number + ", " + path + ", " +
                  parent + ", " + k + from;
        before = before * f + f;
    }
    const std::string generated = "with recursive n(k) as (select 1 union all select k + 1 from n where k < " + fanout +
                                  "), tree(id, nodeId, parent, orderId) as (" + levels + ") ";
    const PageValues v{"id", "nodeId", "parent", "orderId", "'P'", "'Page ' || id", "1", "1",
                       "'<p>Page ' || id || ' of the archive.</p>\n<p><a href=\"page(' || parent || ')\">Up</a> "
                       "<a href=\"page(" + first + ")\">Archive</a></p>'"};
    connection.BeginTrans();
    try {
        for (std::size_t t = 0; t < kTables; ++t)
            connection.Execute("insert into " + PageBatch::tables()[t] + " (" + columns[t] + ") " + generated +
                               "select " + rowValues(static_cast<Table>(t), v, "'01'", "'en'") + " from tree where id < " +
                               std::to_string(kFirstGeneratedPageId + pages));
        vorpix::Schema::moveIdentitiesPastHighest(connection);  // the pages carry their own ids
        connection.CommitTrans();
    } catch (...) {
        connection.RollbackTrans();
        throw;
    }
    vorpix::Schema::gatherStatistics(connection);
    return tree;
}

}  // namespace webhost::demo
