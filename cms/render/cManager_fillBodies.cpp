// cManager_fillBodies.cpp - a page's bodies put into their placeholders for the administration:
// in red edit frames with the feed lists and the edit form, in grey frames when the request asks
// for borders, or plain.
//
// The frame pieces hold the body's tags (bodyId, bodyType, feedId, bodyLink, alt), filled before
// the body's own text is put in, so tags inside a body are never touched. Texts that come from
// the database (feed names, a body block's description) are escaped for the script string or
// the attribute they land in.
#include "cms/core/cManager.h"

#include "cms/core/HTMLTemplate.h"
#include "cms/core/PageIdentity.h"
#include "cms/core/VariantTable.h"
#include "cms/pageserver/LinkText.h"
#include "cms/pageserver/PageServerInternal.h"
#include "platform/asp/Request.h"
#include "platform/asp/Server.h"
#include "platform/asp/UrlCoding.h"
#include "platform/com/ComError.h"

namespace vorpix {

namespace vb = platform::vb;
using pageserver::read;
using platform::com::guarded;
using platform::com::Variant;

namespace {

// Closes the cell, row and table that redHead and greyHead both leave open, so a change to the
// nesting at the end of either head must be matched here.
constexpr const char* kTail = "</td></tr></table>";

// The outer table's first row is the red bar with the body's link and the setup icon; the second
// row is left open for the body's text. Both arguments go in as they come, so the caller passes
// nodeId already escaped for a script string and the label already encoded. The bodyId, bodyType
// and feedId tags stand unquoted as script arguments, so they must be filled with numbers.
std::string redHead(const std::string& nodeId, const std::string& setupLabel) {
    return "<a name=\"#body<!--!bodyId!-->\"></a><table class=\"bodyborder\" width=\"100%\" height=\"100%\" border=\"0\" "
           "cellspacing=\"1\" cellpadding=\"3\">"
           "<tr bgcolor=\"#bb0000\"><td align=\"center\" width=\"100%\">"
           "<table cellspacing=\"0\" cellpadding=\"0\"><tr>"
           "<td align=\"right\" height=\"18\" nowrap><!--!bodyLink!--></td>"
           "<td align=\"left\" nowrap>&nbsp;<a class=\"bodyLink\" href=\"javascript:top.link.setupBody('" +
           nodeId +
           "',<!--!bodyId!-->,<!--!bodyType!-->,<!--!feedId!-->)\" "
           "onclick=\"blur();\" onmouseover=\"window.status='';return true\" title=\"" +
           setupLabel + "\"><img src=\"/vorpix/images/body_setup.gif\" border=\"0\" alt=\"" + setupLabel +
           "\" width=\"13\" height=\"11\"></a></td></tr></table>"
           "</td></tr><tr height=\"100%\"><td valign=\"top\">";
}

// The result still carries bodyId and alt tags of its own. It goes into the bodyLink tag of
// redHead, and the replacements made after that fill them.
std::string editLink(const std::string& nodeId, const std::string& bodyWord) {
    return "<a class=\"bodyLink\" href=\"javascript:top.link.editBody('" + nodeId +
           "','<!--!bodyId!-->')\" onmouseover=\"window.status='';return true\" title=\"<!--!alt!-->\">" + bodyWord +
           " <!--!bodyId!--></a>";
}

// Stands in for editLink when the body's type is not 1: the same caption, but no call to editBody
// and no alt tag.
std::string plainBodyLink(const std::string& bodyWord) {
    return "<span class=\"bodyLink\" onmouseover=this.style.cursor='default'>" + bodyWord + " <!--!bodyId!--></span>";
}

// bodyId is the only tag left open here, so one head built per page serves all its bodies. The
// copy button stores the node and body number in top.content before it calls copyBody, which takes
// no arguments.
std::string greyHead(const std::string& nodeId, const std::string& bodyWord, const std::string& copyLabel) {
    return "<table class=\"bodyborder\" width=\"100%\" height=\"100%\" border=\"0\" cellspacing=\"1\" cellpadding=\"3\">"
           "<tr bgcolor=\"#c6c3c6\"><td width=\"100%\">"
           "<table cellspacing=\"0\" cellpadding=\"0\"><tr>"
           "<td width=\"100%\" height=\"18\" class=\"bodyheader\" align=\"center\" nowrap>" +
           bodyWord +
           "&nbsp<!--!bodyId!--></td>"
           "<td align=\"right\" width=\"20\" nowrap><img id=\"copy<!--!bodyId!-->\" src=\"/vorpix/images/body_copy_up.gif\" "
           "border=\"0\" alt=\"" +
           copyLabel + "\" width=\"15\" height=\"15\" onClick=\"top.content.nodeId='" + nodeId +
           "';top.content.bodyId='<!--!bodyId!-->';top.link.copyBody()\" onmouseover=\"buttonOver('copy','<!--!bodyId!-->')\" "
           "onmouseOut=\"buttonOut('copy','<!--!bodyId!-->')\" onmousedown=\"buttonDown('copy','<!--!bodyId!-->')\" "
           "onmouseup=\"buttonOver('copy','<!--!bodyId!-->')\"></td></tr></table>"
           "</td></tr><tr height=\"100%\"><td valign=\"top\">";
}

// One form serves the whole page: html, pageId and bodyId are empty here, while job and mode are
// fixed to save and D, so a post from it names the design copy.
const char* kEditForm =
    "<div id=\"bodySetup\" name=\"bodySetup\" style=\"position:absolute; top:0px; left:0px; display:'none'; "
    "z-index:99;\"></div><form action=\"view.asp\" method=\"post\" name=\"editBody\" "
    "onsubmit=\"top.link.breakItUp()\"><input type=\"hidden\" name=\"html\" value=\"\"><input type=\"hidden\" "
    "name=\"pageId\" value=\"\"><input type=\"hidden\" name=\"bodyId\" value=\"\"><input type=\"hidden\" name=\"job\" "
    "value=\"save\"><input type=\"hidden\" name=\"mode\" value=\"D\"></form><script language=\"JavaScript\">"
    "document.onclick = click;</script>";

// A request value looked up in the web server's order: query string, form, cookies.
std::string requestValue(const platform::asp::Request* request, std::string_view key) {
    // Without a request the answer is empty, which fillBodies takes as borders switched off.
    if (!request) return "";
    return vb::TextOf(request->Item(key));
}

}  // namespace

// Works on the page's html in three steps: the feed lists and edit form are put in or the edit
// blocks removed, then each numbered body is read and framed, then the finished text is returned.
// The result is empty when nobody is logged in, when pageIdent resolves to no page, or when the
// page's tree::length is below 5.
std::string cManager::fillBodies(std::string_view pageIdent, std::string_view mode, std::string_view html,
                                 bool editFlag) {
    return guarded("Error in function fillBodies !", [&]() -> std::string {
        if (loginId_ <= 0) return "";
        const identity::PageRef page = identity::resolve(conn_, pageIdent);
        if (page.pageId <= 0 || tree::length(page.nodeId) < 5) return "";
        // Only the first letter counts, in either case: "live" and "L" read the live table, and
        // anything else, an empty mode included, reads the design table.
        const bool live = vb::UCase(vb::Left(mode, 1)) == "L";
        const std::string bodies = live ? "VORPIX_BODIES_LIVE" : "VORPIX_BODIES_DESIGN";
        const std::string site = tree::siteOf(page.nodeId), lang = tree::langOf(page.nodeId);
        // The node path lands in script strings of the frames.
        const std::string nodeId = jsQuote(page.nodeId);
        auto encode = [this](std::string_view t) {
            return server_ ? server_->HTMLEncode(t) : platform::asp::htmlEncode(t);
        };

        // p holds the page through the whole call. w is a scratch template used for feed entries
        // and then for frame heads, so each use has to begin with setStrVal.
        HTMLTemplate p(context_);
        p.setStrVal(std::string(html));
        HTMLTemplate w(context_);
        // Kept in a member and set anew on each call, before the frame is chosen. Only the word
        // "true" in any case switches borders on; "1" does not.
        borders_ = vb::LCase(requestValue(request_.get(), "vorpix_borders")) == "true";
        const std::string bodyWord = encodedVocab(2585);

        std::string head;
        if (editFlag) {
            struct FeedList {
                const char* block;
                const char* idTag;
                const char* nameTag;
                Variant list;
            } lists[] = {{"htmlFeeds", "htmlFeedId", "htmlFeedName", getHTMLfeedList(site, lang)},
                         {"xmlFeeds", "xmlFeedId", "xmlFeedName", getXMLfeedList(site, lang)}};
            for (auto& l : lists) {
                // The block's content is the pattern for one entry. The block is replaced once,
                // after the loop, by all entries joined; an empty list leaves nothing in its
                // place.
                const std::string pattern = p.extractBlock(l.block);
                std::string entries;
                for (std::size_t i = 0; i < tableRows(l.list); ++i) {
                    w.setStrVal(pattern);
                    // Counts from 0 and starts again for the second list.
                    w.replaceTag("feedNr", std::to_string(i));
                    w.replaceTag(l.idTag, vb::TextOf(tableAt(l.list, 0, i)));
                    // The entry stands in a script of the page: a name must not end its string or the
                    // script element.
                    w.replaceTag(l.nameTag, vb::Replace(w.jsEncode(vb::TextOf(tableAt(l.list, 1, i))), "<", "\\x3C"));
                    entries += w.strVal();
                }
                p.replaceBlock(l.block, entries);
            }
            head = redHead(nodeId, encodedVocab(2586));
            // Done before any body is filled in, so a closing body tag inside a body's text does
            // not bring in another form. A page without that tag gets no form.
            if (pageserver::ifind(p.strVal(), "</body>") != std::string::npos)
                p.setStrVal(pageserver::ireplace(p.strVal(), "</body>", std::string(kEditForm) + "</body>"));
        } else {
            if (borders_) head = greyHead(nodeId, bodyWord, encodedVocab(846));
            // Outside edit mode the parts of the page meant for editing go; in edit mode they stay
            // in the text.
            p.replaceAllBlocks("edit", "");
        }

        // Bodies must be numbered from 1 without a gap: with marks 1, 2 and 4 the loop ends at 3,
        // and 4 is left unfilled.
        for (int n = 1;; ++n) {
            // The number is narrowed to 16 bits for getBody below, so the loop raises an overflow
            // error before it could wrap.
            if (n > 32767) platform::com::raise(platform::com::err::Overflow);
            const std::string mark = "vorpix_body_" + std::to_string(n);
            // A body's place is either a single tag or a block around a description. When both
            // exist under one number, the tag is the one filled.
            const bool tag = p.tagExists(mark);
            if (!tag && !p.blockExists(mark)) break;
            // These values stand when the body has no row yet: it counts as type 1 with empty
            // text, so it is shown as a blank that can be edited.
            std::int16_t type = 1, feed = 0;
            std::string text;
            {
                // The inner braces end the recordset's life before getBody is called.
                auto rs = read(conn_, "select bodyType, feedId, bodyText from " + bodies + " where pageId = " +
                                          tree::idText(page.pageId) + " and bodyId = " + std::to_string(n));
                if (!rs.Eof()) {
                    feed = vb::CInt(rs["feedId"].Value());
                    type = vb::CInt(rs["bodyType"].Value());
                    if (type == 1) text = vb::Trim(vb::TextOf(rs["bodyText"].Value()));
                }
            }
            if (type != 1)
                text = getBody(tree::idText(page.pageId), static_cast<std::int16_t>(n), type, feed, live ? "L" : "D");
            // Gives an empty body some content, in a frame or without one.
            if (text.empty()) text = "&nbsp;";

            std::string framed = text;
            if (editFlag) {
                w.setStrVal(head);
                // Must come first: the link brings further bodyId and alt tags with it, which
                // would stay unfilled if those were replaced before it.
                w.replaceTag("bodyLink", type == 1 ? editLink(nodeId, bodyWord) : plainBodyLink(bodyWord));
                w.replaceTag("bodyId", std::to_string(n));
                w.replaceTag("bodyType", std::to_string(type));
                w.replaceTag("feedId", std::to_string(feed));
                // Only a block has a description to show; for a tag the tooltip is empty.
                w.replaceTag("alt", tag ? std::string() : encode(p.extractBlock(mark)));
                framed = w.strVal() + text + kTail;
            } else if (borders_) {
                w.setStrVal(head);
                w.replaceTag("bodyId", std::to_string(n));
                framed = w.strVal() + text + kTail;
            }
            if (tag)
                p.replaceTag(mark, framed);
            else
                p.replaceBlock(mark, framed);
        }
        return p.strVal();
    });
}

}  // namespace vorpix
