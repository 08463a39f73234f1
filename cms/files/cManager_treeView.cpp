// cManager_treeView.cpp - the explorer trees of pages, pictures and documents: the tree's rows
// turned into node lines of the explorer tree page, which is written to the response and ended.
//
// Safety choices: every text placed into the script is HTML-encoded where it is shown and
// escaped for a script string (TreeScripts.h), and node variable names are made only from rows
// whose site, language, path and ids have their proper form (other rows are left out). The pages
// tree lists, for each website, only what the administrator's edit scope there holds: the pages
// inside it and the pages on the way to it ("sa" and an unlimited role see the whole website; a
// website without any edit scope is left out). The picture and document trees need an
// administrator whose web session still holds the login. A document's size is its kilobytes
// rounded up (adding 0.999 before cutting would show 1025 bytes as 1).
#include "cms/core/cManager.h"

#include <cmath>
#include <map>

#include "cms/core/HTMLTemplate.h"
#include "cms/core/Quoting.h"
#include "cms/core/TreePath.h"
#include "cms/files/FilesInternal.h"
#include "cms/files/Library.h"
#include "cms/files/TreeScripts.h"
#include "cms/rights/Scope.h"
#include "platform/ado/Recordset.h"
#include "platform/asp/Application.h"
#include "platform/asp/Response.h"
#include "platform/asp/Server.h"
#include "platform/asp/Session.h"
#include "platform/com/ComError.h"
#include "platform/com/NoCase.h"
#include "platform/fso/FileSystemObject.h"
#include "platform/vb/Conversions.h"
#include "platform/vb/Strings.h"

namespace vorpix {

namespace vb = platform::vb;
using platform::ado::Recordset;
using platform::com::guarded;
using platform::com::iequals;
using platform::com::Variant;

namespace {

using files::lowTrim;
std::string fieldText(const Recordset& rs, const char* column) { return vb::TextOf(rs.Fields(column).Value()); }

// The code becomes part of a script variable name such as SabLen, so exactly two letters are
// accepted. The casts are needed because isalpha is undefined for negative char values.
bool isLangCode(std::string_view lang) {
    return lang.size() == 2 && std::isalpha(static_cast<unsigned char>(lang[0])) &&
           std::isalpha(static_cast<unsigned char>(lang[1]));
}
// A tree path fit for a variable name: digits, letters and points only.
bool fitsVariableName(std::string_view path) {
    // An empty path is refused here, so a caller that accepts a page without a parent has to test
    // for that itself, as treeView does.
    if (path.empty()) return false;
    for (unsigned char c : path)
        if (!std::isalnum(c) && c != '.') return false;
    return true;
}
// A check of form and not of range: "12" passes, while "-12", "1.5" and an empty text fail, and
// the length has no limit. Ids that pass go into the script unescaped.
bool isWholeNumber(std::string_view id) {
    if (id.empty()) return false;
    for (unsigned char c : id)
        if (!std::isdigit(c)) return false;
    return true;
}
// Points cannot stand in a script variable name, so "ab.en.2" becomes "aben2".
std::string withoutPoints(std::string_view path) { return vb::Replace(path, ".", ""); }
// Goes through a double, so the count comes out as whole-number text whatever numeric type the
// database delivers. The result holds no character that needs escaping in a script.
std::string count(const Variant& v) { return vb::TextOf(Variant(static_cast<double>(std::llround(vb::CDbl(v))))); }

// The path lies inside the scope, or on the way to one of its entries.
bool shownInScope(const std::string& nodeId, const std::string& scope) {
    if (rights::isMemberOfScope(nodeId, scope)) return true;
    for (const auto& entry : vb::Split(scope, ",")) {
        const std::string e = vb::Trim(entry);
        // Finds the pages on the way to an entry. With the entry "ab.en.2.5" the node "ab.en.2"
        // matches, since the entry's first 8 characters are "ab.en.2.". The added point keeps
        // "ab.en.2" from counting as an ancestor of "ab.en.25".
        if (e.size() > nodeId.size() && iequals(std::string_view(e).substr(0, nodeId.size() + 1), nodeId + ".")) return true;
    }
    return false;
}

// One node line: the block's template with the tags replaced.
class Lines {
public:
    // Keeps a reference to the builder, which must therefore outlive this object. The two
    // templates are copied and stay unchanged for every line.
    Lines(HTMLTemplate& builder, std::string folder, std::string item)
        : builder_(builder), folder_(std::move(folder)), item_(std::move(item)) {}
    // Loads a fresh copy of the template, fills it and appends it, so the lines stand in the order
    // of the calls. A tag that the list does not name is left in the line, for treeView to clear
    // at the end with removeTags.
    void add(bool isFolder, const std::vector<std::pair<const char*, std::string>>& tags) {
        builder_.setStrVal(isFolder ? folder_ : item_);
        for (const auto& [tag, value] : tags) builder_.replaceTag(tag, value);
        text_ += builder_.strVal();
    }
    const std::string& text() const { return text_; }

private:
    // Scratch space whose text is overwritten by each add, so nothing else may be kept in it
    // meanwhile.
    HTMLTemplate& builder_;
    std::string folder_, item_, text_;
};

}  // namespace

// An unknown mode gives an empty page, which treeView relies on to reach the missing-block answer.
// Without a session the vocabulary is asked with an empty language.
std::string cManager::explorerTreeScript(std::string_view tvMode) {
    auto kind = files::treeKindOf(tvMode);
    if (!kind) return "";
    const std::string language = session_ ? vb::TextOf(session_->Value("vorpix_current_interface")) : std::string();
    const std::string tip = server_->HTMLEncode(vb::TextOf(getVocab(language, 702, 1)));
    return files::explorerTreePage(*kind, vb::TextOf(application_->Value("vorpix_interface_charset")), tip);
}

// The tree is not returned but written to the response, and the method is left through End. The
// pages branch and the library branch each fill the same two blocks of the page, folder and item;
// the tags common to both are filled after them.
Variant cManager::treeView(std::string_view siteIn, std::string_view langIn, std::string_view modeIn,
                           std::string_view tvModeIn) {
    return guarded("Error in function treeView !", [&]() -> Variant {
        // Lower case here lets the later comparisons, such as the one of mode with "l", ignore how
        // the caller wrote the value.
        const std::string site = lowTrim(siteIn), lang = lowTrim(langIn), mode = lowTrim(modeIn), tvMode = lowTrim(tvModeIn);
        auto response = context_->response();
        if (!response) platform::com::raise(platform::com::err::CannotCreateObject);
        HTMLTemplate page(context_), builder(context_);
        const std::string language = session_ ? vb::TextOf(session_->Value("vorpix_current_interface")) : std::string();
        const std::string unit = server_->HTMLEncode(vb::TextOf(getVocab(language, 2593, 1)));
        std::string newFolder = vb::TextOf(getVocab(language, 1212, 1));
        if (newFolder.empty()) newFolder = "New folder";
        // Folders stored under the literal name "new folder" are shown under this title in the
        // interface language, so it is worked out once before the loops.
        const std::string newFolderTitle = files::treeTitle(server_->HTMLEncode(vb::Trim(newFolder)));
        // The order matters: the text is HTML-encoded first and the encoded text is then made into
        // a script string, because the browser reads the script before it shows the title.
        auto title = [&](const std::string& stored) { return files::treeTitle(server_->HTMLEncode(vb::Trim(stored))); };

        const std::string username = session_ ? vb::TextOf(session_->Value("vorpix_username")) : std::string();
        // The name in the session alone is not enough, the login must still be held too. End does
        // not come back, so nothing below runs for a visitor without a login.
        if (username.empty() || !sessionHoldsLogin()) {
            response->Write(" ");
            response->End();
        }
        // Has to be loaded before any block is taken out. For an unknown mode the page is empty,
        // so the extractBlock call below ends the request before kind is dereferenced.
        page.setStrVal(explorerTreeScript(tvMode));
        auto kind = files::treeKindOf(tvMode);
        if (!kind) page.extractBlock("folder");  // answers the missing-block page and ends

        if (*kind == files::TreeKind::Pages) {
            // The blocks serve as patterns for the node lines; the line break is added so that
            // each node gets a line of its own in the script.
            Lines lines(builder, page.extractBlock("folder") + "\r\n", page.extractBlock("item") + "\r\n");
            std::string opening;
            std::map<std::string, std::string> scopes;  // "site.lang" -> the edit scope there
            {
                Recordset rs;
                // There is no join condition on purpose of the result: 2 websites and 3 languages
                // give 6 rows, one for each pair. The order by site keeps a website's rows
                // together, which the comparison with the previous site depends on.
                rs.Open("select a.site, a.name as sitename, b.lang, b.name as language "
                        "from VORPIX_SITES a, VORPIX_LANGUAGES b order by a.site",
                        conn_);
                std::string previous;
                bool first = true;
                // The rows are copied out and the recordset is closed first, so it is not open
                // while getLoginScope runs for each pair.
                std::vector<std::tuple<std::string, std::string, std::string, std::string>> rows;
                for (; !rs.Eof(); rs.MoveNext())
                    rows.emplace_back(vb::Trim(fieldText(rs, "site")), fieldText(rs, "sitename"), vb::LCase(vb::Trim(fieldText(rs, "lang"))),
                                      fieldText(rs, "language"));
                rs.Close();
                for (const auto& [s, siteName, l, langName] : rows) {
                    if (!files::isSiteCode(s) || !isLangCode(l)) continue;
                    const std::string scope = getLoginScope(s, l, "edit");
                    if (scope.empty()) continue;
                    // The key is the trimmed site, a point and the language in lower case. The
                    // page loop below must build its key in the same way, or its rows find no
                    // scope and are left out.
                    scopes[s + "." + l] = scope;
                    // The website's own line is written with its first language that has a scope.
                    // If "de" has none and "en" has one, the "de" row is skipped before previous
                    // is set, and the "en" row writes the website line.
                    if (first || !iequals(s, previous)) {
                        lines.add(true, {{"node", "S" + s}, {"parent", "Froot"}, {"isWebsite", "true"}, {"title", title(siteName)},
                                         {"iconOpen", "siteOpen"}, {"iconClsd", "siteClsd"}});
                        // The clicks are collected from the outside in: website, language, then
                        // start page. A node is thus opened only after the one that holds it.
                        if (iequals(s, site)) opening += "clickOnNode(S" + s + ".id);";
                    }
                    first = false;
                    previous = s;
                    lines.add(true, {{"node", "S" + s + "L" + l}, {"parent", "S" + s}, {"isWebsite", "true"},
                                     {"title", title(langName)}, {"iconOpen", "siteOpen"}, {"iconClsd", "siteClsd"}});
                    if (iequals(s, site) && iequals(l, lang)) opening += "clickOnNode(S" + s + "L" + l + ".id);";
                }
            }
            // The table name is one of two literals, so the caller's mode never gets into the SQL.
            // Every mode other than "l" shows the design pages.
            const std::string table = mode == "l" ? "VORPIX_PAGES_LIVE" : "VORPIX_PAGES_DESIGN";
            Recordset rs;
            // hasChildren counts the rows of the table and not the rows shown, so the
            // administrator's scope does not change it. Sorting by parent puts a page ahead of its
            // children where paths extend their parent's path, because "ab.en" sorts before
            // "ab.en.2"; orderId then orders the siblings.
            rs.Open("select a.site, a.lang, a.pageId, a.nodeId, a.parent, a.title, a.type, "
                    "case when (select count(*) from " + table + " b where b.parent = a.nodeId) = 0 then 0 else 1 end hasChildren "
                    "from " + table + " a order by a.parent, a.orderId",
                    conn_);
            for (; !rs.Eof(); rs.MoveNext()) {
                const std::string s = vb::Trim(fieldText(rs, "site")), l = vb::LCase(vb::Trim(fieldText(rs, "lang")));
                const std::string nodeId = vb::Trim(fieldText(rs, "nodeId")), parent = vb::Trim(fieldText(rs, "parent"));
                const std::string pageId = vb::Trim(fieldText(rs, "pageId"));
                auto scope = scopes.find(s + "." + l);
                // The missing scope must be tested first, since the last condition reads
                // scope->second. An empty parent is allowed and means a page directly below its
                // language.
                if (scope == scopes.end() || !fitsVariableName(nodeId) || (!parent.empty() && !fitsVariableName(parent)) ||
                    !isWholeNumber(pageId) || !shownInScope(nodeId, scope->second))
                    continue;
                const std::string type = vb::UCase(vb::Trim(fieldText(rs, "type")));
                const bool hasChildren = vb::CInt(rs.Fields("hasChildren").Value()) == 1;
                // These stay empty for a type other than P, A and F, whose line is still written,
                // without title and icon. Only F has different open and closed icons; a line
                // without children takes the closed one.
                std::string pageTitle, iconOpen, iconClsd, icon;
                const std::string stored = fieldText(rs, "title");
                if (type == "P" || type == "A" || type == "F") {
                    pageTitle = type == "F" && vb::LCase(stored) == "new folder" ? newFolderTitle : title(stored);
                    iconOpen = type == "P" ? "page" : type == "A" ? "appl" : "ofld";
                    iconClsd = type == "P" ? "page" : type == "A" ? "appl" : "cfld";
                    icon = iconClsd;
                }
                // The node "ab.en.2" becomes the variable Iaben2. A page without a parent hangs
                // below its language node, whose name must be put together exactly as in the loop
                // above, for example SabLen.
                const std::string node = "I" + withoutPoints(nodeId);
                const std::string parentNode = parent.empty() ? "S" + s + "L" + l : "I" + withoutPoints(parent);
                // pageId goes in unescaped because it has passed isWholeNumber; type has passed no
                // check of form and needs the escaping.
                const std::vector<std::pair<const char*, std::string>> common = {
                    {"node", node}, {"parent", parentNode}, {"pageId", pageId},
                    {"nodeId", files::scriptString(nodeId)}, {"type", files::scriptString(type)}, {"title", pageTitle}};
                auto tags = common;
                if (hasChildren) {
                    tags.insert(tags.end(), {{"isWebsite", "false"}, {"iconOpen", iconOpen}, {"iconClsd", iconClsd}});
                    lines.add(true, tags);
                    // The start page of the chosen site and language, whose path is "ab.en" for
                    // site "ab" and language "en". It is only clicked when it has children, as a
                    // line without children has nothing to open.
                    if (iequals(nodeId, site + "." + lang)) opening += "clickOnNode(" + node + ".id);";
                } else {
                    tags.push_back({"icon", icon});
                    lines.add(false, tags);
                }
            }
            rs.Close();
            page.replaceTag("clickStr", opening);
            // Folder and item lines were collected in one text, so that text replaces the item
            // block and the folder block is emptied. Filling the blocks separately would lose the
            // order of the rows.
            page.replaceBlock("folder", "");
            page.replaceBlock("item", lines.text());
        } else {
            const bool images = *kind == files::TreeKind::Pictures;
            const files::Library& library = files::libraryOf(images ? "images" : "documents");
            // The prefix of the library's column names, which lets one set of queries serve both
            // pictures and documents.
            const std::string c = library.code;
            // Quoted once and used in each query below, since the site comes from the caller.
            const std::string quotedSite = "'" + sqlQuote(site) + "'";
            page.replaceTag("vorpix_url", files::scriptString(vb::TextOf(application_->Value(
                                              images ? "vorpix_image_url" : "vorpix_doc_url")) + site + "/"));
            Lines lines(builder, page.extractBlock("folder"), page.extractBlock("item"));
            {
                Recordset rs;
                // Counts every file of the site, including those whose rows the loop below leaves
                // out because of their ids.
                rs.Open(std::string("select count(*) as total from ") + library.fileTable + " where " + c + "_site = " + quotedSite, conn_);
                page.replaceTag("bigTotal", count(rs.Fields("total").Value()));
            }
            {
                const std::string folders = library.folderTable;
                Recordset rs;
                // Both counts compare the start of the id, so they cover the whole subtree and not
                // just the next level. For folder "001" the ids "001", "001002" and "001002001"
                // give a subFldTotal of 3, the folder itself included. The order by level writes
                // outer folders before inner ones.
                rs.Open("select a.fld_site, a.fld_id, a.fld_name, a.fld_level, a.fld_parent, "
                        "(select count(*) from " + folders + " b where b.fld_site = a.fld_site and "
                        "substr(b.fld_id, 1, length(a.fld_id)) = a.fld_id) as subFldTotal, "
                        "(select count(*) from " + library.fileTable + " c where c." + c + "_site = a.fld_site and "
                        "substr(c." + c + "_fldId, 1, length(a.fld_id)) = a.fld_id) as fileTotal "
                        "from " + folders + " a where a.fld_site = " + quotedSite + " order by a.fld_level, a.fld_name",
                        conn_);
                for (; !rs.Eof(); rs.MoveNext()) {
                    const std::string id = vb::Trim(fieldText(rs, "fld_id")), parent = vb::Trim(fieldText(rs, "fld_parent"));
                    // The empty id needs its own test because isFolderId accepts an empty text,
                    // which is a valid parent meaning the root.
                    if (id.empty() || !files::isFolderId(id) || !files::isFolderId(parent)) continue;
                    const std::string stored = fieldText(rs, "fld_name");
                    const std::string name = vb::LCase(stored) == "new folder" ? newFolderTitle : title(stored);
                    const double subFolders = vb::CDbl(rs.Fields("subFldTotal").Value());
                    const std::string total = count(rs.Fields("fileTotal").Value());
                    std::vector<std::pair<const char*, std::string>> tags = {
                        {"node", "F" + id}, {"parent", parent.empty() ? "Froot" : "F" + parent}, {"title", name}};
                    // One is taken off because the folder counts itself. A folder with neither
                    // subfolders nor files in it is written with the item pattern, as there is
                    // nothing to open.
                    if (subFolders - 1 == 0 && total == "0") {
                        // The item pattern is made for files, so the tags that only a file has are
                        // filled with empty texts and ext marks the line as a folder.
                        tags.insert(tags.end(), {{"reference", ""}, {"filename", ""}, {"width", ""}, {"height", ""},
                                                 {"size", ""}, {"ext", "folder"}});
                        lines.add(false, tags);
                    } else {
                        tags.push_back({"total", total});
                        lines.add(true, tags);
                    }
                }
            }
            {
                // Holds the types whose icon file was found, each between commas, so the disk is
                // not asked again for them. The leading comma lets the first entry be found like
                // the others.
                std::string known = ",";
                platform::fso::FileSystemObject fso;
                const std::string iconFolder =
                    files::installFolder(*application_) + "wwwroot/vorpix/images/tv_icon_";
                Recordset rs;
                // The key as second sort field gives files of equal title a fixed order.
                rs.Open(std::string("select * from ") + library.fileTable + " where " + c + "_site = " + quotedSite +
                            " order by " + c + "_title, " + library.key,
                        conn_);
                for (; !rs.Eof(); rs.MoveNext()) {
                    const std::string reference = vb::Trim(fieldText(rs, library.key));
                    const std::string folder = vb::Trim(fieldText(rs, (c + "_fldId").c_str()));
                    // Both values become variable names. An empty folder passes and puts the file
                    // directly below the root.
                    if (!isWholeNumber(reference) || !files::isFolderId(folder)) continue;
                    const std::string stored = vb::Trim(fieldText(rs, (c + "_filename").c_str()));
                    // "a/b/pic.gif" is split into the folder part "a/b/", which keeps its slash,
                    // and the name "pic.gif". Without a slash the folder part is empty.
                    const auto slash = stored.rfind('/');
                    const std::string fldId = slash == std::string::npos ? "" : stored.substr(0, slash + 1);
                    const std::string filename = slash == std::string::npos ? stored : stored.substr(slash + 1);
                    std::string type;
                    // A picture's type is taken from its file name, "photo.JPG" giving "jpg",
                    // while a document's type comes from its own column.
                    if (images) {
                        const auto dot = filename.rfind('.');
                        type = dot == std::string::npos ? "other" : vb::LCase(filename.substr(dot + 1));
                    } else {
                        type = lowTrim(fieldText(rs, "doc_type"));
                    }
                    // The type goes into a file path and into the script, so anything but letters
                    // and digits turns it into "other". The empty type, as from a name ending in a
                    // point, does too.
                    bool plain = !type.empty();
                    for (unsigned char ch : type) plain = plain && std::isalnum(ch);
                    if (!plain) type = "other";
                    // The commas around the type make the search match whole entries only: with
                    // ",jpeg," known, "peg" is not found. A type without an icon file is shown as
                    // "other".
                    if (vb::InStr(known, "," + type + ",", platform::vb::CompareMode::Text) == 0) {
                        if (type != "other" && fso.FileExists(iconFolder + type + ".gif")) known += type + ",";
                        else type = "other";
                    }
                    const double bytes = vb::CDbl(rs.Fields((c + "_size").c_str()).Value());
                    // A picture of 1536 bytes shows 1.5, and a document of 2049 bytes shows 3. The
                    // unit is already HTML-encoded and the space is an entity, so the size is only
                    // escaped for the script; encoding it again would show the entity as text.
                    const std::string size =
                        (images ? vb::TextOf(Variant(vb::Round(bytes / 1024, 1))) : vb::TextOf(Variant(std::ceil(bytes / 1024)))) +
                        "&nbsp;" + unit;
                    std::vector<std::pair<const char*, std::string>> tags = {
                        {"node", "I" + reference}, {"parent", folder.empty() ? "Froot" : "F" + folder},
                        {"title", title(fieldText(rs, (c + "_title").c_str()))}, {"reference", reference},
                        {"fldId", files::scriptString(fldId)}, {"filename", files::scriptString(filename)},
                        {"size", files::scriptString(size)}, {"ext", type}};
                    if (images) {
                        tags.push_back({"width", count(rs.Fields("img_width").Value())});
                        tags.push_back({"height", count(rs.Fields("img_height").Value())});
                    }
                    // Files are added after all folders, so the line of a file's folder already
                    // stands above it.
                    lines.add(false, tags);
                }
            }
            page.replaceBlock("folder", "");
            page.replaceBlock("item", lines.text());
        }

        // Done after the blocks are filled, because removeTags must come last: it clears the tags
        // that some lines never got, such as pageId in the website lines.
        page.replaceTag("vorpix_mode", files::scriptString(mode));
        page.replaceTag("siteName", files::treeTitle(server_->HTMLEncode(vb::Trim(getSiteName(site)))));
        page.removeTags();
        // The headers keep browsers and proxies from showing a stored tree after pages or files
        // have changed. They are set before the body is written.
        response->AddHeader("Expires", "-1");
        response->AddHeader("Cache-Control", "no-cache");
        response->AddHeader("Pragma", "no-cache");
        response->SetContentType("text/html");
        response->SetCharSet(vb::TextOf(application_->Value("vorpix_interface_charset")));
        response->Write(page.strVal());
        response->End();
        // Not reached, because End leaves by an exception; it only satisfies the lambda's return
        // type.
        return Variant();
    });
}

}  // namespace vorpix
