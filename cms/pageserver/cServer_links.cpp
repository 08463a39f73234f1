// cServer_links.cpp - the public link rewriting: site-neutral "page(" and "file(" links and
// "vrx.asp" / "frameset.asp" addresses become the addresses the visitor's browser needs.
//
// All searches and replacements ignore letter case. The markers they look for are ASCII, so the
// comparison folds ASCII letters only, which keeps every position a byte position.
#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <optional>

#include "cms/core/BatchReads.h"
#include "cms/core/DayTime.h"
#include "cms/core/FewKeys.h"
#include "cms/core/PageIdentity.h"
#include "cms/core/Quoting.h"
#include "cms/pageserver/LinkText.h"
#include "cms/pageserver/PageServerInternal.h"
#include "cms/pageserver/VisitorInternal.h"
#include "platform/asp/ObjectContext.h"
#include "platform/com/ComError.h"
#include "platform/com/NoCase.h"
#include "platform/fso/FileSystemObject.h"

namespace vorpix {

namespace vb = platform::vb;
using pageserver::idText;
using pageserver::read;
using pageserver::textOf;
using platform::com::guarded;
using platform::com::Variant;

namespace {

using pageserver::icontains;
using pageserver::ifind;
using pageserver::ireplace;
using pageserver::npos;
using pageserver::ireplaceIn;
using pageserver::replaceAll;
using pageserver::unquoted;

struct ScriptCall {
    const char* page;
    const char* popup;
    const char* separator;
    const char* closing;
};

// By script-string marker, then quote style (1 double, 2 single).
const ScriptCall& scriptCall(bool scriptString, int quote) {
    static const ScriptCall calls[2][2] = {
        {{"href=\"javascript:top.page('", "href=\"javascript:top.popup('", "','", "')"},
         {"href='javascript:top.page(\"", "href='javascript:top.popup(\"", "\",\"", "\")"}},
        {{"href=\"javascript:top.page(\\'", "href=\"javascript:top.popup(\\'", "\\',\\'", "\\')"},
         {"href='javascript:top.page(\\\"", "href='javascript:top.popup(\\\"", "\\\",\\\"", "\\\")"}},
    };
    return calls[scriptString ? 1 : 0][quote == 1 ? 0 : 1];
}

// The markers of a page address (vrx) or a frame-set address, as written in a tag.
struct AddressMarkers {
    std::string_view slashed;  // "/vrx.asp"
    std::string_view doubleQuoted, doubleQuotedSlashed, singleQuoted, singleQuotedSlashed;
};
const AddressMarkers& addressMarkers(bool vrx) {
    static constexpr AddressMarkers kMarkers[2] = {
        {"/frameset.asp", "href=\"frameset.asp", "href=\"/frameset.asp", "href='frameset.asp", "href='/frameset.asp"},
        {"/vrx.asp", "href=\"vrx.asp", "href=\"/vrx.asp", "href='vrx.asp", "href='/vrx.asp"},
    };
    return kMarkers[vrx ? 1 : 0];
}

std::string removeStatus(const std::string& tag, int quote) {
    return guarded("Error in function RemoveStatus !", [&] { return pageserver::withStatusHandler(tag, quote, true); });
}

// Links to a frame-set address leave the frames.
std::string frameSetTarget(std::string tag) {
    if (!icontains(tag, "target=")) {
        std::size_t last = tag.rfind('>');
        if (last != npos) tag.replace(last, 1, " target=_top>");
        return tag;
    }
    ireplaceIn(tag, "_self", "_top");
    ireplaceIn(tag, "_parent", "_top");
    return tag;
}

// What the tag's "href" places are followed by, letter case ignored, all in one walk: for each
// kind, whether searching the tag for "href=" joined to one of its beginnings finds it, and
// where the public addresses written whole first stand.
struct HrefKinds {
    bool doubleQuoted = false;  // "\""
    bool page = false, vrx = false, frameset = false, file = false;
    bool external = false;  // an address of the outside world
    // The address's name written in braces or brackets, or with a space after it or after its
    // "=": such a tag is made plain first (nearly none is, and is then left without a search).
    bool odd = false;
    bool bare[2] = {false, false};  // by vrx (1) or frame set (0): the address without its "/"
    // By vrx or frame set, then quote (0 double, 1 single): the first "href=" that the quote and
    // the address with its "/" follow.
    std::size_t slashed[2][2] = {{npos, npos}, {npos, npos}};
    // By quote, the first "href=" that the quote and "page(" or "file(" follow.
    std::size_t pageAt[2] = {npos, npos}, fileAt[2] = {npos, npos};
};

// Where the walk saw the tag, the first of `at` (by quote, double first) that stands.
std::size_t firstOf(const std::size_t (&at)[2]) { return at[0] != npos ? at[0] : at[1]; }

// Which of the target names the tag holds, letter case ignored, in one walk over its "_".
struct TargetWords {
    bool parent = false, top = false, blank = false, self = false;
};

TargetWords targetWords(std::string_view tag) {
    TargetWords words;
    for (std::size_t at = tag.find('_'); at != npos; at = tag.find('_', at + 1)) {
        const std::string_view rest = tag.substr(at + 1);
        auto is = [&](std::string_view w) {
            return rest.size() >= w.size() && platform::com::iequals(rest.substr(0, w.size()), w);
        };
        words.parent = words.parent || is("parent");
        words.top = words.top || is("top");
        words.blank = words.blank || is("blank");
        words.self = words.self || is("self");
    }
    return words;
}

HrefKinds hrefKinds(std::string_view tag) {
    HrefKinds kinds;
    for (std::size_t at = 0; (at = ifind(tag, "href", at)) != npos; ++at) {
        if (at > 0 && (tag[at - 1] == '{' || tag[at - 1] == '[')) kinds.odd = true;
        const std::string_view after = tag.substr(at + 4);
        if (after.starts_with(' ') || after.starts_with("= ")) kinds.odd = true;
        if (!after.starts_with('=')) continue;
        const std::string_view rest = after.substr(1);
        // Every beginning but the bare quote is looked for after either quote.
        if (rest.empty() || (rest[0] != '"' && rest[0] != '\'')) continue;
        const int quote = rest[0] == '"' ? 0 : 1;
        if (quote == 0) kinds.doubleQuoted = true;
        const std::string_view word = rest.substr(1);
        if (word.empty()) continue;
        auto starts = [&](std::string_view w) {
            return word.size() >= w.size() && platform::com::iequals(word.substr(0, w.size()), w);
        };
        // Only the beginnings of the address's first letter are compared.
        auto framesOrVrx = [&](int vrx, std::string_view name) {
            bool& kind = vrx ? kinds.vrx : kinds.frameset;
            if (starts(name)) {
                kind = kinds.bare[vrx] = true;
            } else if (word[0] == '/' && word.size() > name.size() &&
                       platform::com::iequals(word.substr(1, name.size()), name)) {
                kind = true;
                if (kinds.slashed[vrx][quote] == npos) kinds.slashed[vrx][quote] = at;
            }
        };
        switch (platform::com::asciiLower(word[0])) {
            case 'p':
                if (starts("page(")) {
                    kinds.page = true;
                    if (kinds.pageAt[quote] == npos) kinds.pageAt[quote] = at;
                }
                break;
            case 'v': framesOrVrx(1, "vrx.asp"); break;
            case '/':
                framesOrVrx(1, "vrx.asp");
                framesOrVrx(0, "frameset.asp");
                break;
            case 'f':
                framesOrVrx(0, "frameset.asp");
                if (starts("file(")) {
                    kinds.file = true;
                    if (kinds.fileAt[quote] == npos) kinds.fileAt[quote] = at;
                }
                kinds.external = kinds.external || starts("ftp://") || starts("file://");
                break;
            case 'h': kinds.external = kinds.external || starts("http://") || starts("https://"); break;
            case 'g': kinds.external = kinds.external || starts("gopher://"); break;
            case 'w': kinds.external = kinds.external || starts("wais://"); break;
            default: break;
        }
    }
    return kinds;
}

// The design rows of a few paths and ids, where reads do not go ahead (SQLite), as equalities: a
// list "in (...)" costs that engine a temporary index of its own, equalities on the two columns are
// looked up one by one. "" where the lists are no such few (the same column's equalities would be
// taken as a list again, many would make a deep expression) or an id is no finite number.
std::string equalitiesOf(const std::vector<std::string>& paths, const std::vector<double>& ids) {
    if (paths.empty() || ids.empty() || paths.size() + ids.size() > kFewKeys) return {};
    std::string out;
    out.reserve(24 * (paths.size() + ids.size()));
    for (const auto& path : paths) {
        out.append(out.empty() ? "nodeId = '" : " or nodeId = '");
        appendSqlQuoted(out, path);
        out.push_back('\'');
    }
    for (double id : ids) {
        if (!std::isfinite(id)) return {};
        out.append(" or pageId = ").append(idText(id));
    }
    return out;
}

// A page type names a folder, as UCase(Trim(type)) = "F" tells, without copying the text.
bool folderType(const Variant& type) {
    if (!type.isString()) return vb::UCase(vb::Trim(vb::TextOf(type))) == "F";
    std::string_view t = type.asString();
    while (!t.empty() && t.front() == ' ') t.remove_prefix(1);
    while (!t.empty() && t.back() == ' ') t.remove_suffix(1);
    return t == "F" || t == "f";
}

}  // namespace

struct cServer::LinkWalk {
    bool settingsRead = false;  // by the first link, as each link would read them
    bool check = false;         // links to missing or off-line pages and documents are removed
    bool frames = false;        // the site is shown in frames
    std::string day;            // of isPage's answers
    pageserver::DocumentFiles docs;
};

std::string cServer::makeLink(std::string_view site, std::string tag, std::string_view tagName, LinkWalk& walk) {
    return guarded("Error in function makeLink !", [&]() -> std::string {
        const bool isArea = tagName == "area";
        if (!walk.settingsRead) {
            walk.check = appBool("vorpix_hyperlink_check");
            walk.frames = appBool("vorpix_frames");
            walk.day = vorpix::today();
            walk.settingsRead = true;
        }
        const bool check = walk.check;
        const bool frames = walk.frames;
        pageserver::DocumentFiles& docs = walk.docs;
        bool scriptString = false;
        // The tag is changed in place: most replacements find nothing and then copy nothing.
        HrefKinds kinds = hrefKinds(tag);
        if (kinds.odd) {
            if (ireplaceIn(tag, "{href}", "href")) scriptString = true;
            ireplaceIn(tag, "[href]", "href");
            ireplaceIn(tag, "href =", "href=");
            ireplaceIn(tag, "href= ", "href=");
            kinds = hrefKinds(tag);
        }

        for (int pass = 0;; ++pass) {
            // The tag stays as it is until a kind's branch below is taken.
            if (pass > 0) kinds = hrefKinds(tag);
            const int quote = kinds.doubleQuoted ? 1 : 2;
            auto dead = [&](std::size_t s, std::string_view rest) -> std::string {
                if (!isArea) return "";
                std::string t = tag.substr(0, s + 6);
                t.append(rest);
                ireplaceIn(t, "href=''", "");
                ireplaceIn(t, "href=\"\"", "");
                return removeStatus(t, quote);
            };

            // --- a page reference
            if (kinds.page) {
                TargetWords words = targetWords(tag);
                std::size_t s = firstOf(kinds.pageAt);
                if (words.parent) {
                    ireplaceIn(tag, "target=_parent", "target=_top");
                    ireplaceIn(tag, "target=\"_parent\"", "target=_top");
                    ireplaceIn(tag, "target='_parent'", "target=_top");
                    words = targetWords(tag);
                    s = ifind(tag, "href=\"page(");
                    if (s == npos) s = ifind(tag, "href='page(");
                }
                const bool target = words.parent || words.top || words.blank;
                std::size_t c = tag.find(')', s);
                if (c == npos) return removeStatus(tag, quote);
                std::string id = unquoted(vb::LCase(std::string_view(tag).substr(s + 11, c - s - 11)));
                const std::string_view rest = std::string_view(tag).substr(c + 1);  // the tag stays as it is below
                if (check) {
                    if (id.find("<!--!") != npos) return removeStatus(tag, quote);
                    if (!isPageOn(id, walk.day)) return dead(s, rest);
                }
                const bool numeric = tree::isNumericIdent(id);
                if (!frames || target) {
                    std::string made;
                    made.reserve(tag.size() + 24);
                    made.append(tag, 0, s + 6).append(frames ? "/frameset.asp?pageId=" : "/vrx.asp?pageId=");
                    made.append(numeric ? id : idText(getPageId(id))).append(rest);
                    return removeStatus(made, quote);
                }
                std::string pageId = numeric ? id : idText(getPageId(id));
                std::string nodeId = numeric ? getNodeId(vb::CDbl(Variant(id))) : id;
                const ScriptCall& call = scriptCall(scriptString, quote);
                std::string made = tag.substr(0, s);
                made.append(call.page).append(pageId).append(call.separator).append(nodeId).append(call.closing);
                return removeStatus(made.append(rest), quote);
            }

            // --- a public page address, or a frame-set address
            const bool vrx = kinds.vrx;
            const bool frameset = !vrx && kinds.frameset;
            if (vrx || frameset) {
                const AddressMarkers& m = addressMarkers(vrx);
                const std::string_view slashed = m.slashed;
                // Where the tag stays as the walk saw it, the walk tells where its address stands.
                const bool moved = kinds.bare[vrx] || frameset;
                if (kinds.bare[vrx]) {
                    ireplaceIn(tag, m.doubleQuoted, m.doubleQuotedSlashed);
                    ireplaceIn(tag, m.singleQuoted, m.singleQuotedSlashed);
                }
                if (frameset) tag = frameSetTarget(tag);
                std::size_t s = moved ? ifind(tag, m.doubleQuotedSlashed) : kinds.slashed[vrx][0];
                std::size_t closing = npos;
                if (s != npos) {
                    closing = tag.find('"', s + 6);
                } else {
                    s = moved ? ifind(tag, m.singleQuotedSlashed) : kinds.slashed[vrx][1];
                    if (s != npos) closing = tag.find('\'', s + 6);
                }
                if (check && closing != npos) {
                    const std::string_view address = std::string_view(tag).substr(s + 6, closing - s - 6);
                    // The first "pageId=" gives the value; the address has one when any such
                    // follows a "?" or "&".
                    const std::size_t first = ifind(address, "pageId=");
                    bool hasPageId = false;
                    for (std::size_t at = first; at != npos && !hasPageId; at = ifind(address, "pageId=", at + 1))
                        hasPageId = at > 0 && (address[at - 1] == '?' || address[at - 1] == '&');
                    if (!hasPageId) {
                        const std::string d = appText("vrx_default_pageId");
                        const std::string asked = std::string(slashed) + "?";
                        if (icontains(tag, asked))
                            ireplaceIn(tag, asked, asked + "pageId=" + d + "&");
                        else
                            ireplaceIn(tag, slashed, asked + "pageId=" + d);
                        if (pass == 0) continue;  // classified again, now with its page id
                    } else {
                        const std::size_t v = first + 7;
                        std::size_t amp = address.find('&', v);
                        std::string value(address.substr(v, amp == npos ? npos : amp - v));
                        if (value.find("<!--!") == npos) {
                            if (isPageOn(value, walk.day)) {
                                if (!tree::isNumericIdent(value))
                                    ireplaceIn(tag, "pageId=" + value, "pageId=" + idText(getPageId(value)));
                            } else {
                                if (!isArea) return "";
                                tag = tag.substr(0, s) + tag.substr(closing + 1);
                            }
                        }
                    }
                }
                if (vrx && frames && !tag.empty()) {
                    ireplaceIn(tag, "/vrx.asp", "/frameset.asp");
                    tag = frameSetTarget(std::move(tag));
                }
                if (frameset && !frames) ireplaceIn(tag, "/frameset.asp", "/vrx.asp");
                return removeStatus(tag, quote);
            }

            // --- a document reference
            if (kinds.file) {
                // "_top" written for "_parent" makes no other name and takes none away.
                const TargetWords words = targetWords(tag);
                const bool target = words.self || words.top || words.parent;
                if (words.parent) ireplaceIn(tag, "_parent", "_top");
                if (words.blank) {
                    ireplaceIn(tag, "target=_blank", "");
                    ireplaceIn(tag, "target=\"_blank\"", "");
                    ireplaceIn(tag, "target='_blank'", "");
                }
                std::size_t s = firstOf(kinds.fileAt);
                if (words.parent || words.blank) {
                    s = ifind(tag, "href=\"file(");
                    if (s == npos) s = ifind(tag, "href='file(");
                }
                std::size_t c = tag.find(')', s);
                if (c == npos) return removeStatus(tag, quote);
                std::string f = unquoted(vb::Trim(tag.substr(s + 11, c - s - 11)));
                f = replaceAll(ireplace(f, "%20", " "), "\\", "/");
                std::string rest = tag.substr(c + 1);
                std::string docSite(site);
                if (vb::Mid(f, 3, 1) == "/") {
                    docSite = vb::Left(f, 2);
                    f = vb::Mid(f, 4);
                }
                if (f.find("<!--!") != npos) return removeStatus(tag, quote);
                const std::string docDir = appText("vorpix_doc_dir");
                // A name the body wrote stands in its attribute already; one read from the
                // documents' rows is escaped for the attribute it goes into.
                bool stored = false;
                if (!docs.exists(docDir, docDir + docSite + "/" + f)) {
                    f = getDocFile(docSite, f);
                    if (f.empty() || (check && !docs.exists(docDir, docDir + docSite + "/" + f))) return dead(s, rest);
                    stored = true;
                }
                if (!target) {
                    const ScriptCall& call = scriptCall(scriptString, quote);
                    const std::string argument = stored ? htmlAttribute(jsQuote(f)) : jsQuote(f);
                    return removeStatus(tag.substr(0, s) + call.popup + docSite + call.separator + argument +
                                            call.closing + rest,
                                        quote);
                }
                return removeStatus(tag.substr(0, s + 6) + appText("vorpix_doc_url") + docSite + "/" +
                                        (stored ? htmlAttribute(f) : f) + rest,
                                    quote);
            }

            // --- an external address, or anything else
            const bool external = kinds.external;
            const TargetWords words = targetWords(tag);
            if (words.parent) ireplaceIn(tag, "_parent", "_top");
            if (external && words.self) ireplaceIn(tag, "_self", "_top");
            return removeStatus(tag, quote);
        }
    });
}

void cServer::keepLinkReads(std::string_view html) {
    auto conn = keepingConnection(conn_);
    if (!conn) return;
    // Every "page(x)" and "pageId=x" of the text that links are rewritten in (the head is not);
    // a few more than makeLink will ask costs nothing.
    const std::size_t body = ifind(html, "<body");
    if (body != npos) html.remove_prefix(body);
    // Each page once, in the order first named: a page's links name the same pages again and again.
    std::vector<std::string> paths;
    std::vector<double> ids;
    std::vector<std::string> names;  // each text a link names a page by, once
    auto take = [&](std::string&& id) {
        // A page id or path is short: anything longer is left to makeLink's own reads.
        if (id.empty() || id.size() > 64) return;
        if (id.find("<!--!") != npos) return;
        const Variant ident(id);
        if (vb::IsNumeric(ident)) {
            ids.push_back(vb::CDbl(ident));
        } else {
            std::string trimmed = vb::Trim(id);
            std::string normal = vb::LCase(trimmed);  // as tree::normalizeIdent makes it
            const bool same = normal == trimmed;
            paths.push_back(std::move(trimmed));
            if (!same) paths.push_back(std::move(normal));
        }
        names.push_back(std::move(id));
    };
    // Both markers begin with "page": one walk finds them, the "page(" ones taken first. A link
    // names the same page as others do: each text is taken once.
    std::vector<std::string> texts;
    std::vector<std::string_view> byId;  // what follows each "pageId="
    for (std::size_t at = 0; (at = ifind(html, "page", at)) != npos; at += 4) {
        const std::string_view after = html.substr(at + 4);
        if (after.starts_with('(')) {
            std::string_view rest = after.substr(1, 65);
            std::size_t c = rest.find(')');
            if (c != npos) texts.push_back(unquoted(vb::LCase(rest.substr(0, c))));
        } else if (after.size() >= 3 && platform::com::iequals(after.substr(0, 3), "id=")) {
            std::string_view rest = after.substr(3, 65);
            byId.push_back(rest.substr(0, rest.find_first_of("&\"' >")));
        }
    }
    for (std::string_view id : byId) texts.emplace_back(id);
    firstOfEach(texts);
    for (std::string& id : texts) take(std::move(id));
    firstOfEach(ids);
    std::erase(paths, std::string());
    firstOfEach(paths);
    namespace ado = platform::ado;
    if (paths.empty() && ids.empty()) return;
    // Where reads go ahead, the live rows of the pages named and the first pages of those that are
    // folders go with the design rows, written so that they need not wait for their answer;
    // elsewhere the live rows are read by the paths those answer.
    const bool check = appBool("vorpix_hyperlink_check");
    const bool ahead = check && readsAhead(conn_);
    // The design rows of both kinds in one read: those of the paths named and of the ids (a path
    // names one design row, so an id's row is all there is of its path).
    const std::string pathList = paths.empty() ? std::string() : sqlTextList(paths);
    const std::string idList = ids.empty() ? std::string() : sqlIdList(ids);
    std::string listed = ahead ? std::string() : equalitiesOf(paths, ids);
    if (listed.empty()) {
        listed = paths.empty() ? std::string() : "nodeId in " + pathList;
        if (!ids.empty()) listed.append(paths.empty() ? "" : " or ").append("pageId in ").append(idList);
    }
    const std::string design = "select pageId, nodeId from VORPIX_PAGES_DESIGN where " + listed;
    // Sent ahead, the live rows (by linkedNode) and the first pages of the folders among them (by
    // firstOf, in their order) are one read: the rows of the one hold no key of the other. The
    // paths of the ids are probed as an array beside the paths named, joined by "or": one scan of
    // the index each, no rows to sort for duplicates. The live rows are found once and their
    // folders taken from them: probing the paths again for the folders cost the server as much
    // as the rows themselves.
    std::string live;
    if (ahead) {
        std::string named;
        if (!paths.empty()) named = "nodeId in " + pathList;
        if (!ids.empty())
            named.append(paths.empty() ? "" : " or ")
                .append("nodeId = any(array(select nodeId from VORPIX_PAGES_DESIGN where pageId in ")
                .append(idList)
                .append("))");
        live = "select * from (with k as materialized (select nodeId, Type, online, onlineFrom, onlineTo, orderId "
               "from VORPIX_PAGES_LIVE where " +
               named +
               ") select nodeId as linkedNode, null as firstOf, nodeId, Type, online, onlineFrom, onlineTo, orderId "
               "from k union all select null, Parent, nodeId, Type, online, onlineFrom, onlineTo, orderId from "
               "VORPIX_PAGES_LIVE where Parent = any(array(select nodeId from k where Type = 'F'))) r order by orderId";
        readAhead(conn_, {design, live});
    }
    // getNodeId and getPageId look in the request's memo first, where the answers the design rows
    // give go below; their reads need keeping only for a request without one.
    const auto context = platform::asp::GetObjectContext();
    const bool memo = context && context->readMemo();
    if (!memo && !ids.empty()) {
        std::vector<std::string> idKeys;
        idKeys.reserve(ids.size());
        for (double id : ids) idKeys.push_back(idText(id));
        ado::keepReadsOf(*conn, design, "pageId", {"nodeId"}, idKeys,
                         [](const std::string& id) { return identity::nodeIdQuery(vb::CDbl(Variant(id))); });
    }
    // The design rows: the path of an id as getNodeId answers it (its first row's), and the page
    // id of a path as getPageId does (the row of that very text; none where the id is no number).
    FewKeys<double, std::string> pathOfIdRows;
    FewKeys<std::string, std::optional<std::string>> pageOfPath;
    if (!ids.empty() || memo)
        if (auto rs = read(conn_, design); !rs.Eof()) {
            const platform::ado::Field idField = rs["pageId"], pathField = rs["nodeId"];
            for (; !rs.Eof(); rs.MoveNext()) {
                const Variant& id = idField.Value();
                const bool numeric = vb::IsNumeric(id);
                const double number = numeric ? vb::CDbl(id) : 0;
                std::string path = vb::TextOf(pathField.Value());
                if (memo) pageOfPath.add(path, numeric ? std::optional<std::string>(idText(number)) : std::nullopt);
                if (numeric) pathOfIdRows.add(number, std::move(path));
            }
        }
    auto pathOfId = [&](double id) -> std::string* { return id > 0 ? pathOfIdRows.find(id) : nullptr; };
    const std::size_t namedPaths = paths.size();  // the paths links name; those after, only their ids
    std::vector<std::string> asked;               // paths of ids getNodeId was asked for
    for (double id : ids) {
        std::string* found = pathOfId(id);
        if (!found) {
            std::string path = getNodeId(id);
            asked.push_back(path);
            paths.push_back(std::move(path));
            continue;
        }
        *found = platform::asp::readOnce("nodeId " + idText(id), [&] { return *found; });
        paths.push_back(*found);
    }
    std::erase(paths, std::string());
    firstOfEach(paths);
    if (paths.empty()) return;
    // getPageId is asked only for the paths links name (a page named by id is looked up by its id).
    const std::vector<std::string> namedOnes(paths.begin(), paths.begin() + static_cast<std::ptrdiff_t>(namedPaths));
    if (memo) {
        std::vector<std::string> unread;  // a path no row holds as it is written: its read goes on
        for (const auto& path : namedOnes) {
            if (const auto* id = pageOfPath.find(path); id && *id)
                platform::asp::readOnce("pageId " + path, [&] { return **id; });
            else
                unread.push_back(path);
        }
        ado::keepReadsOf(*conn, design, "nodeId", {"pageId"}, unread,
                         [](const std::string& path) { return identity::pageIdQuery(path); });
    } else {
        ado::keepReadsOf(*conn, design, "nodeId", {"pageId"}, namedOnes,
                         [](const std::string& path) { return identity::pageIdQuery(path); });
    }
    if (!check) return;
    if (!ahead) live = std::string(pageserver::kLivePageColumns) + "nodeId in " + sqlTextList(paths);
    // isPage's answer for each text a link names a page by, where these rows decide it (the
    // page's first live row is no folder), put where isPage looks first; any other is asked.
    std::vector<std::string> folders;
    FewKeys<std::string, std::optional<bool>> onLine;  // by path; none for a folder
    // A folder is judged by its first page, where that is no folder itself: the first row of each
    // among the rows sent ahead. A folder without any there is left to isPage's own reads.
    FewKeys<std::string, std::optional<bool>> firstOnLine;  // by folder; none where the first is one
    const std::string day = vorpix::today();
    if (auto rs = read(conn_, live); !rs.Eof()) {
        const platform::ado::Field type = rs["Type"], path = rs["nodeId"], online = rs["online"],
                                   from = rs["onlineFrom"], to = rs["onlineTo"];
        const std::optional<platform::ado::Field> firstOf =
            ahead ? std::optional<platform::ado::Field>(rs["firstOf"]) : std::nullopt;
        for (; !rs.Eof(); rs.MoveNext()) {
            const bool folder = folderType(type.Value());
            auto onlineNow = [&] {
                return folder ? std::nullopt
                              : std::optional<bool>(onlineToday(online.Value(), from.Value(), to.Value(), day));
            };
            // Every first page is added: the first one under a folder is the one found.
            if (firstOf && !firstOf->Value().isNull()) {
                firstOnLine.add(vb::TextOf(firstOf->Value()), onlineNow());
                continue;
            }
            std::string nodeId = vb::TextOf(path.Value());
            if (folder) folders.push_back(nodeId);
            onLine.add(std::move(nodeId), onlineNow());
        }
    }
    auto answerOf = [&](const std::string& path) -> std::optional<bool> {
        if (tree::length(path) < 5) return false;
        const auto* row = onLine.find(path);
        if (!row) return std::nullopt;
        if (*row) return *row;
        if (const auto* first = firstOnLine.find(path)) return *first;
        return std::nullopt;
    };
    for (const auto& name : names) {
        std::string path = tree::normalizeIdent(name);
        if (tree::isNumericIdent(path)) {
            const std::string* found = pathOfId(vb::CDbl(Variant(path)));
            if (!found) continue;
            path = *found;
        }
        if (auto answer = answerOf(path))
            platform::asp::readOnce(pageserver::isPageKey(day, name), [&] { return std::string(*answer ? "1" : ""); });
    }
    // A page whose isPage answer is put above for every text that names it is read by path by
    // none of them: its live rows (and a folder's first pages) are kept only where isPage will
    // read them. Nothing is put without a memo, nor for an id whose path was asked; a path that
    // links write otherwise than in its normal form is named by texts whose answer is not put.
    auto answered = [&](const std::string& path, bool byName) {
        return memo && answerOf(path) && std::find(asked.begin(), asked.end(), path) == asked.end() &&
               (!byName || tree::normalizeIdent(path) == path);
    };
    std::vector<std::string> kept;
    for (std::size_t i = 0; i < paths.size(); ++i)
        if (!answered(paths[i], i < namedPaths)) kept.push_back(paths[i]);
    ado::keepReadsOf(*conn, live, ahead ? "linkedNode" : "nodeId", {"nodeId", "Type", "online", "onlineFrom", "onlineTo"},
                     kept, pageserver::livePageQuery);
    if (!ahead) return;
    FewKeys<std::string_view, bool> keptOnes;
    for (const auto& path : kept) keptOnes.add(path);
    std::erase_if(folders, [&](const std::string& folder) {
        return memo && answerOf(folder) && !keptOnes.contains(std::string_view(folder));
    });
    ado::keepReadsOf(*conn, live, "firstOf", {"nodeId", "Type", "online", "onlineFrom", "onlineTo"}, folders,
                     pageserver::firstLivePageQuery, ado::KeptRows::First);
}

std::string cServer::buildLinks(std::string_view html, std::string_view site, std::string_view, std::string_view) {
    return guarded("Error in function buildLinks !", [&]() -> std::string {
        keepLinkReads(html);
        LinkWalk walk;
        return pageserver::rewriteLinkTags(
            html, [&](std::string&& tag, std::string_view tagName) { return makeLink(site, std::move(tag), tagName, walk); });
    });
}

}  // namespace vorpix
