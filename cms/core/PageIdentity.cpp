// PageIdentity.cpp - page identity, new child paths and order ids, link targets.
#include "cms/core/PageIdentity.h"

#include <set>

#include "cms/core/DayTime.h"
#include "cms/core/Quoting.h"
#include "cms/core/TreePath.h"
#include "platform/ado/Recordset.h"
#include "platform/asp/ObjectContext.h"
#include "platform/com/ComError.h"
#include "platform/vb/Conversions.h"
#include "platform/vb/Strings.h"

namespace vorpix::identity {

namespace vb = platform::vb;
using platform::ado::Recordset;
using platform::com::guarded;

namespace {

// Turns a page identifier, which is either a number (pageId) or a tree path (nodeId), into its
// other half, and builds on that to find free child paths and order ids, to check pages and
// titles, and to follow a link through folders. The lookups between the two halves read the design
// table whatever the mode; the mode picks a table only in the checks and in getPgId. A missing
// page travels as pageId -1 or as an empty nodeId, and callers test for these before they build a
// statement.
double identNumber(std::string_view ident) { return vb::CDbl(Variant(std::string(ident))); }

// Both halves of an identifier, without the member's own error text (callers add theirs).
PageRef resolveRaw(const Variant& conn, std::string_view pageIdent) {
    PageRef page;
    std::string ident = tree::normalizeIdent(pageIdent);
    if (tree::isNumericIdent(ident)) {
        // The number is kept as given even when no row has it; then only the empty nodeId shows
        // that the page is missing. On the other branch it is pageId that becomes -1.
        page.pageId = identNumber(ident);
        page.nodeId = getNodeId(conn, page.pageId);
    } else {
        page.nodeId = ident;
        page.pageId = getPageId(conn, ident);
    }
    return page;
}

}  // namespace

bool PageRef::namesPage() const { return tree::namesPage(pageId, nodeId); }

// Only a capital "D" picks the design table; any other text, "d" included, means live. The callers
// here therefore upper-case the mode first.
std::string pagesTable(std::string_view preparedMode) {
    return preparedMode == "D" ? "VORPIX_PAGES_DESIGN" : "VORPIX_PAGES_LIVE";
}

// Asked for every link and menu entry: each statement is put together in one string of its size.
std::string nodeIdQuery(double pageId) {
    static constexpr std::string_view head = "select nodeId from VORPIX_PAGES_DESIGN where pageId = ";
    const std::string id = tree::idText(pageId);
    std::string query;
    query.reserve(head.size() + id.size());
    query.append(head).append(id);
    return query;
}

std::string pageIdQuery(std::string_view path) {
    static constexpr std::string_view head = "select pageId from VORPIX_PAGES_DESIGN where nodeId = '";
    std::string query;
    // The 4 leaves room for the closing quote and a few doubled ones; a path with more quotes just
    // makes the string grow.
    query.reserve(head.size() + path.size() + 4);
    query.append(head);
    appendSqlQuoted(query, path);
    query.push_back('\'');
    return query;
}

// The error texts of the two lookups every link and menu entry asks for, made once rather than at
// every call of their guards.
namespace {
const std::string kGetNodeIdError = "Error in function getNodeId !", kGetPageIdError = "Error in function getPageId !";
}  // namespace

std::string getNodeId(const Variant& conn, double pageId) {
    return guarded(kGetNodeIdError, [&]() -> std::string {
        // Answers the -1 of a failed lookup without a query, so callers may pass it straight on.
        if (pageId <= 0) return "";
        // The prefix keeps this key apart from the "pageId " keys of getPageId.
        return platform::asp::readOnce("nodeId " + tree::idText(pageId), [&] {
            Recordset rs;
            rs.Open(nodeIdQuery(pageId), conn);
            return rs.Eof() ? std::string() : vb::TextOf(rs.Fields("nodeId").Value());
        });
    });
}

double getPageId(const Variant& conn, std::string_view nodeId) {
    return guarded(kGetPageIdError, [&]() -> double {
        // Tree paths are stored in lower case and compared as written: a path given in capitals
        // finds its page as the database's case-blind text once did.
        std::string path = tree::normalizeIdent(vb::Trim(nodeId));
        if (path.empty()) return -1;
        // The remembered answer is text, so the number goes through idText and back through CDbl;
        // a missing page makes the same trip as -1.
        return vb::CDbl(Variant(platform::asp::readOnce("pageId " + path, [&] {
            Recordset rs;
            rs.Open(pageIdQuery(path), conn);
            return tree::idText(rs.Eof() ? -1 : vb::CDbl(rs.Fields("pageId").Value()));
        })));
    });
}

PageRef resolve(const Variant& conn, std::string_view pageIdent) { return resolveRaw(conn, pageIdent); }

// A path comes back normalized without a query, so a filled answer does not prove that the page
// exists. A number is looked up and gives "" when it has no row.
std::string nodeIdOf(const Variant& conn, std::string_view pageIdent) {
    std::string ident = tree::normalizeIdent(pageIdent);
    return tree::isNumericIdent(ident) ? getNodeId(conn, identNumber(ident)) : ident;
}

// Here the number is the half returned unchecked, and a path costs the lookup. isPage queries its
// table afterwards for this reason.
double pageIdOf(const Variant& conn, std::string_view pageIdent) {
    std::string ident = tree::normalizeIdent(pageIdent);
    return tree::isNumericIdent(ident) ? identNumber(ident) : getPageId(conn, ident);
}

// Gives the path of the lowest free child number below the parent, or "" when the parent is
// unsuitable or its numbers are used up.
std::string getNewChild(const Variant& conn, std::string_view parentIdent) {
    return guarded("Error in function getNewChild !", [&]() -> std::string {
        PageRef parent = resolveRaw(conn, parentIdent);
        if (parent.pageId <= 0 || tree::length(parent.nodeId) <= 4) return "";
        if (!isPage(conn, tree::idText(parent.pageId), "D")) return "";
        const int highest = tree::allowsLevel99(parent.nodeId) ? 99 : 98;
        Recordset rs;
        // The search for a gap needs the children in ascending order.
        rs.Open("select nodeId from VORPIX_PAGES_DESIGN where Parent = '" + sqlQuote(parent.nodeId) +
                    "' order by nodeId",
                conn);
        int counter = 1;
        for (; !rs.Eof(); rs.MoveNext()) {
            // A child whose last two characters are not digits fails the member, as a conversion.
            int last = vb::CInt(Variant(tree::lastLevel(vb::TextOf(rs.Fields("nodeId").Value()))));
            // With children 01, 02 and 04 the counter stands at 3 when 4 is read, so the new child
            // gets 03. Without a gap the counter ends one past the last child.
            if (last != counter) break;
            ++counter;
        }
        // Children 01 to 98 leave the counter at 99, which is free only below a parent that allows
        // level 99.
        if (counter > highest) return "";
        // The zero in front keeps the text order of paths equal to their number order, on which
        // the search above depends.
        return parent.nodeId + "." + (counter < 10 ? "0" : "") + std::to_string(counter);
    });
}

// Proposes an order id for a page among its siblings: one above the highest in use, or the first
// gap from 1 once that passes the limit. The answer is -1 when the path is too short or no number
// is left.
std::int16_t getNewOrderId(const Variant& conn, std::string_view pageIdent) {
    return guarded("Error in function getNewOrderId !", [&]() -> std::int16_t {
        std::string path = nodeIdOf(conn, pageIdent);
        if (tree::length(path) < 8) return -1;
        std::string parent = tree::parentPath(path);
        int highest = 98;
        if (tree::allowsLevel99(parent)) {
            highest = 99;
        } else if (vb::Right(path, 3) == ".99") {
            // Where the parent does not allow level 99, a path ending in ".99" keeps order 99,
            // outside the range of 1 to 98 that its siblings share.
            return 99;
        }
        int candidate = 1;
        {
            Recordset rs;
            // Leaving out 99 keeps a page fixed at that place from pushing the candidate to 100.
            rs.Open("select orderId from VORPIX_PAGES_DESIGN where Parent = '" + sqlQuote(parent) +
                        "' and orderId < 99 order by orderId desc",
                    conn);
            if (!rs.Eof()) candidate = vb::CInt(rs.Fields("orderId").Value()) + 1;
        }
        // With a limit of 98 and siblings at 1, 2 and 98, the candidate 99 is too high, and the
        // search below finds 3.
        if (candidate <= highest) return static_cast<std::int16_t>(candidate);
        Recordset rs;
        rs.Open("select orderId from VORPIX_PAGES_DESIGN where Parent = '" + sqlQuote(parent) + "' order by orderId",
                conn);
        int counter = 1;
        for (; !rs.Eof(); rs.MoveNext()) {
            if (vb::CInt(rs.Fields("orderId").Value()) != counter) break;
            ++counter;
        }
        return counter <= highest ? static_cast<std::int16_t>(counter) : std::int16_t(-1);
    });
}

// A path is turned into its number through the design table even for the live mode, so a page that
// is in the live table alone is found by number but not by path.
bool isPage(const Variant& conn, std::string_view pageIdent, std::string_view mode) {
    return guarded("Error in function isPage !", [&]() -> bool {
        double pageId = pageIdOf(conn, pageIdent);
        if (pageId <= 0) return false;
        Recordset rs;
        rs.Open("select pageId from " + pagesTable(vb::UCase(mode)) + " where pageId = " + tree::idText(pageId), conn);
        return !rs.Eof();
    });
}

// Tells whether a child of the parent already bears this title, leaving out the page named by
// pageIdent so that it does not clash with itself.
bool isPageTitle(const Variant& conn, std::string_view parentIdent, std::string_view title, std::string_view mode,
                 std::string_view pageIdent) {
    return guarded("Error in function isPageTitle !", [&]() -> bool {
        std::string parent = nodeIdOf(conn, parentIdent);
        if (tree::length(parent) <= 4) return false;
        double pageId = pageIdOf(conn, pageIdent);
        std::string sql = "select pageId from " + pagesTable(vb::UCase(vb::Trim(mode))) + " where Parent = '" +
                          sqlQuote(parent) + "' and Title = N'" + sqlQuote(vb::Trim(title)) + "'";
        // An identifier that leads to no page excludes nothing, so all children are compared.
        if (pageId > 0) sql += " and pageId <> " + tree::idText(pageId);
        Recordset rs;
        rs.Open(sql, conn);
        return !rs.Eof();
    });
}

// Null and Empty are sorted out before CDbl, which would raise on a Null. Only 1 counts as set.
bool flagIsSet(const Variant& flag) { return !flag.isNull() && !flag.isEmpty() && vb::CDbl(flag) == 1; }

// Follows folders (Type "F") down to the first entry that is not one and returns its pageId. It
// returns -1 when the way ends without a page and -2 when the live page reached is not online
// today; a later sibling is not tried in its place.
double getPgId(const Variant& conn, std::string_view pageIdent, std::string_view mode) {
    return guarded("Error in function getPgId !", [&]() -> double {
        PageRef page = resolveRaw(conn, pageIdent);
        if (page.pageId <= 0 || tree::length(page.nodeId) <= 4) return -1;
        const bool design = vb::UCase(vb::Trim(mode)) == "D";
        const std::string table = design ? "VORPIX_PAGES_DESIGN" : "VORPIX_PAGES_LIVE";
        const std::string columns = design ? "pageId, nodeId, Type" : "pageId, nodeId, Type, online, onlineFrom, onlineTo";
        const std::string today = vorpix::today();
        std::string sql = "select " + columns + " from " + table + " where pageId = " + tree::idText(page.pageId);
        std::set<std::string> passed;  // folders already descended: a damaged tree cannot loop
        for (;;) {
            Recordset rs;
            rs.Open(sql, conn);
            if (rs.Eof()) return -1;
            if (vb::UCase(vb::TextOf(rs.Fields("Type").Value())) != "F") {
                if (!design) {
                    std::string from = vb::TextOf(rs.Fields("onlineFrom").Value());
                    std::string to = vb::TextOf(rs.Fields("onlineTo").Value());
                    // An open end takes today's date and so never excludes the page. The bounds
                    // are inclusive and compared as text, so the stored dates must have the form
                    // of today() and sort in time order.
                    if (from.empty()) from = today;
                    if (to.empty()) to = today;
                    if (today > to || today < from || !flagIsSet(rs.Fields("online").Value())) return -2;
                }
                return vb::CDbl(rs.Fields("pageId").Value());
            }
            std::string folder = vb::Trim(vb::TextOf(rs.Fields("nodeId").Value()));
            // A folder met a second time means the tree runs in a circle, and the answer is -1.
            if (!passed.insert(vb::LCase(folder)).second) return -1;
            // The next round reads only the first row, so the order decides: the child with the
            // lowest orderId is followed, whether page or folder.
            sql = "select " + columns + " from " + table + " where Parent = '" + sqlQuote(folder) + "' order by orderId";
        }
    });
}

}  // namespace vorpix::identity
