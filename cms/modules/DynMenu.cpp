// DynMenu.cpp - finding a page's menu, collecting its entries and rendering them.
#include "cms/modules/DynMenu.h"

#include <algorithm>
#include <set>
#include <unordered_map>
#include <unordered_set>

#include "cms/core/BatchReads.h"
#include "cms/core/DayTime.h"
#include "cms/core/FewKeys.h"
#include "cms/core/HTMLTemplate.h"
#include "cms/core/PageIdentity.h"
#include "cms/core/Quoting.h"
#include "cms/core/TemplateMarkup.h"
#include "cms/core/TreePath.h"
#include "cms/rights/VisitorPassword.h"
#include "platform/ado/Recordset.h"
#include "platform/com/ComError.h"
#include "platform/com/NoCase.h"
#include "platform/vb/Conversions.h"
#include "platform/vb/Strings.h"
#include "platform/vb/Utf8.h"

namespace vorpix {

namespace vb = platform::vb;

namespace {

// A level "99" below the website root is a system branch; a "99" elsewhere (site 99, page 99
// of a level, "09.90") is an ordinary path.
bool inSiteSystemBranch(std::string_view path) {
    std::size_t level = 0;
    for (std::size_t from = 0;; ++level) {
        const std::size_t dot = path.find('.', from);
        if (level >= 2 && path.substr(from, dot == std::string_view::npos ? std::string_view::npos : dot - from) == "99")
            return true;
        if (dot == std::string_view::npos) return false;
        from = dot + 1;
    }
}

// An entry's dynMenu column: 0 hides the page from menus, and so does NULL (no menu flag set).
bool hiddenFromMenus(const platform::com::Variant& dynMenu) { return dynMenu.isNull() || vb::CDbl(dynMenu) == 0; }

// isPage's judgement of a page row that is no folder: on line today (a design row has no
// online flag, so only its dates count).
bool onLineToday(const platform::com::Variant& onlineFrom, const platform::com::Variant& onlineTo,
                 const platform::com::Variant* online, const std::string& today) {
    std::string from = vb::TextOf(onlineFrom);
    std::string to = vb::TextOf(onlineTo);
    if (from.empty()) from = today;
    if (to.empty()) to = today;
    if (today > to || today < from) return false;
    return !online || identity::flagIsSet(*online);
}

// The reads of one entry (DynMenu::isPage, hasAccess), the same for its own read and the batch.
const char* const kLiveColumns = "nodeId, type, online, onlineFrom, onlineTo";
std::string liveEntryQuery(const std::string& path) {
    return joinedText({"select ", kLiveColumns, " from VORPIX_PAGES_LIVE where nodeId = '", sqlQuote(path), "'"});
}
const char* const kAccessColumns = "pageId, nodeId, type";
std::string accessRowQuery(double pageId) {
    return joinedText({"select ", kAccessColumns, " from VORPIX_PAGES_LIVE where pageId = ", tree::idText(pageId)});
}
std::string groupsQuery(double pageId) {
    return joinedText({"select groupId from VORPIX_PAGES_GROUPS_LIVE where pageId = ", tree::idText(pageId), " order by groupId"});
}
// A level's entries (addItems) and a folder's pages as isPage and hasAccess walk into them.
const char* const kEntryColumns = "pageId, nodeId, title, dynMenu, type, online, onlineFrom, onlineTo";
// The names of a column list ("a, b"), as the kept reads name their columns.
std::vector<std::string> namesOf(std::string_view columns) {
    std::vector<std::string> names;
    for (const auto& c : vb::Split(columns, ",")) names.push_back(vb::Trim(c));
    return names;
}
struct ColumnNames {
    std::vector<std::string> live = namesOf(kLiveColumns), access = namesOf(kAccessColumns),
                             entry = namesOf(kEntryColumns), pageId{"pageId"}, groupId{"groupId"};
};
const ColumnNames& names() {
    static const ColumnNames made;
    return made;
}
std::string childrenQuery(std::string_view columns, std::string_view table, const std::string& parent) {
    return joinedText({"select ", columns, " from ", table, " where parent = '", sqlQuote(parent), "' order by orderId"});
}

// An entry's block and where its tags stand, filled as the menu always fills it: tag after tag,
// each occurrence in turn. Putting the values where the block's own tags stand gives the same
// text unless a value, or a value beside the block's text, makes a marker that a later tag would
// find; every such marker is still in the text put together (markers of different tags never
// overlap), so a text that holds one is filled again tag by tag.
struct EntryText {
    static constexpr std::size_t kTags = 7;
    static constexpr std::string_view kNames[kTags] = {"dynMenu_Id", "dynMenu_pageId", "dynMenu_pageTitle",
                                                       "UCase(dynMenu_pageTitle)", "LCase(dynMenu_pageTitle)",
                                                       "space", "spacer"};
    explicit EntryText(std::string block) : text(std::move(block)), places(text, kNames, kTags) {}
    // `value(k)` gives the value of tag k (kNames), asked only for the tags the text needs.
    template <typename Value>
    std::string fill(HTMLTemplate& entry, Value&& value) const {
        if (auto out = places.fill(text, value)) return std::move(*out);
        entry.setStrVal(text);
        for (std::size_t k = 0; k < kTags; ++k) entry.replaceTag(kNames[k], value(k));
        return entry.strVal();
    }
    std::string text;
    markup::TagPlaces places;
};
}  // namespace

// A set of texts held elsewhere (views), for the menu's few dozen keys.
using TextViews = FewKeys<std::string_view, bool>;

using platform::ado::CursorType;
using platform::ado::Recordset;
using platform::com::guarded;
using platform::com::Variant;

DynMenu::DynMenu() : DynMenu(platform::asp::GetObjectContext()) {}

DynMenu::DynMenu(std::shared_ptr<platform::asp::ObjectContext> context) : ModuleFrame(std::move(context)) {}

bool DynMenu::load(std::string_view pageIdent, std::string_view mode) {
    return guarded("Error in function load (dynMenu) !", [&]() -> bool {
        template_.clear();
        header_.clear();
        content_.clear();
        mode_ = vb::UCase(vb::Trim(mode));
        sentAhead_.clear();
        // The page lookups answer the same on the design and the live side (PageIdentity.h).
        auto page = identity::resolve(conn_, pageIdent);
        if (page.pageId <= 0 || tree::length(page.nodeId) < 5) return false;
        current_ = page.nodeId;
        const std::string site = tree::siteOf(current_), lang = tree::langOf(current_);

        std::string node = current_;
        double id = page.pageId;
        std::int16_t templateId = 0;
        double rootId = -1;
        bool found = false;
        while (tree::length(node) >= 5) {
            Recordset rs;
            rs.Open(settingsQuery(id, mode_), conn_);
            if (!rs.Eof()) {
                templateId = vb::CInt(rs.Fields("templateId").Value());
                minLevels_ = vb::CInt(rs.Fields("minLevels").Value());
                maxLevels_ = vb::CInt(rs.Fields("maxLevels").Value());
                display_ = vb::CInt(rs.Fields("display").Value());
                extranet_ = vb::CInt(rs.Fields("extranet").Value());
                rootId = vb::CDbl(rs.Fields("pageId").Value());
                found = true;
                break;
            }
            node = tree::parentPath(node);
            id = identity::getPageId(conn_, node);
        }
        if (!found) return false;
        root_ = identity::getNodeId(conn_, rootId);
        if (mode_ != "D" && readsAhead(conn_)) {
            // The template's row and the first level's entries at once.
            std::vector<std::string> reads = entryReads(root_);
            reads.push_back(moduleTemplateReadAhead(templateId));
            readAhead(conn_, reads);
            sentAhead_ = root_;
        }

        HTMLTemplate tpl(context_);
        if (!loadModuleTemplate(tpl, templateId, site, lang, mode_.empty())) return false;
        template_ = tpl.strVal();
        header_ = tpl.extractBlock("vorpix_head");
        content_ = tpl.extractBlock("vorpix_content");
        fillItems();
        return true;
    });
}

void DynMenu::addItems(const std::string& parent) {
    guarded("Error in function addItems (dynMenu) !", [&] {
        struct Row {
            std::string pageId, nodeId, title;
            bool hidden;
        };
        std::vector<Row> rows;
        // Entries judged from the rows read for them all (keepEntryReads), by their nodeId.
        std::unordered_map<std::string, bool> shown;
        {
            // Live entries come with the columns isPage reads, so that one read can answer it.
            const bool live = mode_ != "D";
            const std::string children = live ? childrenQuery(kEntryColumns, "VORPIX_PAGES_LIVE", parent)
                                              : childrenQuery("pageId, nodeId, title, dynMenu", "VORPIX_PAGES_DESIGN", parent);
            if (live) shown = keepEntryReads(parent, children);
            Recordset rs;
            rs.Open(children, conn_);  // read once, front to back: no copy of every row is needed
            if (!rs.Eof()) {
                const platform::ado::Field id = rs.Fields("pageId"), path = rs.Fields("nodeId"),
                                           title = rs.Fields("title"), dynMenu = rs.Fields("dynMenu");
                for (; !rs.Eof(); rs.MoveNext())
                    rows.push_back({vb::TextOf(id.Value()), vb::Trim(vb::TextOf(path.Value())),
                                    vb::Trim(vb::TextOf(title.Value())), hiddenFromMenus(dynMenu.Value())});
            }
        }
        const long maxLen = tree::length(root_) + 3L * maxLevels_;
        for (const auto& row : rows) {
            if (inSiteSystemBranch(row.nodeId) || row.hidden) continue;
            if (auto judged = shown.find(row.nodeId); judged != shown.end()) {
                if (!judged->second) continue;
            } else {
                if (mode_ != "D" && !isPage(row.nodeId, "L")) continue;
                if (mode_.empty() && extranet_ == 0 && !hasAccess(row.nodeId)) continue;
            }
            entries_.push_back({row.pageId, row.nodeId, row.title});
            // A child path is always longer than its parent's; a damaged row that is not cannot loop.
            if (tree::length(row.nodeId) < maxLen && tree::length(row.nodeId) > tree::length(parent))
                addItems(row.nodeId);
        }
    });
}

namespace {
// Sent ahead with the entries' read, so written without its answer: the pages of the level's
// folders; the groups of the entries, of the pages of the folders among them (a folder's first
// page among them) and of the level's own page. The groups' pages are one array the index is
// probed with, each part of it a read of its own that uses an index: a condition "or" a subquery
// reads the whole table on PostgreSQL, and "in" a union of them costs it a join and a sort to set
// up and run. Sent ahead only where PostgreSQL keeps the answers.
std::string foldersOfLevel(const std::string& parent) {
    return joinedText({"select nodeId from VORPIX_PAGES_LIVE where parent = '", sqlQuote(parent), "' and type = 'F'"});
}
std::string folderPagesQuery(const std::string& parent) {
    return joinedText({"select ", kEntryColumns, ", parent from VORPIX_PAGES_LIVE where parent in (", foldersOfLevel(parent),
                       ") order by orderId"});
}
std::string designIdsQuery(const std::string& parent) {
    const std::string p = sqlQuote(parent);
    return joinedText({"select pageId, nodeId from VORPIX_PAGES_DESIGN where parent = '", p, "' or nodeId = '", p, "'"});
}
std::string entryGroupsQuery(const std::string& parent) {
    const std::string p = sqlQuote(parent);
    return joinedText({"select groupId, pageId from VORPIX_PAGES_GROUPS_LIVE where pageId = any(array(select pageId from "
                       "VORPIX_PAGES_LIVE where parent = '",
                       p, "' union all select pageId from VORPIX_PAGES_LIVE where parent = any(array(",
                       foldersOfLevel(parent), ")) union all select pageId from VORPIX_PAGES_DESIGN where nodeId = '", p,
                       "')) order by groupId"});
}
}  // namespace

std::vector<std::string> DynMenu::entryReads(const std::string& parent) const {
    std::vector<std::string> reads{childrenQuery(kEntryColumns, "VORPIX_PAGES_LIVE", parent), folderPagesQuery(parent)};
    if (!mode_.empty() || extranet_ != 0) return reads;
    reads.push_back(designIdsQuery(parent));
    if (vb::CBool(application_->Value("vorpix_extranet"))) reads.push_back(entryGroupsQuery(parent));
    return reads;
}

// What keepEntryReads learns of one level's entries as it goes, step by step.
struct DynMenu::EntryReads {
    // An entry named by its path as isPage and hasAccess look it up is judged from its own row,
    // and a folder from its first page's as they walk into it: the answers those reads would take
    // from these batches. Any other entry (a path written otherwise, one whose path or id another
    // entry shares, a folder whose first page is a folder, an extranet's group that asks for the
    // visitor's login) is asked through them, from the reads kept below.
    struct Candidate {
        std::string path;
        std::string pageId;  // the key its live row is found by
        bool onLine = false;  // a folder's: its first page's, once found
        double number = 0;  // the page id's value and its text as the groups are found by, once opened
        std::string key;
        bool folder = false;
        bool judged = true;  // false for a folder until its first page is found
        std::string childPath, childKey;  // a folder's first page (its key: none unless a number)
    };

    EntryReads(const std::string& level, const std::string& entries, platform::ado::Connection& connection)
        : parent(level), children(entries), conn(connection) {}
    const std::string& parent;
    const std::string& children;
    platform::ado::Connection& conn;
    bool ahead = false;   // the reads went ahead, written without each other's answers
    bool access = false;  // hasAccess is asked of the entries
    std::string today = vorpix::today();
    std::unordered_map<std::string, bool> shown;
    std::vector<Candidate> candidates;
    std::unordered_set<std::string> sharedPaths, sharedIds;
    // What addItems will ask for each entry, read for all of them at once.
    std::vector<std::string> paths, ids, folders;
    std::vector<std::string> firstPages;  // of the folders, in the batch's order
    std::string inFolders;                // the read of the folders' pages
    std::string design;                   // the read of the design ids
    std::string parentId;
    std::vector<Candidate*> opened;  // on line, and its design id finds its own live row
    // getPageId's reads of the entries judged here are asked by nobody: those of the opened
    // entries (a path no other entry has) are kept only once they are left to hasAccess.
    std::vector<std::string> deferred;
    // (Views of the candidates' own texts, which stay where they are once read.)
    TextViews judgedPaths, judgedIds;

    void settle(const Candidate& c, bool verdict) {
        shown.emplace(c.path, verdict);
        judgedPaths.add(c.path);
        judgedIds.add(c.pageId);
    }
    static std::vector<std::string> unjudged(const std::vector<std::string>& keys, const TextViews& judged) {
        std::vector<std::string> left;
        for (const auto& k : keys)
            if (!judged.contains(k)) left.push_back(k);
        return left;
    }
    void keepLiveRows() {
        platform::ado::keepReadsOf(conn, children, "nodeId", names().live, unjudged(paths, judgedPaths), liveEntryQuery);
    }
    void keepFolders(std::string_view columns, const std::vector<std::string>& named, const std::vector<std::string>& of) {
        if (folders.empty()) return;
        platform::ado::keepReadsOf(conn, inFolders, "parent", named, of, [&](const std::string& folder) {
            return childrenQuery(columns, "VORPIX_PAGES_LIVE", folder);
        });
    }
    // What isPage and hasAccess read of the folders left to them.
    void keepFolderPages() {
        const std::vector<std::string> left = unjudged(folders, judgedPaths);
        keepFolders(kLiveColumns, names().live, left);
        if (access) keepFolders(kAccessColumns, names().access, left);
    }
    void keepAccessRows() {
        platform::ado::keepReadsOf(conn, design, "nodeId", names().pageId, unjudged(deferred, judgedPaths),
                                   [](const std::string& path) { return identity::pageIdQuery(path); });
        keepLiveRows();
        platform::ado::keepReadsOf(conn, children, "pageId", names().access, unjudged(ids, judgedIds),
                                   [](const std::string& id) { return accessRowQuery(vb::CDbl(Variant(id))); });
        keepFolderPages();
    }
};

std::unordered_map<std::string, bool> DynMenu::keepEntryReads(const std::string& parent, const std::string& children) {
    auto conn = keepingConnection(conn_);
    if (!conn) return {};
    EntryReads r(parent, children, *conn);
    // Where reads go ahead they are all sent at once, written so that none waits for another's
    // answer; elsewhere the later ones name the pages the entries' answer gives.
    r.ahead = readsAhead(conn_);
    if (r.ahead && parent != sentAhead_) readAhead(conn_, entryReads(parent));
    r.access = mode_.empty() && extranet_ == 0;
    if (!readEntries(r)) return std::move(r.shown);
    judgeFolders(r);
    if (!r.access) {
        r.keepLiveRows();
        r.keepFolderPages();
        return std::move(r.shown);
    }
    openEntries(r);
    if (!vb::CBool(application_->Value("vorpix_extranet"))) {
        for (const auto* c : r.opened) r.settle(*c, true);
    } else {
        judgeGroups(r);
    }
    r.keepAccessRows();
    return std::move(r.shown);
}

bool DynMenu::readEntries(EntryReads& r) {
    {
        std::vector<std::string> trimmedPaths;
        // Room for a menu level's usual few entries at once.
        for (auto* v : {&r.paths, &r.ids, &trimmedPaths}) v->reserve(16);
        r.candidates.reserve(16);
        Recordset rs;
        rs.Open(r.children, conn_);
        // Each column found once: the fields give the current row's values.
        using platform::ado::Field;
        std::optional<Field> nodeId, pageId, type, online, onlineFrom, onlineTo;
        if (!rs.Eof()) {
            nodeId = rs.Fields("nodeId"), pageId = rs.Fields("pageId"), type = rs.Fields("type");
            online = rs.Fields("online"), onlineFrom = rs.Fields("onlineFrom"), onlineTo = rs.Fields("onlineTo");
        }
        for (; !rs.Eof(); rs.MoveNext()) {
            const std::string raw = vb::TextOf(nodeId->Value());
            std::string path = tree::normalizeIdent(raw);
            std::string trimmed = vb::Trim(raw);
            const std::string id = vb::TextOf(pageId->Value());
            const bool folder = platform::com::iequals(vb::Trim(vb::TextOf(type->Value())), "F");
            if (path == raw && tree::length(path) >= 5 && !tree::isNumericIdent(path))
                r.candidates.push_back(
                    {path, id, !folder && onLineToday(onlineFrom->Value(), onlineTo->Value(), &online->Value(), r.today), 0,
                     std::string(), folder, !folder, std::string(), std::string()});
            if (folder) r.folders.push_back(trimmed);
            trimmedPaths.push_back(std::move(trimmed));
            r.paths.push_back(std::move(path));
            r.ids.push_back(id);
        }
        // The paths and ids more than one entry has (texts told apart where they stand, unmoved).
        auto shared = [](const std::vector<std::string>& texts, std::unordered_set<std::string>& out) {
            std::vector<std::string_view> sorted(texts.begin(), texts.end());
            std::sort(sorted.begin(), sorted.end());
            for (std::size_t i = 1; i < sorted.size(); ++i)
                if (sorted[i] == sorted[i - 1]) out.emplace(sorted[i]);
        };
        shared(trimmedPaths, r.sharedPaths);
        shared(r.ids, r.sharedIds);
    }
    if (r.paths.empty()) return false;
    std::erase_if(r.candidates, [&](const EntryReads::Candidate& c) { return r.sharedPaths.count(c.path) != 0; });
    // An entry off line is not shown whatever hasAccess would say; one on line needs its design id.
    for (const auto& c : r.candidates)
        if (!c.folder && (!c.onLine || !r.access)) r.settle(c, c.onLine);
    return true;
}

void DynMenu::judgeFolders(EntryReads& r) {
    // A folder entry is judged by its first page: its pages (and the next level's entries, should
    // the menu open the folder) read for every folder of the level at once.
    r.inFolders = r.folders.empty() ? std::string()
                  : r.ahead         ? folderPagesQuery(r.parent)
                                    : "select " + std::string(kEntryColumns) + ", parent from VORPIX_PAGES_LIVE where parent in " +
                                  sqlTextList(r.folders) + " order by orderId";
    if (!r.folders.empty()) {
        // Each folder entry's first page (the batch is in the pages' order): what isPage and
        // hasAccess read of it, found by the folder's path byte for byte as their kept reads are.
        std::unordered_map<std::string_view, EntryReads::Candidate*> waiting;
        for (auto& c : r.candidates)
            if (c.folder) waiting.emplace(c.path, &c);
        Recordset rs;
        rs.Open(r.inFolders, conn_);
        std::set<std::string> seen;
        if (!rs.Eof())
            for (const platform::ado::Field up = rs.Fields("parent"), pageId = rs.Fields("pageId"),
                                            nodeId = rs.Fields("nodeId"), type = rs.Fields("type"),
                                            online = rs.Fields("online"), onlineFrom = rs.Fields("onlineFrom"),
                                            onlineTo = rs.Fields("onlineTo");
                 !rs.Eof(); rs.MoveNext()) {
                if (seen.insert(vb::TextOf(up.Value())).second) r.firstPages.push_back(vb::TextOf(pageId.Value()));
                if (waiting.empty() || !up.Value().isString()) continue;
                auto w = waiting.find(up.Value().asString());
                if (w == waiting.end()) continue;
                EntryReads::Candidate& c = *w->second;
                waiting.erase(w);
                try {
                    const std::string kind = vb::Trim(vb::TextOf(type.Value()));
                    const bool plain = vb::utf8::isAscii(kind);
                    if (!plain || platform::com::iequals(kind, "F")) continue;  // the walks go on: asked as before
                    c.onLine = onLineToday(onlineFrom.Value(), onlineTo.Value(), &online.Value(), r.today);
                    c.childPath = vb::Trim(vb::TextOf(nodeId.Value()));
                    if (const Variant& id = pageId.Value(); vb::IsNumeric(id)) c.childKey = tree::idText(vb::CDbl(id));
                    c.judged = true;
                } catch (...) {
                    c.onLine = false;  // a value that fails is left to isPage, which reports it as its own
                }
            }
    }
    for (const auto& c : r.candidates)
        if (c.folder && c.judged && (!c.onLine || !r.access)) r.settle(c, c.onLine);
    // The next level's entries only of the folders the menu may open (as addItems goes on).
    const long maxLen = tree::length(root_) + 3L * maxLevels_, parentLen = tree::length(r.parent);
    std::vector<std::string> opening;
    for (const auto& f : r.folders)
        if (const long len = tree::length(f); len < maxLen && len > parentLen) opening.push_back(f);
    r.keepFolders(kEntryColumns, names().entry, opening);
}

void DynMenu::openEntries(EntryReads& r) {
    // hasAccess: the entry's design id, its live row, and its groups when the site is an extranet
    // (with the level's own, inherited by an entry whose first group is 0, and its folders' first
    // pages').
    r.design = designIdsQuery(r.parent);
    Recordset rs;
    rs.Open(r.design, conn_);
    // getPageId's answer: the first design row of the path.
    std::unordered_map<std::string, std::string> designIds;
    if (!rs.Eof())
        for (const platform::ado::Field nodeId = rs.Fields("nodeId"), pageId = rs.Fields("pageId"); !rs.Eof();
             rs.MoveNext()) {
            std::string path = vb::TextOf(nodeId.Value());
            if (r.parentId.empty() && path == r.parent) r.parentId = vb::TextOf(pageId.Value());
            designIds.emplace(std::move(path), vb::TextOf(pageId.Value()));
        }
    for (auto& c : r.candidates) {
        if (!c.onLine || r.sharedIds.count(c.pageId) != 0 || (c.folder && c.childKey.empty())) continue;
        auto found = designIds.find(c.path);
        if (found == designIds.end() || !vb::IsNumeric(Variant(found->second))) continue;
        const Variant id(c.pageId);
        if (!vb::IsNumeric(id)) continue;
        const double designId = vb::CDbl(Variant(found->second));
        c.number = vb::CDbl(id);
        if (designId > 0 && designId == c.number) {
            c.key = tree::idText(c.number);
            r.opened.push_back(&c);
        }
    }
    std::unordered_map<std::string_view, int> named;
    for (const auto& path : r.paths) ++named[path];
    std::unordered_set<std::string_view> later;
    for (const auto* c : r.opened)
        if (named[c->path] == 1 && later.insert(c->path).second) r.deferred.push_back(c->path);
    std::vector<std::string> now;
    for (const auto& path : r.paths)
        if (later.count(path) == 0) now.push_back(path);
    now.push_back(r.parent);
    platform::ado::keepReadsOf(r.conn, r.design, "nodeId", names().pageId, now,
                               [](const std::string& path) { return identity::pageIdQuery(path); });
}

void DynMenu::judgeGroups(EntryReads& r) {
    // The groups of the entries, of the folders' first pages and of the level's own page (the
    // access rows stay those of the entries: no other is read by id).
    std::vector<double> grouped;
    std::vector<std::string> keys;
    auto groupsOf = [&](const std::string& id) {
        const Variant value(id);
        if (!vb::IsNumeric(value)) return;  // a damaged row's id: its own read as before
        grouped.push_back(vb::CDbl(value));
        keys.push_back(tree::idText(grouped.back()));
    };
    for (const auto& id : r.ids) groupsOf(id);
    for (const auto& id : r.firstPages) groupsOf(id);
    groupsOf(r.parentId);
    if (grouped.empty()) return;
    const std::string groups = r.ahead ? entryGroupsQuery(r.parent)
                                       : "select groupId, pageId from VORPIX_PAGES_GROUPS_LIVE where pageId in " +
                                             sqlIdList(grouped) + " order by groupId";
    auto keepGroups = [&](const std::vector<std::string>& of) {
        platform::ado::keepReadsOf(r.conn, groups, "pageId", names().groupId, of,
                                   [](const std::string& id) { return groupsQuery(vb::CDbl(Variant(id))); });
    };
    // The groups of every page but the entries that may be judged here, whose first group
    // (the batch is in the order of groups) comes from the batch itself.
    TextViews openedKeys;
    for (const auto* c : r.opened) openedKeys.add(c->key);
    std::vector<std::string> others;
    for (const auto& k : keys)
        if (!openedKeys.contains(k)) others.push_back(k);
    keepGroups(others);
    if (r.opened.empty()) return;
    std::unordered_map<std::string, Variant> firstGroup;
    {
        Recordset rs;
        rs.Open(groups, conn_);
        if (!rs.Eof())
            for (const platform::ado::Field pageId = rs.Fields("pageId"), groupId = rs.Fields("groupId"); !rs.Eof();
                 rs.MoveNext()) {
                const Variant& id = pageId.Value();
                if (vb::IsNumeric(id)) firstGroup.emplace(tree::idText(vb::CDbl(id)), groupId.Value());
            }
    }
    const bool loggedIn = session_ && !vb::TextOf(session_->Value("vrx_username")).empty() &&
                          !vb::TextOf(session_->Value("vrx_password")).empty();
    std::unordered_map<std::string, std::optional<Group>> inherited;  // by parent path
    std::vector<std::string> left;
    // The group hasAccess judges a row by: its page's first group (0: its parent's, walked
    // once for the level); unknown where the batch holds none of the page.
    auto groupAt = [&](const std::string& key, const std::string& path) -> std::optional<std::optional<Group>> {
        auto found = firstGroup.find(key);
        if (found == firstGroup.end()) return std::nullopt;
        std::optional<Group> group{Group{vb::CInt(found->second), 0}};
        if (group->groupId == 0) {
            const std::string up = tree::parentPath(path);
            auto walked = inherited.find(up);
            if (walked == inherited.end())
                walked = inherited.emplace(up, tree::length(up) > 4 ? groupOf(up, identity::getPageId(conn_, up)) : group)
                             .first;
            group = walked->second;
        }
        return group;
    };
    // Passed, refused, or unknown where that asks for the visitor's membership.
    auto verdictOf = [&](const std::optional<Group>& group) -> std::optional<bool> {
        if (!group) return false;
        if (group->groupId <= 1 || !loggedIn) return group->groupId <= 1;
        return std::nullopt;
    };
    for (const auto* c : r.opened) {
        std::optional<bool> verdict;
        try {
            const auto group = groupAt(c->key, c->path);
            if (group) verdict = verdictOf(*group);
            if (verdict && *verdict && c->folder) {
                // A folder passed goes on to its first page, as hasAccess walks into it; the
                // folder's own group is what that page inherits from it.
                inherited.emplace(c->path, *group);
                verdict.reset();
                if (const auto first = groupAt(c->childKey, c->childPath)) verdict = verdictOf(*first);
            }
        } catch (...) {
            // A value or read that fails is left to hasAccess, which reports it as its own.
            verdict.reset();
        }
        if (verdict)
            r.settle(*c, *verdict);
        else
            left.push_back(c->key);
    }
    if (!left.empty()) keepGroups(left);
}

void DynMenu::fillItems() {
    guarded("Error in function fillItems (dynMenu) !", [&] {
        HTMLTemplate menu(context_);
        HTMLTemplate entry(context_);
        menu.setStrVal(content_);
        const long rootLen = tree::length(root_);
        const long minLen = rootLen + 3L * minLevels_;
        const long maxLen = rootLen + 3L * maxLevels_;

        std::string active;
        if (display_ == 0) {
            active = tree::length(current_) > maxLen ? vb::Left(current_, std::max(0L, maxLen)) : current_;
            while (!active.empty() && tree::length(active) >= minLen && !isDynMenuItem(active, mode_))
                active = tree::length(active) > 3 ? vb::Left(active, tree::length(active) - 3) : std::string();
        }

        std::vector<std::string> levels;
        levels.push_back(menu.blockExists("dynMenu_level") ? menu.extractBlock("dynMenu_level") : std::string());
        for (int n = 1; n <= std::max(maxLevels_, 1); ++n) {
            std::string name = "dynMenu_level" + std::to_string(n);
            levels.push_back(menu.blockExists(name) ? menu.extractBlock(name) : levels.back());
        }
        auto finish = [&] { content_ = menu.strVal(); };
        if (levels[1].empty()) {
            if (menu.blockExists("dynMenu")) menu.replaceBlock("dynMenu", "");
            return finish();
        }
        if (!menu.blockExists("dynMenu")) return finish();

        entries_.clear();
        addItems(root_);
        if (entries_.empty()) {
            menu.replaceBlock("dynMenu", "");
            return finish();
        }
        if (menu.blockExists("dynMenu_empty")) menu.replaceBlock("dynMenu_empty", "");

        // What an entry's text is made of depends on its level and state alone: each level's blocks
        // are taken out once, with the places of their tags.
        struct Level {
            std::optional<std::string> spacer;
            std::optional<EntryText> on, off, whole;
        };
        std::vector<Level> made(levels.size());
        std::string result, separator;
        bool separate = false;
        long previous = 0;
        for (const auto& e : entries_) {
            const long len = tree::length(e.nodeId);
            const long n = (len - rootLen) / 3;
            const std::string parent = tree::parentPath(e.nodeId);
            const std::size_t at = std::min<std::size_t>(static_cast<std::size_t>(std::max(0L, n)), levels.size() - 1);
            Level& level = made[at];
            if (len != previous) {
                if (len > previous) separate = false;
                if (!level.spacer) {
                    entry.setStrVal(levels[at]);
                    level.spacer = entry.blockExists("dynMenu_spacer") ? entry.extractBlock("dynMenu_spacer") : std::string();
                }
                separator = *level.spacer;
            }
            previous = len;

            enum class State { On, Off, Hidden, Whole } state;
            if (current_.rfind(e.nodeId, 0) == 0) {
                state = (display_ == 1 || e.nodeId == active) ? State::On : State::Off;
            } else if (len <= minLen) {
                state = State::Off;
            } else if (len <= maxLen) {
                state = current_.rfind(parent, 0) == 0 ? State::Off : State::Hidden;
            } else {
                state = State::Whole;
            }
            auto block = [&](std::optional<EntryText>& slot, const char* name) -> const EntryText& {
                if (!slot) {
                    entry.setStrVal(levels[at]);
                    slot = EntryText(entry.extractBlock(name));
                }
                return *slot;
            };
            static const EntryText kHidden{std::string()};
            const EntryText* text = &kHidden;
            switch (state) {
            case State::On: text = &block(level.on, "dynMenu_itemOn"); break;
            case State::Off: text = &block(level.off, "dynMenu_itemOff"); break;
            case State::Hidden: separate = false; break;
            case State::Whole:
                if (!level.whole) level.whole = EntryText(levels[at]);
                text = &*level.whole;
                break;
            }
            // Each value made once, when the entry's text first has a place for it.
            std::optional<std::string> values[EntryText::kTags];
            auto value = [&](std::size_t k) -> const std::string& {
                auto title = [&]() -> const std::string& {
                    if (!values[2]) values[2] = htmlEncode(e.title);
                    return *values[2];
                };
                if (k == 1) return e.pageId;
                if (!values[k]) switch (k) {
                    case 0: values[k] = vb::Replace(e.nodeId, ".", ""); break;
                    case 2: title(); break;
                    case 3: values[k] = vb::UCase(title()); break;
                    case 4: values[k] = vb::LCase(title()); break;
                    default:
                        values[k] = "<img src=\"/vorpix/vorpix_dynMenu/images/spacer.gif\" width=\"" +
                                    std::to_string((n - 1) * 7) + "\" height=\"1\" border=\"0\">";
                    }
                return *values[k];
            };
            const std::string filled = text->fill(entry, value);
            if (separate)
                result.append("\r").append(separator);
            else
                separate = true;
            result.append("\r").append(filled);
        }
        if (result.empty())
            menu.replaceBlock("dynMenu", "");
        else
            menu.replaceBlock("dynMenu_levels", result);
        finish();
    });
}

std::string DynMenu::settingsQuery(double pageId, std::string_view preparedMode) {
    // Only the columns load reads: every column of a read costs its description and values on
    // every view. The text before the id is written once.
    static const std::string select = [] {
        std::string text = "select ";
        for (std::string_view c : kSettingsColumns) text.append(c).append(", ");
        text.resize(text.size() - 2);
        return text;
    }();
    static const std::string design = select + " from VORPIX_DYNMENU_DESIGN where pageId = ",
                             live = select + " from VORPIX_DYNMENU_LIVE where pageId = ";
    return preparedMode == "D" ? joinedText({design, tree::idText(pageId), " and deleted = 0"})
                               : joinedText({live, tree::idText(pageId)});
}

bool DynMenu::isPage(std::string_view pageIdent, std::string_view mode) {
    return guarded("Error in function isPage !", [&]() -> bool {
        std::string path = identity::nodeIdOf(conn_, pageIdent);
        if (tree::length(path) < 5) return false;
        const bool design = vb::UCase(mode) == "D";
        const std::string columns = design ? "nodeId, type, onlineFrom, onlineTo" : kLiveColumns;
        const std::string table = design ? "VORPIX_PAGES_DESIGN" : "VORPIX_PAGES_LIVE";
        std::string sql = design ? "select " + columns + " from " + table + " where nodeId = '" + sqlQuote(path) + "'"
                                 : liveEntryQuery(path);
        const std::string today = vorpix::today();
        std::set<std::string> passed;
        for (;;) {
            Recordset rs;
            rs.Open(sql, conn_);
            if (rs.Eof()) return false;
            if (platform::com::iequals(vb::Trim(vb::TextOf(rs.Fields("type").Value())), "F")) {
                std::string folder = vb::Trim(vb::TextOf(rs.Fields("nodeId").Value()));
                if (!passed.insert(vb::LCase(folder)).second) return false;
                sql = childrenQuery(columns, table, folder);
                continue;
            }
            return onLineToday(rs.Fields("onlineFrom").Value(), rs.Fields("onlineTo").Value(),
                               design ? nullptr : &rs.Fields("online").Value(), today);
        }
    });
}

bool DynMenu::hasAccess(std::string_view pageIdent) {
    return guarded("Error in function hasAccess !", [&]() -> bool {
        auto page = identity::resolve(conn_, pageIdent);
        if (page.pageId <= 0 || tree::length(page.nodeId) < 5) return false;
        const std::string user = session_ ? vb::TextOf(session_->Value("vrx_username")) : std::string();
        const std::string password = session_ ? vb::TextOf(session_->Value("vrx_password")) : std::string();
        const bool extranet = vb::CBool(application_->Value("vorpix_extranet"));
        const std::string today = vorpix::today();
        std::string sql = accessRowQuery(page.pageId);
        std::set<std::string> passed;
        for (;;) {
            double rowId = -1;
            std::string rowPath, rowType;
            {
                Recordset rs;
                rs.Open(sql, conn_);
                if (rs.Eof()) return false;
                rowId = vb::CDbl(rs.Fields("pageId").Value());
                rowPath = vb::Trim(vb::TextOf(rs.Fields("nodeId").Value()));
                rowType = vb::UCase(vb::Trim(vb::TextOf(rs.Fields("type").Value())));
            }
            if (extranet) {
                const auto group = groupOf(rowPath, rowId);
                if (!group) return false;
                const std::int16_t smallest = group->groupId;
                const double id = group->pageId;
                if (smallest > 1) {
                    if (user.empty() || password.empty()) return false;
                    Recordset rs;
                    rs.Open("select u.userId, u.password, u.validFrom, u.validTo from VORPIX_USERS u "
                            "inner join VORPIX_GROUPS_USERS g on g.userId = u.userId "
                            "inner join VORPIX_PAGES_GROUPS_LIVE p on p.groupId = g.groupId "
                            "where u.username = '" +
                                sqlQuote(user) + "' and p.pageId = " + tree::idText(id),
                            conn_, CursorType::Dynamic);
                    bool member = false;
                    for (; !rs.Eof() && !member; rs.MoveNext()) {
                        double userId = vb::CDbl(rs.Fields("userId").Value());
                        if (!rights::checkVisitorPassword(conn_, userId, vb::TextOf(rs.Fields("password").Value()),
                                                          password))
                            continue;
                        member = true;
                        std::string from = vb::TextOf(rs.Fields("validFrom").Value());
                        std::string to = vb::TextOf(rs.Fields("validTo").Value());
                        if (from.empty()) from = today;
                        if (to.empty()) to = today;
                        if (today < from || today > to) return false;
                    }
                    if (!member) return false;
                }
            }
            if (rowType != "F") return true;
            if (!passed.insert(vb::LCase(rowPath)).second) return false;
            sql = childrenQuery(kAccessColumns, "VORPIX_PAGES_LIVE", rowPath);
        }
    });
}

std::optional<DynMenu::Group> DynMenu::groupOf(std::string node, double id) {
    std::int16_t smallest = 0;
    while (tree::length(node) > 4) {
        Recordset rs;
        rs.Open(groupsQuery(id), conn_);
        if (rs.Eof()) return std::nullopt;
        smallest = vb::CInt(rs.Fields("groupId").Value());
        if (smallest != 0) break;
        node = tree::parentPath(node);
        id = identity::getPageId(conn_, node);
    }
    return Group{smallest, id};
}

bool DynMenu::isDynMenuItem(std::string_view pageIdent, std::string_view mode) {
    return guarded("Error in function isDynMenuItem !", [&]() -> bool {
        double pageId = identity::pageIdOf(conn_, pageIdent);
        if (pageId <= 0) return false;
        Recordset rs;
        rs.Open("select dynMenu from " + identity::pagesTable(vb::UCase(mode)) + " where pageId = " +
                    tree::idText(pageId),
                conn_);
        return !rs.Eof() && identity::flagIsSet(rs.Fields("dynMenu").Value());
    });
}

}  // namespace vorpix
