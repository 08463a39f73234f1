// cServer_design.cpp - breadcrumb, META lines and metadata definitions, the design files that apply
// to a live page, and one parameter of a query string.
#include <algorithm>

#include "cms/core/PageIdentity.h"
#include "cms/core/Quoting.h"
#include "cms/pageserver/MetaData.h"
#include "cms/pageserver/PageServerInternal.h"
#include "cms/pageserver/VisitorInternal.h"
#include "cms/sites/BaseTemplate.h"
#include "cms/sites/RegistryWalk.h"
#include "cms/sites/StyleSheet.h"
#include "cms/sites/Template.h"
#include "platform/com/ComError.h"

namespace vorpix {

namespace vb = platform::vb;
using pageserver::idText;
using pageserver::numberOf;
using pageserver::read;
using pageserver::textOf;
using pageserver::trimmedOf;
using platform::com::guarded;
using platform::com::Variant;
using platform::com::VariantArray;

// Resolves the page to its path, cuts the path into one prefix per level and turns each level's
// row into a link, an active entry or plain text. Folders add no entry of their own.
std::string cServer::getBreadcrumb(std::string_view pageIdent) {
    return guarded("Error in function getBreadcrumb !", [&]() -> std::string {
        const std::string path = identity::nodeIdOf(conn_, pageIdent);
        const long length = tree::length(path);
        // A path shorter than 5 characters holds no level, so the trail is empty.
        if (length < 5) return "";
        const bool frames = appBool("vorpix_frames");
        // Each level adds 3 characters to a first one of 5: a path of length 11 gives (11 + 1) / 3
        // - 1 = 3 levels, cut below at 5, 8 and 11 characters.
        const long levels = (length + 1) / 3 - 1;
        static const std::string separator = "<span class=\"breadcrumb\">&nbsp;&gt; </span>";
        std::vector<std::string> trail;
        for (long i = 1; i <= levels; ++i) trail.push_back(vb::Left(path, 3 * i + 2));
        // A level's row, as its own read or the read of the levels above answers it.
        struct LevelRow {
            Variant pageId, nodeId, title, type, online, breadcrumb;
        };
        auto rowOf = [](const platform::ado::Recordset& rs) {
            return LevelRow{rs["pageId"].Value(), rs["nodeId"].Value(), rs["title"].Value(),
                            rs["type"].Value(),   rs["online"].Value(), rs["breadcrumb"].Value()};
        };
        // Null counts as 0, so a row without an online or breadcrumb value fails the comparisons
        // with 1 below.
        auto numberIn = [](const Variant& v) { return v.isNull() ? 0.0 : vb::CDbl(v); };
        // The levels' rows in one read, where reads are kept (the first row of each path, as the
        // level's own read would answer it): the registry walks' read of the page and its
        // ancestors, which the page's design files ask too. A level it does not answer is read on
        // its own.
        std::vector<std::pair<std::string, LevelRow>> above;
        // When reads are not kept or the query is empty, this list stays empty and the loop below
        // reads each level by itself.
        if (keepingConnection(conn_))
            if (const std::string aboveQuery = registryWalksQuery("VORPIX_PAGES_LIVE", path); !aboveQuery.empty())
                for (auto rs = read(conn_, aboveQuery); !rs.Eof(); rs.MoveNext()) {
                    std::string nodeId = vb::TextOf(rs["nodeId"].Value());
                    if (std::none_of(above.begin(), above.end(), [&](const auto& a) { return a.first == nodeId; }))
                        above.emplace_back(std::move(nodeId), rowOf(rs));
                }
        std::string out, prefix;
        for (const std::string& level : trail) {
            auto known = std::find_if(above.begin(), above.end(), [&](const auto& a) { return a.first == level; });
            LevelRow row;
            if (known != above.end()) {
                // The levels differ in length, so no entry is looked up twice and its row can be
                // moved out.
                row = std::move(known->second);
            } else {
                auto rs = read(conn_, pageserver::breadcrumbQuery(level));
                // A level without a row is skipped, and a folder title waiting in prefix stays for
                // the next entry.
                if (rs.Eof()) continue;
                row = rowOf(rs);
            }
            std::string title = htmlEncode(vb::TextOf(row.title));
            // A folder with breadcrumb 1 lends its title to the next page: folder "News" above
            // page "Today" shows as "News&nbsp;-&nbsp;Today". Several such folders in a row add
            // up.
            if (vb::UCase(vb::Trim(vb::TextOf(row.type))) == "F") {
                if (numberIn(row.breadcrumb) == 1) prefix += title + "&nbsp;-&nbsp;";
                continue;
            }
            std::string text = prefix + title;
            if (vb::StrComp(level, path, vb::CompareMode::Text) == 0) {
                // The page asked for is shown without a link, whether it is online or not, because
                // this test comes before the online one.
                out += "<span class=\"breadcrumbActive\">" + text + "</span>" + separator;
            } else if (numberIn(row.online) == 1) {
                std::string id = idText(vb::CDbl(row.pageId));
                std::string href = frames ? "javascript:top.page('" + id + "','" + vb::TextOf(row.nodeId) + "')"
                                          : "/vrx.asp?pageId=" + id;
                out += "<a class=\"breadcrumb\" href=\"" + href + "\">" + text + "</a>" + separator;
            } else {
                out += "<span class=\"breadcrumb\">" + text + "&nbsp;&gt; </span>";
            }
            // A prefix serves one entry only. Folders at the very end of the path leave theirs
            // unused.
            prefix.clear();
        }
        if (out.empty()) return out;
        // The trail ends without its last separator: the whole separator element goes, or (after
        // an offline entry) the arrow inside the entry's span, so every span stays closed.
        static const std::string arrow = "&nbsp;&gt; </span>";
        // The arrow text is also the tail of the separator, so the longer one must be tested
        // first. The other branch removes the arrow's first 11 characters and keeps the last 7,
        // the closing span tag.
        if (out.ends_with(separator)) out.resize(out.size() - separator.size());
        else if (out.ends_with(arrow)) out.erase(out.size() - arrow.size(), arrow.size() - 7);
        return vb::Trim(out);
    });
}

// Writes the charset line first, then one META line for each live value of the page.
std::string cServer::getMetaDataHTML(std::string_view pageIdent) {
    return guarded("Error in function getMetaDataHTML  !", [&]() -> std::string {
        identity::PageRef ref = identity::resolve(conn_, pageIdent);
        const std::string& path = ref.nodeId;
        // Paths holding ".99", paths too short for a page and identifiers without a page id get no
        // metadata at all.
        if (path.find(".99") != std::string::npos || tree::length(path) < 5 || ref.pageId <= 0) return "";
        const std::string lang = tree::langOf(path);
        std::string out;
        std::string label = getCharsetLabel(lang);
        // Without a label only the charset line is left out; the META lines still follow.
        if (!label.empty())
            out = "<META HTTP-EQUIV=\"Content-Type\" content=\"text/html; charset=" + htmlEncode(label) + "\">\r\n";

        for (const auto& meta : pageserver::liveMetaValues(conn_, ref.pageId, path))
            out += "<META NAME=\"" + htmlEncode(meta.name) + "\" LANG=\"" + vb::UCase(lang) + "\" CONTENT=\"" +
                   htmlEncode(vb::Replace(meta.value, "\r", " ")) + "\">\r\n";
        return out;
    });
}

Variant cServer::getMetaTags(std::string_view site) {
    return guarded("Error in function getMetaTags  !", [&] { return pageserver::metaTagTable(conn_, site); });
}

// The second parameter is unnamed and ignored: the registry is asked with "L" whatever the caller
// passes. The style sheet and base template lookups below do the same.
std::string cServer::getTemplateFile(std::string_view pageIdent, std::string_view) {
    return guarded("Error in function getTemplateFile !", [&]() -> std::string {
        double id = identity::pageIdOf(conn_, pageIdent);
        // An id of 0 or less means no page, answered with an empty name before any registry is set
        // up.
        if (id <= 0) return "";
        Template registry(context_);
        // The registry works on this server's connection, so it must be connected before it is
        // asked.
        registry.connect(conn_);
        return registry.getTemplateFile(idText(id), "L");
    });
}

std::string cServer::getStylesheetFile(std::string_view pageIdent, std::string_view) {
    return guarded("Error in function getStylesheetFile !", [&]() -> std::string {
        double id = identity::pageIdOf(conn_, pageIdent);
        if (id <= 0) return "";
        StyleSheet registry(context_);
        registry.connect(conn_);
        return registry.getStylesheetFile(idText(id), "L");
    });
}

std::string cServer::getBaseTemplateFile(std::string_view pageIdent, std::string_view) {
    return guarded("Error in function getBaseTemplateFile !", [&]() -> std::string {
        double id = identity::pageIdOf(conn_, pageIdent);
        if (id <= 0) return "";
        BaseTemplate registry(context_);
        registry.connect(conn_);
        return registry.getBaseTemplateFile(idText(id), "L");
    });
}

// Matching ignores letter case because both texts are lower-cased, so the value also comes back in
// lower case.
std::string cServer::getParameterValue(std::string_view parameter, std::string_view queryString) {
    return guarded("Error in function getParameterValue !", [&]() -> std::string {
        std::string name = vb::LCase(vb::Trim(parameter));
        // Spaces are dropped and a comma separates like "&": "PageId=5, Lang=EN" becomes
        // "pageid=5&lang=en".
        std::string q = vb::Replace(vb::Replace(vb::LCase(queryString), " ", ""), ",", "&");
        std::size_t question = q.find('?');
        if (question != std::string::npos) q = q.substr(question + 1);
        // The leading "&" lets the first parameter match like the others, and only by its whole
        // name: "id" does not match inside "&pageid=5". Of duplicates, the first one wins.
        q = "&" + q;
        const std::string find = "&" + name + "=";
        std::size_t p = q.find(find);
        if (p == std::string::npos) return "";
        std::size_t start = p + find.size();
        // The search starts behind the parameter's own "&". In "&pageid=5&lang=en", "pageid" has p
        // = 0, start = 8 and end = 9, which gives "5"; "lang" finds no further "&" and takes the
        // rest.
        std::size_t end = q.find('&', p + 1);
        if (end == std::string::npos) return q.substr(start);
        // A name that itself holds "&" puts end before start; the subtraction would then wrap to a
        // huge length, so the answer is empty.
        return end >= start ? q.substr(start, end - start) : std::string();
    });
}

}  // namespace vorpix
