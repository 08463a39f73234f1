// cManager_links.cpp - link rewriting for the administration frame set: a click in a page view
// stays inside the administration.
//
// Pages of the same website open through top.page, documents through top.popup, other websites
// and external addresses through top.viewLink; links to missing pages or documents, to live
// pages that are off line, and links disabled with "[href]" get a tooltip and a status text. The
// calls are written in the link's own quote style (1: double-quoted attribute, single-quoted
// arguments; 2: the reverse), with a backslash before each argument quote when the tag stands
// inside a script string of the page ("{href}").
//
// Every text that lands in a call's argument (an address, a site code, a file name, a page
// reference) is escaped for a script string, twice when the tag itself stands in a script
// string, so that no address can end the call or the attribute; tooltip texts are HTML-encoded.
#include "cms/core/cManager.h"

#include <optional>
#include <string>
#include <string_view>

#include "cms/core/Quoting.h"
#include "cms/core/TreePath.h"
#include "cms/pageserver/LinkText.h"
#include "cms/pageserver/PageServerInternal.h"
#include "platform/com/ComError.h"

namespace vorpix {

namespace vb = platform::vb;
using pageserver::icontains;
using pageserver::ifind;
using pageserver::ireplace;
using pageserver::npos;
using pageserver::read;
using pageserver::replaceAll;
using platform::com::guarded;

namespace {

// How the calls are written for one tag.
struct CallForm {
    int style;    // 1 or 2
    bool script;  // the tag stands inside a script string

    // Style 1 with script set gives " around the attribute and \' around an argument; style 2
    // gives ' and \".
    std::string attributeQuote() const { return style == 1 ? "\"" : "'"; }
    std::string argumentQuote() const { return std::string(script ? "\\" : "") + (style == 1 ? "'" : "\""); }
    // `stored`: a name read from a row, not written in the attribute by the body, is also escaped
    // for the attribute it goes into.
    std::string arg(std::string_view text, bool stored = false) const {
        // The order mirrors how a browser reads the text: it decodes the attribute first and runs
        // the script afterwards, so script escaping is applied first and attribute encoding last.
        std::string escaped = jsQuote(text);
        if (script) escaped = jsQuote(escaped);
        return argumentQuote() + (stored ? htmlAttribute(escaped) : escaped) + argumentQuote();
    }
    // Leaves the attribute open on purpose: the caller cuts the old call out up to its
    // parenthesis, and the closing quote of the old attribute stays in the tag. So href="page(12)"
    // becomes href="javascript:top.page('12')".
    std::string pageAttribute(std::string_view id) const {
        return "href=" + attributeQuote() + "javascript:top.page(" + arg(id) + ")";
    }
    // For callers that replace only what stands between the quotes and keep href= and both quotes.
    std::string pageValue(std::string_view id) const { return "javascript:top.page(" + arg(id) + ")"; }
    // Open at the end like pageAttribute. makeLink changes the script name afterwards when the
    // site runs in frames.
    std::string otherWebsiteAttribute(std::string_view id) const {
        return "href=" + attributeQuote() + "javascript:top.viewLink(" + arg("/vrx.asp?pageId=" + std::string(id)) + ")";
    }
    std::string viewValue(std::string_view address) const { return "javascript:top.viewLink(" + arg(address) + ");"; }
    std::string popupAttribute(std::string_view site, std::string_view file, bool stored) const {
        return "href=" + attributeQuote() + "javascript:top.popup(" + arg(site) + "," + arg(file, stored) + ")";
    }
};

// The order matters: makeLink's mark uses the value as index into its label and status tables.
enum class Marking { PageNotFound, DocNotFound, PageOffline, LinkDisabled };

// Cuts each target attribute up to the next blank, or to the end of the tag, where the bracket is
// put back: <a href="x" target="_top"> becomes <a href="x" >. One blank on either side of the
// equals sign is taken out first so that such spellings are found too. Each round removes one
// occurrence, so the loop ends.
std::string removeTarget(std::string tag) {
    if (tag.empty()) return tag;
    tag = ireplace(ireplace(tag, "target =", "target="), "target= ", "target=");
    for (std::size_t at; (at = ifind(tag, "target=")) != npos;) {
        std::size_t blank = tag.find(' ', at);
        if (blank != npos)
            tag.erase(at, blank - at);
        else
            tag = tag.substr(0, at) + ">";
    }
    return tag;
}

// An error here is reported under the name removeStatus, not under this function's name.
std::string withoutStatus(const std::string& tag, int style) {
    return guarded("Error in function removeStatus !", [&] { return pageserver::withStatusHandler(tag, style, false); });
}

// A call written as the link's address, href="word(argument)" or href='word(argument)': where
// its attribute starts, its closing parenthesis and the argument as written; nothing when the tag
// has no such call with a closing parenthesis.
struct HrefCall {
    std::size_t start, close;
    std::string argument;
};

std::optional<HrefCall> hrefCall(const std::string& tag, std::string_view word) {
    const std::string call = "href=\"" + std::string(word) + "(";
    std::size_t start = ifind(tag, call);
    if (start == npos) start = ifind(tag, "href='" + std::string(word) + "(");
    // When neither spelling was found, start is npos and this search gives npos as well, so the
    // one test below covers both failures. The length of the double-quoted form serves for both,
    // as they differ in a single character: in href="page(12)" the prefix takes 11 characters and
    // the argument is 12.
    const std::size_t close = tag.find(')', start);
    if (close == npos) return std::nullopt;
    return HrefCall{start, close, tag.substr(start + call.size(), close - start - call.size())};
}

// The first "href=" + quote + one of the words, where the tag has it.
bool hrefWith(std::string_view tag, std::initializer_list<const char*> words) {
    // The word must follow the quote directly, so the same word later in the address does not
    // count, nor does an address without quotes.
    for (const char* q : {"href=\"", "href='"})
        for (const char* w : words)
            if (icontains(tag, std::string(q) + w)) return true;
    return false;
}

// A page in another language of the same site counts as another website. Case is ignored on both
// parts.
bool sameWebsite(std::string_view nodeId, std::string_view site, std::string_view lang) {
    return vb::LCase(tree::siteOf(nodeId)) == vb::LCase(site) && vb::LCase(tree::langOf(nodeId)) == vb::LCase(lang);
}

}  // namespace

// Looks a document up by its title within one site and gives its trimmed file name. The result is
// empty when no row matches; of several rows the first one read is used.
std::string cManager::getDocFile(std::string_view site, std::string_view title) {
    return guarded("Error in function getDocFile !", [&]() -> std::string {
        auto rs = read(conn_, "select doc_filename from VORPIX_DOCUMENTS where doc_site = '" +
                                  sqlQuote(vb::LCase(vb::Trim(site))) + "' and doc_title = N'" +
                                  sqlQuote(vb::Trim(title)) + "'");
        return rs.Eof() ? std::string() : pageserver::trimmedOf(rs, "doc_filename");
    });
}

// Rewrites one complete tag. The kinds of link are tested in a fixed order and the first match
// decides: disabled, edit link, page(), file(), page scripts, external address, anything else. The
// tag is a copy changed step by step, and the local helpers read it by reference, so they see its
// state at the moment they are called.
std::string cManager::makeLink(std::string_view site, std::string_view langIn, std::string_view modeIn, std::string tag,
                               std::string_view tagName) {
    return guarded("Error in function makeLink !", [&]() -> std::string {
        const std::string lang = vb::LCase(langIn);
        const std::string mode = vb::UCase(modeIn);
        const std::string name(tagName);

        // Adds the tooltip after the tag's name and the handlers before its closing bracket. It
        // works on the tag as it stands, so a caller that wants a rewritten address must store it
        // in tag first.
        auto mark = [&](Marking marking, int style) {
            static const double labels[] = {670, 671, 672, 673};
            static const char* status[] = {"vorpix_pageNotFound", "vorpix_docNotFound", "vorpix_pageOffline",
                                           "vorpix_linkDisabled"};
            // Disabled links are written in single quotes whatever style the caller passes.
            if (marking == Marking::LinkDisabled) style = 2;
            std::string t = encodedVocab(labels[static_cast<int>(marking)]);
            const std::string q = style == 1 ? "\"" : "'";
            // In a single-quoted attribute an apostrophe in the label would end the value.
            if (style != 1) t = replaceAll(t, "'", "&#39;");
            std::string insert = "<" + name + (marking == Marking::LinkDisabled ? "" : " class=" + q + "badLink" + q) +
                                 " alt=" + q + t + q + " title=" + q + t + q + " ";
            // The two added characters are the opening bracket and the blank, so for "a" three are
            // skipped; insert brings both back. If the name is not found, only the handlers are
            // added.
            std::size_t at = ifind(tag, "<" + name + " ");
            std::string out = at == npos ? tag : tag.substr(0, at) + insert + tag.substr(at + name.size() + 2);
            // An off-line page's link can still be clicked; the other three markings cancel the
            // click.
            std::string handler = std::string(marking == Marking::PageOffline ? "" : " onClick=" + q + "return false;" + q) +
                                  " onmouseover=" + q + "window.status=top." + status[static_cast<int>(marking)] +
                                  ";return true" + q + " onmouseout=" + q + "window.status=top.vorpix_empty;return true" +
                                  q + " >";
            return replaceAll(out, ">", handler);
        };

        // Tested before everything else, so a disabled link is not looked up at all.
        if (icontains(tag, "[href]")) return mark(Marking::LinkDisabled, 2);
        // The links that fillBodies writes into the edit frames call top.link.editBody and must
        // come through unchanged in design mode.
        if (mode == "D" && icontains(tag, "editBody")) return tag;
        bool script = false;
        // The mark is remembered and then turned into a plain href, so all later searches treat
        // both kinds of tag alike.
        if (icontains(tag, "{href}")) {
            script = true;
            tag = ireplace(tag, "{href}", "href");
        }
        // Two steps, so that href = "x" first becomes href= "x" and then href="x"; the searches
        // below expect the quote right after the equals sign.
        tag = ireplace(ireplace(tag, "href =", "href="), "href= ", "href=");

        const bool frames = vb::CBool(application_->Value("vorpix_frames"));
        // Runs twice at most: the second pass happens only after a default page was added to a
        // script address.
        for (int pass = 0;; ++pass) {
            int style = icontains(tag, "href=\"") ? 1 : 2;
            CallForm form{style, script};
            // Reads tag and style when it is called, so changes made to either further down are
            // included.
            auto finish = [&] { return withoutStatus(tag, style); };

            // --- a page of the tree, written page(id or path)
            if (hrefWith(tag, {"page("})) {
                tag = removeTarget(tag);
                const auto call = hrefCall(tag, "page");
                if (!call) return finish();
                std::string id = pageserver::unquoted(vb::LCase(call->argument));
                std::string nodeId;
                // A number is used as it is; anything else is taken as a node path and looked up.
                // nodeId then stays filled, which spares the lookup further down; empty means the
                // link gave a number.
                if (!tree::isNumericIdent(id)) {
                    nodeId = id;
                    const double found = getPageId(nodeId);
                    if (found <= 0) return mark(Marking::PageNotFound, style);
                    id = tree::idText(found);
                }
                const std::string before = tag.substr(0, call->start), after = tag.substr(call->close + 1);
                // Written before the status is checked, because a link marked as off line keeps
                // its click and needs the working call.
                tag = before + form.pageAttribute(id) + after;
                // -1 is treated as no such page and -2 as a page that is off line, which matters
                // in live mode only. Otherwise the value is the page number used in an address to
                // another website.
                const std::string status = tree::idText(getPgId(id, mode));
                if (status == "-1") return mark(Marking::PageNotFound, style);
                if (status == "-2" && mode == "L") return mark(Marking::PageOffline, style);
                if (nodeId.empty()) nodeId = getNodeId(vb::CDbl(platform::com::Variant(id)));
                if (!sameWebsite(nodeId, site, lang)) {
                    // Built again from before and after, since tag already holds the page call,
                    // which is meant for the same website only.
                    tag = before + form.otherWebsiteAttribute(status) + after;
                    if (frames) tag = ireplace(tag, "/vrx.asp", "/frameset.asp");
                }
                return finish();
            }

            // --- a document, written file(file name or title)
            if (hrefWith(tag, {"file("})) {
                tag = removeTarget(tag);
                const auto call = hrefCall(tag, "file");
                if (!call) return finish();
                std::string path = pageserver::unquoted(vb::Trim(call->argument));
                // Brings the name to forward slashes and real blanks before it is compared with
                // files and titles.
                path = ireplace(replaceAll(path, "\\", "/"), "%20", " ");
                std::string docSite(site);
                // A slash in third place marks a two-character site code: ab/plan.pdf looks for
                // plan.pdf in site ab, while plan.pdf alone stays in the current site. With ab/
                // nothing remains, and the document counts as not found.
                if (vb::Mid(path, 3, 1) == "/") {
                    docSite = vb::Left(path, 2);
                    path = vb::Mid(path, 4);
                }
                if (path.empty()) return mark(Marking::DocNotFound, style);
                // The name still holds an unfilled template tag, so there is nothing to look up
                // yet.
                if (path.find("<!--!") != npos) return finish();
                const std::string docDir = vb::TextOf(application_->Value("vorpix_doc_dir"));
                bool stored = false;
                // The text is tried as a file name first and as a title second; a file name found
                // by title must exist on disk too. The site code is appended directly to
                // vorpix_doc_dir, so that setting has to end with its own separator.
                if (!pageserver::docFileExists(docDir, docDir + docSite + "/" + path)) {
                    path = getDocFile(docSite, path);
                    if (path.empty() || !pageserver::docFileExists(docDir, docDir + docSite + "/" + path))
                        return mark(Marking::DocNotFound, style);
                    // This name came from the table and not from the tag, so popupAttribute has to
                    // encode it for the attribute.
                    stored = true;
                }
                tag = tag.substr(0, call->start) + form.popupAttribute(docSite, path, stored) + tag.substr(call->close + 1);
                return finish();
            }

            // --- the public page scripts
            const bool vrx = hrefWith(tag, {"vrx.asp", "/vrx.asp"});
            if (vrx || hrefWith(tag, {"frameset.asp", "/frameset.asp"})) {
                const std::string script_ = vrx ? "/vrx.asp" : "/frameset.asp";
                tag = removeTarget(tag);
                // Gives the relative spelling its leading slash, so that the searches below need
                // only one form. An address that has the slash already does not match.
                for (const char* q : {"href=\"", "href='"})
                    tag = ireplace(tag, std::string(q) + script_.substr(1), std::string(q) + script_);
                std::size_t start = ifind(tag, "href=\"" + script_), closing = npos;
                if (start != npos) {
                    closing = tag.find('"', start + 6);
                    if (!vrx) style = 1;
                } else {
                    start = ifind(tag, "href='" + script_);
                    if (start != npos) closing = tag.find('\'', start + 6);
                    if (!vrx) style = 2;
                }
                // form was built with the earlier style and holds its own copy, so it has to
                // follow.
                form.style = style;
                if (start == npos || closing == npos) return finish();
                const std::string address = tag.substr(start + 6, closing - start - 6);
                // Puts a new value between the existing quotes. start and closing are positions in
                // the present tag, so this must be called before tag is changed again.
                auto withValue = [&](const std::string& value) {
                    return tag.substr(0, start + 6) + value + tag.substr(closing);
                };
                // The character before the name is part of the search, so a longer parameter name
                // that merely ends in pageId is not taken for it.
                std::size_t at = ifind(address, "?pageId=");
                if (at == npos) at = ifind(address, "&pageId=");
                if (at == npos) {
                    // The default page goes into the href value itself, so the next pass finds it.
                    if (pass > 0) return finish();
                    const std::string d = vb::TextOf(application_->Value("vrx_default_pageId"));
                    // With 7 as default page, /vrx.asp?x=1 becomes /vrx.asp?pageId=7&x=1 and
                    // /vrx.asp becomes /vrx.asp?pageId=7.
                    tag = withValue(icontains(address, script_ + "?")
                                        ? ireplace(address, script_ + "?", script_ + "?pageId=" + d + "&")
                                        : ireplace(address, script_, script_ + "?pageId=" + d));
                    continue;
                }
                // Both search texts are 8 characters long, so the number starts at at + 8 and runs
                // to the next ampersand or to the end of the address.
                std::size_t amp = address.find('&', at + 8);
                std::string id = address.substr(at + 8, amp == npos ? npos : amp - at - 8);
                if (id.find("<!--!") != npos) return finish();
                std::string nodeId;
                if (!tree::isNumericIdent(id)) {
                    nodeId = id;
                    const double found = getPageId(nodeId);
                    if (found <= 0) return mark(Marking::PageNotFound, style);
                    id = tree::idText(found);
                }
                const std::string status = tree::idText(getPgId(id, mode));
                if (status == "-1") return mark(Marking::PageNotFound, style);
                if (status == "-2" && mode == "L") {
                    // The page call has to be in the tag before it is marked, as the click stays
                    // active.
                    tag = withValue(form.pageValue(id));
                    return mark(Marking::PageOffline, style);
                }
                if (nodeId.empty()) nodeId = getNodeId(vb::CDbl(platform::com::Variant(id)));
                if (!sameWebsite(nodeId, site, lang)) {
                    tag = ireplace(withValue(form.viewValue(address)), "pageId=" + id, "pageId=" + status);
                    // Whichever script the author wrote, the link ends up on the one that fits the
                    // vorpix_frames setting.
                    if (vrx && frames) tag = ireplace(tag, "/vrx.asp", "/frameset.asp");
                    if (!vrx && !frames) tag = ireplace(tag, "/frameset.asp", "/vrx.asp");
                    return finish();
                }
                // The whole address gives way to the call, so parameters other than pageId are
                // dropped: /vrx.asp?pageId=12&x=1 becomes javascript:top.page('12').
                tag = withValue(form.pageValue(id));
                return finish();
            }

            // --- an external address
            if (hrefWith(tag, {"http://", "https://", "ftp://", "file://", "gopher://", "wais://"})) {
                tag = removeTarget(tag);
                std::size_t start = ifind(tag, "href=\""), closing = npos;
                if (start != npos) {
                    closing = tag.find('"', start + 6);
                } else {
                    start = ifind(tag, "href='");
                    if (start != npos) closing = tag.find('\'', start + 6);
                }
                if (start == npos || closing == npos) return finish();
                // The complete address becomes the argument of top.viewLink, and the original
                // quotes around it stay.
                tag = tag.substr(0, start + 6) + form.viewValue(tag.substr(start + 6, closing - start - 6)) +
                      tag.substr(closing);
                return finish();
            }

            // --- anything else keeps its address; only a new window stays a new window
            if (!icontains(tag, "target=_blank") && !icontains(tag, "target=\"_blank\"") &&
                !icontains(tag, "target='_blank'"))
                tag = removeTarget(tag);
            return finish();
        }
    });
}

// Any mode but L is turned into D here, so makeLink gets one of the two values it compares with.
// rewriteLinkTags finds the tags and puts makeLink's result in their place.
std::string cManager::buildLinks(std::string_view html, std::string_view site, std::string_view lang,
                                 std::string_view mode) {
    return guarded("Error in function buildLinks !", [&]() -> std::string {
        const std::string m = vb::UCase(mode) == "L" ? "L" : "D";
        return pageserver::rewriteLinkTags(html, [&](const std::string& tag, std::string_view tagName) {
            return makeLink(site, lang, m, tag, tagName);
        });
    });
}

// flag chooses the quotes of the added attributes, double when true and single when false, so that
// they suit the text around the tags.
std::string cManager::disableLinks(std::string_view str, bool flag) {
    const std::string t = encodedVocab(2587);
    const std::string q = flag ? "\"" : "'";
    const std::string title = flag ? t : replaceAll(t, "'", "&#39;");
    // The blank in the search text keeps this from matching area tags, which are handled
    // separately in the next step.
    std::string out = ireplace(str, "<a ", "<a onClick=" + q + "return false;" + q + " title=" + q + title + q + " ");
    return ireplace(out, "<area ", "<area onClick=" + q + "return false;" + q + " title=" + q + title + q + " ");
}

}  // namespace vorpix
