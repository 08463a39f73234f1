// PageServerInternal.h - small helpers shared by the page server's topic files.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "cms/core/BatchReads.h"
#include "cms/core/Quoting.h"
#include "cms/core/TreePath.h"
#include "platform/ado/Recordset.h"
#include "platform/asp/ObjectContext.h"
#include "platform/com/NoCase.h"
#include "platform/com/Variant.h"
#include "platform/vb/Conversions.h"
#include "platform/vb/Strings.h"

namespace vorpix::pageserver {

// A forward-only, read-only recordset of a query on the caller's connection.
inline platform::ado::Recordset read(const platform::com::Variant& conn, const std::string& sql) {
    platform::ado::Recordset rs;
    rs.Open(sql, conn);
    return rs;
}

// A field as text (Null reads as empty), and the same trimmed.
inline std::string textOf(const platform::ado::Recordset& rs, std::string_view name) {
    return platform::vb::TextOf(rs[name].Value());
}
inline std::string trimmedOf(const platform::ado::Recordset& rs, std::string_view name) {
    return platform::vb::Trim(platform::vb::TextOf(rs[name].Value()));
}
// A number field; Null reads as `whenNull`.
inline double numberOf(const platform::ado::Recordset& rs, std::string_view name, double whenNull) {
    const auto& v = rs[name].Value();
    return v.isNull() ? whenNull : platform::vb::CDbl(v);
}

// Ids in SQL text and addresses: the shortest decimal text.
inline std::string idText(double id) { return tree::idText(id); }

// Where the request's memo keeps isPage's answer for a page as named on a day.
inline std::string isPageKey(std::string_view day, std::string_view pageIdent) {
    std::string key;
    key.reserve(8 + day.size() + pageIdent.size());
    key.append("isPage ").append(day).append(" ").append(pageIdent);
    return key;
}

// Case-insensitive search for ASCII markers ("<head", "href="): only ASCII letters are folded,
// so every position found is a byte position of the text itself.
inline std::size_t ifind(std::string_view text, std::string_view find, std::size_t from = 0) {
    using platform::com::asciiLower;
    if (find.empty()) return from <= text.size() ? from : std::string::npos;
    if (from > text.size() || text.size() - from < find.size()) return std::string::npos;
    // A match starts at either case of the first character: the next place of each found by a
    // byte search, and looked for again only once passed.
    const char* const data = text.data();
    const std::size_t last = text.size() - find.size();  // the last place a match can start
    const char lower = asciiLower(find[0]);
    const char upper = lower >= 'a' && lower <= 'z' ? static_cast<char>(lower - 'a' + 'A') : lower;
    auto next = [&](char c, std::size_t at) -> std::size_t {
        if (at > last) return std::string::npos;
        const void* found = std::memchr(data + at, c, last - at + 1);
        return found ? static_cast<std::size_t>(static_cast<const char*>(found) - data) : std::string::npos;
    };
    std::size_t nextLower = next(lower, from), nextUpper = upper == lower ? nextLower : next(upper, from);
    for (;;) {
        const std::size_t i = std::min(nextLower, nextUpper);
        if (i == std::string::npos) return i;
        std::size_t k = 1;
        while (k < find.size() && asciiLower(data[i + k]) == asciiLower(find[k])) ++k;
        if (k == find.size()) return i;
        if (nextLower == i) nextLower = next(lower, i + 1);
        if (nextUpper == i) nextUpper = upper == lower ? nextLower : next(upper, i + 1);
    }
}

// The character sets of every content language, the read that answers charsetColumn's.
inline const std::string kCharsetsQuery =
    "select a.lang, b.charset_label, b.charset_codepage, b.charset_name from VORPIX_LANGUAGES a inner join "
    "VORPIX_CHARSETS b on a.charset_id = b.charset_id";

// A column of the character set of a content language (charset_label, charset_codepage,
// charset_name), trimmed; "" for a language without one.
// Asked once per request that keeps its reads (the public road asks the label twice).
inline std::string charsetColumn(const platform::com::Variant& conn, std::string_view lang, const char* column) {
    const std::string code = platform::vb::LCase(platform::vb::Trim(lang));
    return platform::asp::readOnce(std::string(column) + " " + code, [&] {
        const std::string single = std::string("select b.") + column +
                                   " from VORPIX_LANGUAGES a inner join VORPIX_CHARSETS b on a.charset_id = "
                                   "b.charset_id where a.lang = '" + sqlQuote(code) + "'";
        // The public road asks two of them: one read of all the languages' answers them (the
        // first asked reads it, unless it was sent ahead).
        if (auto keeping = keepingConnection(conn))
            platform::ado::keepReadsOf(*keeping, kCharsetsQuery, "lang", {column}, {code},
                                       [&](const std::string&) { return single; });
        auto rs = read(conn, single);
        return rs.Eof() ? std::string() : trimmedOf(rs, column);
    });
}

// The reads of the public road that it sends ahead (cServer_readahead.cpp) as their members ask
// them.
// getPage: the live row of a page with the registry rows it names; the first child of a folder.
inline const std::string kLivePageSelect =
    "select a.pageId, a.nodeId, a.orderId, a.Type, a.Title, a.navigation, a.previous, a.Next, a.up, a.online, "
    "a.onlineFrom, a.onlineTo, a.breadcrumb, a.dynMenu, a.application, a.app_param_public, b.tpl_filename, "
    "c.ss_id, c.ss_filename, e.btpl_id, e.btpl_filename, d.app_href_public from VORPIX_PAGES_LIVE a "
    "left outer join VORPIX_TEMPLATES b on a.template = b.tpl_id "
    "left outer join VORPIX_STYLESHEETS c on a.stylesheet = c.ss_id "
    "left outer join VORPIX_APPLICATIONS d on a.application = d.app_id "
    "left outer join VORPIX_BASETEMPLATES e on a.baseTemplate = e.btpl_id ";
// Whether a page's type makes it a folder, served as its first child by sort position.
inline bool isFolder(const std::string& type) { return platform::vb::UCase(platform::vb::Trim(type)) == "F"; }
inline std::string pageRowQuery(double pageId) {
    std::string sql;
    sql.reserve(kLivePageSelect.size() + 32);
    return sql.append(kLivePageSelect).append("where a.pageId = ").append(idText(pageId));
}
// The page group walk: the smallest group of a page.
inline std::string firstGroupQuery(double pageId) {
    return joinedText({"select groupId from VORPIX_PAGES_GROUPS_LIVE where pageId = ", idText(pageId),
                       " order by groupId limit 1"});
}
// fillBodies: every body of a page.
inline std::string bodiesQuery(double pageId) {
    return "select bodyId, bodyType, feedId, bodyText from VORPIX_BODIES_LIVE where pageId = " + idText(pageId);
}
// getVocab: the column of an interface language.
inline std::string interfaceLanguageQuery(std::string_view langId) {
    return "select id from VORPIX_INTERFACE_LANGUAGES where lang_id = '" + sqlQuote(langId) + "'";
}
// getPageType: a live page's type.
inline std::string pageTypeQuery(double pageId) {
    return "select Type from VORPIX_PAGES_LIVE where pageId = " + idText(pageId);
}
// The automatic navigation: the pages before and after one (by sort position) below its parent.
inline std::string previousPageQuery(const std::string& parent, std::int16_t orderId) {
    return joinedText({"select pageId from VORPIX_PAGES_LIVE where Parent = '", sqlQuote(parent), "' and orderId < ",
                       std::to_string(orderId), " and online = 1 order by orderId desc limit 1"});
}
// The ".99" bound keeps the website's system branch out.
inline std::string nextPageQuery(const std::string& parent, std::int16_t orderId) {
    const std::string p = sqlQuote(parent);
    return joinedText({"select pageId from VORPIX_PAGES_LIVE where Parent = '", p, "' and orderId > ",
                       std::to_string(orderId), " and nodeId < '", p, ".99' and online = 1 order by orderId limit 1"});
}

// getBreadcrumb's read of one level of the path.
inline const char* const kBreadcrumbColumns =
    "select pageId, nodeId, title, type, online, breadcrumb from VORPIX_PAGES_LIVE where nodeId ";
inline std::string breadcrumbQuery(const std::string& level) {
    return kBreadcrumbColumns + std::string("= '") + sqlQuote(level) + "'";
}

// isPage's read of a live page (a batch may answer it: BatchReads.h), and of a folder's first page.
inline const char* const kLivePageColumns = "select nodeId, Type, online, onlineFrom, onlineTo from VORPIX_PAGES_LIVE where ";
inline std::string livePageQuery(const std::string& path) {
    return joinedText({kLivePageColumns, "nodeId = '", sqlQuote(path), "'"});
}
inline std::string firstLivePageQuery(const std::string& folder) {
    return kLivePageColumns + std::string("Parent = '") + sqlQuote(folder) + "' order by orderId limit 1";
}

// A session counter read as a number (unset reads as 0).
inline std::int32_t counterOf(const platform::com::Variant& v) {
    return v.isEmpty() || v.isNull() ? 0 : platform::vb::CLng(v);
}

// Window bounds: an empty bound (or NULL) counts as today.
inline bool withinWindow(const std::string& today, const std::string& from, const std::string& to) {
    if (!from.empty() && today < from) return false;
    if (!to.empty() && today > to) return false;
    return true;
}

}  // namespace vorpix::pageserver
