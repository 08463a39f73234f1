// MirrorWriter.cpp - the mirror files of a set of pages, from their rows read together.
#include "cms/search/MirrorWriter.h"

#include <functional>
#include <map>
#include <optional>
#include <set>

#include "cms/core/FolderFile.h"
#include "cms/core/HTMLTemplate.h"
#include "cms/core/Quoting.h"
#include "cms/core/TemplateMarkup.h"
#include "cms/core/TreePath.h"
#include "cms/core/cManager.h"
#include "platform/ado/Recordset.h"
#include "platform/fso/FileSystemObject.h"
#include "platform/fso/FolderLevels.h"
#include "platform/vb/Conversions.h"
#include "platform/vb/Strings.h"

namespace vorpix::mirror {

namespace vb = platform::vb;
using platform::ado::CursorType;
using platform::ado::Recordset;
using platform::com::Variant;

namespace {

// Turns live page rows into the HTML copies that the search indexes. livePages reads the rows,
// MirrorWriter::write deals with folders and the disk, and render makes the texts without writing
// them. render first gathers design ids, metadata, bodies and templates into maps with chunked
// queries, then builds the pages in a final loop that mostly reads those maps. The design ids must
// come first, since the metadata and body queries are made from them. write then saves each copy
// and hands it to the manager for the other servers.
constexpr const char* kNewLine = "\r\n";
// Upper bound for one IN list: 1200 items make three queries, of 500, 500 and 200.
constexpr std::size_t kChunk = 500;

// Blocks of the content template that must not reach the index: navigation, login states,
// administration and application frames.
constexpr const char* kLeftOut[] = {"vorpix_admin",        "vorpix_appFrame_i",     "vorpix_navigation",
                                    "vorpix_userLoggedIn", "vorpix_noUserLoggedIn", "vorpix_loginError"};

// The maps filled from query rows use this form of the path, so a lookup must go through it as
// well; a path in other case or with outer spaces would otherwise miss its entry.
std::string key(std::string_view path) { return vb::LCase(vb::Trim(path)); }
std::string columnText(const Recordset& rs, const char* column) { return vb::TextOf(rs.Fields(column).Value()); }

// Runs one query per chunk of the items, each item put into the IN list by `quote`.
template <typename Item, typename Quote, typename Row>
void forChunks(const Variant& conn, const std::vector<Item>& items, Quote quote, const std::string& head,
               const std::string& tail, Row row) {
    // With no items the loop does not run, so a statement with an empty IN list is never sent. An
    // "order by" in `tail` holds within one chunk only; that is enough for rows grouped by page,
    // since all rows of one id come from the same chunk.
    for (std::size_t from = 0; from < items.size(); from += kChunk) {
        std::string list;
        for (std::size_t i = from; i < items.size() && i < from + kChunk; ++i) list += (i > from ? "," : "") + quote(items[i]);
        Recordset rs;
        rs.Open(head + " in (" + list + ")" + tail, conn, CursorType::Dynamic);
        for (; !rs.Eof(); rs.MoveNext()) row(rs);
    }
}

std::string quotedPath(const std::string& path) { return "'" + sqlQuote(path) + "'"; }
std::string idOf(double id) { return tree::idText(id); }

struct MetaRow {
    std::string name;
    std::string value;
    bool inherited = false;
    std::string metaId;
};

// The body placeholders (vorpix_body_1, 2, ... as tag or block, up to the first number with
// neither) filled with the bodies, the "edit" blocks removed; an empty body reads "&nbsp;".
std::string fillBodies(std::string html, const std::function<std::string(int)>& body) {
    // The "edit" blocks go first, so placeholders inside them are neither filled nor counted.
    markup::replaceAllBlocks(html, "edit", "");
    // Each round tests the text as the earlier rounds left it. With placeholders 1, 2 and 4 the
    // loop ends at 3 and leaves 4 as it is.
    for (int n = 1;; ++n) {
        const std::string name = "vorpix_body_" + std::to_string(n);
        const bool tag = markup::tagExists(html, name);
        if (!tag && !markup::blockExists(html, name)) break;
        std::string content = body(n);
        if (content.empty()) content = "&nbsp;";
        if (tag)
            markup::replaceTag(html, name, content);
        else
            markup::replaceBlock(html, name, content);
    }
    return html;
}

}  // namespace

// The condition is appended as it stands: the caller quotes its own values and names columns
// through the aliases a (live page) and b (template).
std::vector<LivePage> livePages(const Variant& conn, const std::string& condition) {
    std::vector<LivePage> pages;
    Recordset rs;
    // The left join keeps pages whose template number has no registry row, among them 0 (inherit)
    // and -1 (none).
    rs.Open("select a.pageId, a.nodeId, a.type, a.Title, a.template, b.tpl_filename from VORPIX_PAGES_LIVE a "
            "left outer join VORPIX_TEMPLATES b on a.template = b.tpl_id " + condition,
            conn, CursorType::Dynamic);
    for (; !rs.Eof(); rs.MoveNext()) {
        LivePage p;
        p.pageId = vb::CDbl(rs.Fields("pageId").Value());
        p.nodeId = vb::Trim(columnText(rs, "nodeId"));
        // Upper case here lets write and render compare the type with "F" and "P" directly.
        p.type = vb::UCase(vb::Trim(columnText(rs, "type")));
        p.title = vb::Trim(columnText(rs, "Title"));
        p.templateId = vb::CInt(rs.Fields("template").Value());
        p.templateFile = vb::Trim(columnText(rs, "tpl_filename"));
        pages.push_back(std::move(p));
    }
    return pages;
}

MirrorWriter::MirrorWriter(const Variant& conn, std::shared_ptr<platform::asp::ObjectContext> context,
                           cManager& manager)
    : conn_(conn), context_(std::move(context)), manager_(manager) {}

std::string mirrorFile(std::string_view nodeId) {
    return "search/html/" + tree::langOf(nodeId) + "/" + tree::siteOf(nodeId) + "/" + std::string(nodeId) + ".html";
}

// Splits the set in one pass: system pages are skipped, folders lose their copy at once, and the
// rest go to render together so that they share its queries. All copies are rendered before the
// first is written, so an error in a query leaves the existing page files as they were, though
// folder copies are gone by then.
std::vector<std::string> MirrorWriter::write(const std::vector<LivePage>& all) {
    auto application = context_->application();
    platform::fso::FileSystemObject fso;
    // The relative paths are joined on directly, so the configured path must end in its separator.
    const std::string install = vb::TextOf(application->Value("vorpix_install_path"));
    const std::string root = install + "search/html/";

    std::vector<std::string> touched;
    std::vector<LivePage> pages;
    for (const auto& p : all) {
        if (tree::inSystemBranch(p.nodeId)) continue;
        // Noted before the file is deleted or written, so a folder is listed whether or not it had
        // a copy. If a later step raises, the caller gets no list.
        touched.push_back(install + mirrorFile(p.nodeId));
        if (p.type == "F")
            manager_.deleteFile(install + mirrorFile(p.nodeId));
        else
            pages.push_back(p);
    }
    // Each folder is made here once per run and repeated on the other servers once per run.
    std::set<std::string> folders;
    // The set remembers a folder from its first call, so only that call's `replicate` counts; a
    // later call with the same folder does nothing.
    auto ensureFolder = [&](const std::string& folder, bool replicate) {
        if (!folders.insert(folder).second) return;
        platform::fso::makeFolder(fso, folder);
        if (replicate) manager_.replicateFolder(folder);
    };
    // Bodies depend on the current login: without one, write stores pages with an empty content
    // part.
    for (const auto& copy : render(pages, manager_.loginId() > 0)) {
        const std::string site = tree::siteOf(copy.nodeId), lang = tree::langOf(copy.nodeId);
        // The language level is made before the site level below it, and only the site level is
        // passed on to the other servers.
        ensureFolder(root + lang, false);
        ensureFolder(root + lang + "/" + site, true);
        const std::string file = install + mirrorFile(copy.nodeId);
        // The flags, as in the FileSystemObject, replace an existing file and write it as Unicode.
        auto stream = fso.CreateTextFile(file, true, true);
        stream.Write(copy.html);
        // Closed before replication, so that the whole text is in the file when it is copied.
        stream.Close();
        manager_.replicateFile(file, true, false);
    }
    return touched;
}

// Gathers first and builds last, so the number of queries grows with the chunks, not with the
// pages. The exceptions are the character set, asked once per language, and the title of a page
// whose row has none. The copies keep the order of the input.
std::vector<MirrorCopy> MirrorWriter::render(const std::vector<LivePage>& all, bool withBodies) {
    auto application = context_->application();
    const std::string templates = vb::TextOf(application->Value("vorpix_contentTemplates_dir"));
    std::vector<MirrorCopy> copies;
    // These point into the caller's vector, which must stay unchanged during the call.
    std::vector<const LivePage*> pages;
    for (const auto& p : all)
        if (!tree::inSystemBranch(p.nodeId) && p.type != "F") pages.push_back(&p);
    // With nothing to render, no query is run.
    if (pages.empty()) return copies;
    std::vector<std::string> paths;
    for (const auto* p : pages) paths.push_back(p->nodeId);

    // Design ids by path: only a page of the design copy carries metadata and bodies here.
    std::map<std::string, double> designIds;
    // Later steps look up metadata and bodies by this id and not by the pageId of the live row.
    forChunks(conn_, paths, quotedPath, "select pageId, nodeId from VORPIX_PAGES_DESIGN where nodeId", "",
              [&](const Recordset& rs) { designIds[key(columnText(rs, "nodeId"))] = vb::CDbl(rs.Fields("pageId").Value()); });
    std::vector<double> ids;
    for (const auto& [path, id] : designIds) ids.push_back(id);

    // Metadata of the pages, then the own values of the ancestors that inherited rows lead to.
    std::map<double, std::vector<MetaRow>> metadata;
    std::set<std::string> ancestors;
    // Sorted by definition within a page, which gives the META lines a stable order from one
    // rendering to the next.
    forChunks(conn_, ids, idOf,
              "select m.metaData_pageId, m.metaData_id, b.metaData_name, m.metaData_value, m.metaData_inherited "
              "from VORPIX_PAGES_METADATA_LIVE m left outer join VORPIX_METADATA b on m.metaData_id = b.metaData_id "
              "where m.metaData_pageId",
              " order by m.metaData_pageId, m.metaData_id", [&](const Recordset& rs) {
                  MetaRow row{columnText(rs, "metaData_name"), columnText(rs, "metaData_value"),
                              vb::CInt(rs.Fields("metaData_inherited").Value()) != 0,
                              vb::CStr(rs.Fields("metaData_id").Value())};
                  metadata[vb::CDbl(rs.Fields("metaData_pageId").Value())].push_back(std::move(row));
              });
    // Ancestors are collected for each page that has metadata, even if none of its rows is
    // inherited. The set holds a shared ancestor once, so 300 siblings add their common chain a
    // single time.
    for (const auto* p : pages) {
        auto id = designIds.find(key(p->nodeId));
        if (id == designIds.end() || !metadata.count(id->second)) continue;
        for (std::string a = tree::parentPath(p->nodeId); tree::length(a) > 4; a = tree::parentPath(a))
            ancestors.insert(a);
    }
    std::map<std::pair<std::string, std::string>, std::pair<std::string, bool>> ancestorValues;
    // Keyed by path and definition, with the value and its inherited mark, so metaLines can climb
    // the tree without further queries.
    forChunks(conn_, std::vector<std::string>(ancestors.begin(), ancestors.end()), quotedPath,
              "select p.nodeId, m.metaData_id, m.metaData_value, m.metaData_inherited from VORPIX_PAGES_METADATA_LIVE m "
              "inner join VORPIX_PAGES_DESIGN p on p.pageId = m.metaData_pageId where p.nodeId",
              "", [&](const Recordset& rs) {
                  ancestorValues[{key(columnText(rs, "nodeId")), vb::CStr(rs.Fields("metaData_id").Value())}] = {
                      columnText(rs, "metaData_value"), vb::CInt(rs.Fields("metaData_inherited").Value()) != 0};
              });
    std::map<std::string, std::string> charsets;
    // An empty label is remembered too, so a language without a character set is not asked again.
    // The returned reference stays valid, since adding to a std::map does not move its entries.
    auto charsetOf = [&](const std::string& lang) -> const std::string& {
        auto found = charsets.find(lang);
        if (found != charsets.end()) return found->second;
        Recordset rs;
        rs.Open("select charset_label from VORPIX_LANGUAGES a inner join VORPIX_CHARSETS b on a.charset_id = "
                "b.charset_id where a.lang = '" + sqlQuote(lang) + "'",
                conn_);
        return charsets[lang] = rs.Eof() ? std::string() : vb::Trim(columnText(rs, "charset_label"));
    };
    // A page with a design row but no metadata still gets the content-type line; one without a
    // design row, or with a path of length 4 or less, gets no lines.
    auto metaLines = [&](const LivePage& p) {
        auto id = designIds.find(key(p.nodeId));
        if (id == designIds.end() || tree::length(p.nodeId) <= 4) return std::string();
        const std::string lang = tree::langOf(p.nodeId);
        std::string lines;
        if (!charsetOf(lang).empty())
            lines += "<META HTTP-EQUIV=\"Content-Type\" CONTENT=\"text/html; CHARSET=" + charsetOf(lang) + "\">" + kNewLine;
        auto rows = metadata.find(id->second);
        if (rows == metadata.end()) return lines;
        for (const auto& row : rows->second) {
            std::string value = row.value;
            if (row.inherited) {
                value.clear();
                // Climbs until an ancestor has its own value. If the parent's entry is inherited
                // and the grandparent's own value is "news", the result is "news"; if the parent
                // has no entry, the climb ends there even when the grandparent has one.
                for (std::string a = tree::parentPath(p.nodeId); tree::length(a) > 4; a = tree::parentPath(a)) {
                    auto found = ancestorValues.find({key(a), row.metaId});
                    if (found == ancestorValues.end()) break;
                    if (!found->second.second) {
                        value = found->second.first;
                        break;
                    }
                }
            }
            // Drops both an own value that is empty and an inherited one that found no source.
            if (value.empty()) continue;
            lines += "<META NAME=\"" + row.name + "\" LANG=\"" + vb::UCase(lang) + "\" CONTENT=\"" +
                     vb::Replace(value, "\r\n", " ") + "\">" + kNewLine;
        }
        return lines;
    };

    // Live bodies of every page at once.
    std::map<std::pair<double, int>, std::string> bodies;
    forChunks(conn_, ids, idOf, "select pageId, bodyId, bodyType, bodyText from VORPIX_BODIES_LIVE where pageId", "",
              [&](const Recordset& rs) {
                  // Other body types get no entry, so fillBodies treats them like a missing body
                  // and puts in "&nbsp;".
                  if (vb::CInt(rs.Fields("bodyType").Value()) != 1) return;
                  bodies[{vb::CDbl(rs.Fields("pageId").Value()), vb::CInt(rs.Fields("bodyId").Value())}] =
                      vb::Trim(columnText(rs, "bodyText"));
              });

    // Inherited content templates: the template column of every ancestor, walked in memory as the
    // registry walks it (0 goes on with the parent, -1 or a missing row means none).
    std::set<std::string> walk;
    // Only pages of type "P" with template 0 inherit, so only their ancestors are read. The length
    // bound must match the one in inheritedFile, or its climb would meet paths that were not
    // loaded and stop early.
    for (const auto* p : pages)
        if (p->type == "P" && p->templateId == 0)
            for (std::string a = tree::parentPath(p->nodeId); tree::length(a) >= 5; a = tree::parentPath(a)) walk.insert(a);
    std::map<std::string, std::int16_t> templateColumn;
    forChunks(conn_, std::vector<std::string>(walk.begin(), walk.end()), quotedPath,
              "select nodeId, template from VORPIX_PAGES_LIVE where nodeId", "", [&](const Recordset& rs) {
                  templateColumn[key(columnText(rs, "nodeId"))] = vb::CInt(rs.Fields("template").Value());
              });
    std::map<std::int16_t, std::string> registry;
    // The registry is needed only for inherited templates; a page's own file name already came
    // with its row from livePages.
    if (!walk.empty()) {
        Recordset rs;
        rs.Open("select tpl_id, tpl_filename from VORPIX_TEMPLATES", conn_, CursorType::Dynamic);
        for (; !rs.Eof(); rs.MoveNext())
            registry[vb::CInt(rs.Fields("tpl_id").Value())] = vb::Trim(columnText(rs, "tpl_filename"));
    }
    // Takes the first ancestor whose template is not 0. With 0 at the parent and 7 at the
    // grandparent it answers the file of template 7; with -1 at the parent it answers "" without
    // looking higher. A number that is not in the registry also gives "".
    auto inheritedFile = [&](const LivePage& p) -> std::string {
        for (std::string a = tree::parentPath(p.nodeId); tree::length(a) >= 5; a = tree::parentPath(a)) {
            auto found = templateColumn.find(key(a));
            if (found == templateColumn.end() || found->second == -1) return "";
            if (found->second != 0) {
                auto file = registry.find(found->second);
                return file == registry.end() ? std::string() : file->second;
            }
        }
        return "";
    };

    // The content blocks of each template file, read once per run.
    std::map<std::string, std::optional<std::string>> contents;
    // A template that fails to load is remembered as an empty optional, so it is tried once
    // however many pages use it. One that loads but has no content blocks gives an empty text
    // instead.
    auto contentOf = [&](const std::string& file) -> const std::optional<std::string>& {
        auto found = contents.find(file);
        if (found != contents.end()) return found->second;
        HTMLTemplate engine(context_);
        std::optional<std::string> content;
        if (engine.load(file, -2)) {
            // Removed before the content is extracted, so that these blocks are also gone where
            // they lie inside a content block.
            for (const char* block : kLeftOut) engine.replaceAllBlocks(block, "");
            std::string text;
            if (engine.blockExists("vorpix_content")) text += engine.extractBlock("vorpix_content") + kNewLine;
            // Numbered blocks must run from 1 without a gap: with 1, 2 and 4 present, 4 is left
            // out.
            for (int n = 1; engine.blockExists("vorpix_content_" + std::to_string(n)); ++n)
                text += engine.extractBlock("vorpix_content_" + std::to_string(n)) + kNewLine;
            content = std::move(text);
        }
        return contents[file] = std::move(content);
    };

    for (const auto* p : pages) {
        const std::string site = tree::siteOf(p->nodeId), lang = tree::langOf(p->nodeId);
        // An empty title in the row costs one call to the manager for that page.
        const std::string title = p->title.empty() ? manager_.getPageTitle(p->nodeId, "L") : p->title;
        std::string html = std::string("<HTML>") + kNewLine + "<HEAD>" + kNewLine + "<TITLE>" + title + "</TITLE>" + kNewLine +
                           "<META NAME=\"MS.LOCALE\" CONTENT=\"" + vb::UCase(lang) + "\">" + kNewLine + metaLines(*p) +
                           "</HEAD>" + kNewLine + "<BODY>" + kNewLine;
        if (p->type == "P") {
            // A number above 0 uses the page's own file, 0 the inherited one, and a negative
            // number none.
            const std::string file = p->templateId > 0 ? p->templateFile : p->templateId == 0 ? inheritedFile(*p) : "";
            // Without a file path, or when the template does not load, the page still gets a copy,
            // with its head and an empty body.
            if (const auto path = folderFile(templates, {site, lang, file})) {
                if (const auto& content = contentOf(*path)) {
                    // Remembers where the content begins so that it can be cut off again: with 300
                    // characters before it and 2000 of content, a page without bodies goes back to
                    // 300.
                    const std::size_t head = html.size();
                    html += *content;
                    // Bodies are filled for a logged-in administrator only, as everywhere else
                    // (and for the copy a publish left to be written); without one the page
                    // keeps its head (title, metadata) and shows no content.
                    auto id = designIds.find(key(p->nodeId));
                    // Filling needs both `withBodies` and a design row; if either is missing, the
                    // template's content is dropped as a whole.
                    html = withBodies && id != designIds.end()
                               ? fillBodies(std::move(html),
                                            [&](int n) {
                                                auto body = bodies.find({id->second, n});
                                                return body == bodies.end() ? std::string() : body->second;
                                            })
                               : html.substr(0, head);
                    // Must follow fillBodies, which finds the places for the bodies by their tags.
                    markup::removeTags(html);
                }
            }
        }
        // Pages of other types than "P" come straight here, so their body stays empty but their
        // title and metadata can be found.
        html += std::string(kNewLine) + "</BODY>" + kNewLine + "</HTML>";
        copies.push_back({p->nodeId, std::move(html)});
    }
    return copies;
}

}  // namespace vorpix::mirror
