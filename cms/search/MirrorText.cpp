// MirrorText.cpp - metadata lines and live bodies for the mirror files.
#include "cms/search/MirrorText.h"

#include "cms/core/PageIdentity.h"
#include "cms/core/Quoting.h"
#include "cms/core/TemplateMarkup.h"
#include "cms/core/TreePath.h"
#include "platform/ado/Recordset.h"
#include "platform/vb/Conversions.h"
#include "platform/vb/Strings.h"

namespace vorpix::mirror {

namespace vb = platform::vb;
using platform::ado::Recordset;
using platform::com::Variant;

namespace {

// Builds, from live rows, the two parts of a mirror file that depend on the page: its head lines
// and its text with the bodies filled in. metaDataLines turns the path into a page id, takes the
// character set from charsetLabel, and sends each row marked inherited through inheritedValue.
// fillLiveBodies works apart from these, on a page id and a text handed to it. Nothing is kept
// between calls, so each lookup is a query of its own.
std::string charsetLabel(const Variant& conn, const std::string& lang) {
    Recordset rs;
    rs.Open("select charset_label from VORPIX_LANGUAGES a inner join VORPIX_CHARSETS b on a.charset_id = b.charset_id "
            "where a.lang = '" + sqlQuote(lang) + "'",
            conn);
    return rs.Eof() ? std::string() : vb::Trim(vb::TextOf(rs.Fields("charset_label").Value()));
}

// The value of a definition marked inherited: the nearest ancestor's own value; a missing row on
// the way ends the search without a value.
std::string inheritedValue(const Variant& conn, std::string path, const std::string& metaId) {
    // Starts at the parent, because the page's own row is the one marked inherited. If the
    // parent's row is inherited too and the grandparent holds "news" as its own, the second round
    // returns "news".
    for (path = tree::parentPath(path); tree::length(path) > 4; path = tree::parentPath(path)) {
        double ancestor = identity::getPageId(conn, path);
        Recordset rs;
        rs.Open("select metaData_value, metaData_inherited from VORPIX_PAGES_METADATA_LIVE where metaData_pageId = " +
                    tree::idText(ancestor) + " and metaData_id = " + metaId,
                conn);
        if (rs.Eof()) return "";
        // An own value that is empty also ends the search here; metaDataLines then drops the line.
        if (vb::CInt(rs.Fields("metaData_inherited").Value()) == 0) return vb::TextOf(rs.Fields("metaData_value").Value());
    }
    return "";
}

}  // namespace

std::string metaDataLines(const Variant& conn, std::string_view nodeId) {
    const std::string path = tree::normalizeIdent(nodeId);
    const double pageId = identity::getPageId(conn, path);
    if (!tree::namesPage(pageId, path) || tree::inSystemBranch(path)) return "";
    const std::string lang = tree::langOf(path);
    std::string lines;
    const std::string label = charsetLabel(conn, lang);
    if (!label.empty()) lines += "<META HTTP-EQUIV=\"Content-Type\" CONTENT=\"text/html; CHARSET=" + label + "\">\r\n";
    Recordset rs;
    // The left join keeps a value whose definition has no row in VORPIX_METADATA.
    rs.Open("select a.metaData_id, b.metaData_name, a.metaData_value, a.metaData_inherited "
            "from VORPIX_PAGES_METADATA_LIVE a left outer join VORPIX_METADATA b on a.metaData_id = b.metaData_id "
            "where a.metaData_pageId = " + tree::idText(pageId),
            conn, platform::ado::CursorType::Dynamic);
    for (; !rs.Eof(); rs.MoveNext()) {
        std::string value = vb::CInt(rs.Fields("metaData_inherited").Value()) == 0
                                ? vb::TextOf(rs.Fields("metaData_value").Value())
                                : inheritedValue(conn, path, vb::CStr(rs.Fields("metaData_id").Value()));
        if (value.empty()) continue;
        // A CR LF inside a value becomes one space, so "a", CR LF, "b" reads "a b" and the META
        // line stays on one line.
        lines += "<META NAME=\"" + vb::TextOf(rs.Fields("metaData_name").Value()) + "\" LANG=\"" + vb::UCase(lang) +
                 "\" CONTENT=\"" + vb::Replace(value, "\r\n", " ") + "\">\r\n";
    }
    return lines;
}

std::string fillLiveBodies(const Variant& conn, double pageId, std::string text) {
    // Goes before the numbering, so a placeholder that stands only inside an "edit" block does not
    // count: with number 2 lost this way, number 3 is not reached.
    markup::replaceAllBlocks(text, "edit", "");
    for (int n = 1;; ++n) {
        const std::string name = "vorpix_body_" + std::to_string(n);
        const bool tag = markup::tagExists(text, name);
        if (!tag && !markup::blockExists(text, name)) break;
        std::string body;
        Recordset rs;
        rs.Open("select bodyType, feedId, bodyText from VORPIX_BODIES_LIVE where pageId = " + tree::idText(pageId) +
                    " and bodyId = " + std::to_string(n),
                conn);
        // A missing row and a body of another type both leave the body empty.
        if (!rs.Eof() && vb::CInt(rs.Fields("bodyType").Value()) == 1)
            body = vb::Trim(vb::TextOf(rs.Fields("bodyText").Value()));
        rs.Close();
        if (body.empty()) body = "&nbsp;";
        // Where a number has both a tag and a block, the tag is filled and the block stays.
        if (tag)
            markup::replaceTag(text, name, body);
        else
            markup::replaceBlock(text, name, body);
    }
    return text;
}

}  // namespace vorpix::mirror
