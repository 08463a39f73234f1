// cServer_readahead.cpp - the public road's reads sent ahead. Where every statement is a round trip
// to the database server (PostgreSQL), what the road's members will ask of the requested page goes
// to the server in two trips, before the first member asks: first what tells whether and how the
// page is served (its path, row, first group and menu settings, and the character sets the code
// page is set by), then, for a page that will be served, what its members read. Each read is
// written by the builder its member uses, so the member's own read, asked later exactly as before,
// is answered from what came back: every request still reads its rows, and nothing outlives the
// request's read snapshot. A read sent ahead that no
// member asks only costs the server its work; one a member asks that was not sent ahead reaches
// the server when asked, as before.
#include "cms/pageserver/cServer.h"

#include "cms/core/BatchReads.h"
#include "cms/core/DayTime.h"
#include "cms/core/PageIdentity.h"
#include "cms/modules/DynMenu.h"
#include "cms/modules/Newsflash.h"
#include "cms/pageserver/MetaData.h"
#include "cms/pageserver/PageServerInternal.h"
#include "cms/sites/RegistryWalk.h"
#include "platform/com/ComError.h"

namespace vorpix {

namespace vb = platform::vb;
namespace ado = platform::ado;
using pageserver::idText;
using platform::com::Variant;

namespace {

// The menu settings' columns (DynMenu::settingsQuery's) as the reads below write them, made once:
// ", m.pageId, m.templateId, ..." (`own`), the same but pageId (`others`), those typed as their
// table's (`typed`) and as many nulls (`none`); and their names.
struct MenuColumns {
    std::string own, others, typed, none;
    std::vector<std::string> names;
};
const MenuColumns& menuColumns() {
    static const MenuColumns made = [] {
        MenuColumns m;
        for (std::string_view c : DynMenu::kSettingsColumns) {
            m.own.append(", m.").append(c);
            m.names.emplace_back(c);
            if (m.names.size() == 1) continue;
            m.others.append(", m.").append(c);
            m.typed.append(", (null::VORPIX_DYNMENU_LIVE).").append(c);
            m.none.append(", null");
        }
        return m;
    }();
    return made;
}

// Of the ancestors (their paths): their design rows, and by their design ids their live types,
// first groups (when `groups`) and menu settings (when `menus`), in one read instead of one for
// each. Each row is of one part, the others' columns empty; each part's key column is set on its
// rows alone, so that each single read is answered from its own part's rows. The menu settings'
// columns but their pageId come after the columns of its own; pageId, the first column of that
// name, is the menu's own on its rows. Read once, the design rows' ids are probed
// as an array by each part: a scan each, where joins to every part cost PostgreSQL a plan of
// twice the nodes to start and run. The first part's empty columns are typed as their tables'
// (a null row's), so that the other parts' empty ones take those types. The read begins with
// "select", as every read kept for the request does.
std::string ancestorsQuery(const std::vector<std::string>& ancestors, bool groups, bool menus) {
    constexpr std::string_view ids = " = any(array(select pageId from a))";
    const MenuColumns& menu = menuColumns();
    auto when = [](bool part, std::string_view text) { return part ? text : std::string_view(); };
    return joinedText(
        {"select * from (with a as materialized (select pageId, nodeId from VORPIX_PAGES_DESIGN where nodeId in ",
         sqlTextList(ancestors),
         ") select nodeId as designNode, pageId as designId, pageId, nodeId, (null::VORPIX_PAGES_LIVE).pageId "
         "as typeId, (null::VORPIX_PAGES_LIVE).Type, (null::VORPIX_PAGES_GROUPS_LIVE).pageId as groupPage, "
         "(null::VORPIX_PAGES_GROUPS_LIVE).groupId, (null::VORPIX_DYNMENU_LIVE).pageId as menuPage",
         menu.typed, " from a union all select null, null, pageId, null, pageId, Type, null, null, null", menu.none,
         " from VORPIX_PAGES_LIVE where pageId", ids,
         when(groups, " union all select null, null, pageId, null, null, null, pageId, groupId, null"),
         when(groups, menu.none), when(groups, " from VORPIX_PAGES_GROUPS_LIVE where pageId"), when(groups, ids),
         when(menus, " union all select null, null, m.pageId, null, null, null, null, null, m.pageId"),
         when(menus, menu.others), when(menus, " from VORPIX_DYNMENU_LIVE m where m.pageId"), when(menus, ids),
         ") p order by groupId"});
}

// The page's own design row, menu settings and first group (when `groups`), in one read: each
// part joined on its own, so that a part without a row leaves the others as they are. The menu
// settings' columns come after columns of its own, none named as one of them.
std::string pageOwnQuery(double pageId, bool groups) {
    const std::string id = idText(pageId);
    return joinedText({"select d.pageId as designId, d.nodeId, g.pageId as groupPage, g.groupId, m.pageId as menuPage",
                       menuColumns().own, " from ", partsOf(groups ? 3 : 2),
                       " p left outer join VORPIX_PAGES_DESIGN d on p.part = 0 and d.pageId = ", id,
                       " left outer join VORPIX_DYNMENU_LIVE m on p.part = 1 and m.pageId = ", id,
                       " left outer join VORPIX_PAGES_GROUPS_LIVE g on p.part = ", groups ? "2" : "-1", " and g.pageId = ",
                       id, " order by g.groupId"});
}

}  // namespace

void cServer::readAheadOfPage(std::string_view pageIdent) {
    if (!readsAhead(conn_)) return;
    const std::string ident = tree::normalizeIdent(pageIdent);
    if (ident.empty() || ident == readAheadOf_) return;
    readAheadOf_ = ident;
    try {
        sendReadsAhead(ident);
    } catch (const platform::com::ComError&) {
        // A read that fails is reported to the member that asks it, when it asks.
    }
}

void cServer::sendReadsAhead(const std::string& ident) {
    const double id = identity::pageIdOf(conn_, ident);
    if (id <= 0) return;
    const bool extranet = appBool("vorpix_extranet");

    // The page's path, row, first group and menu settings, and the character sets of the content
    // languages; the path, group and menu from one read.
    auto keeping = keepingConnection(conn_);
    if (!keeping) return;
    const std::string pageRow = pageserver::pageRowQuery(id), menu = DynMenu::settingsQuery(id, "");
    const std::string own = pageOwnQuery(id, extranet);
    readAhead(conn_, {own, pageRow, pageserver::kCharsetsQuery});
    // Ids are whole numbers the engine compares exactly: a part without the page's rows has none.
    const std::vector<std::string> page{idText(id)};
    ado::keepReadsOf(*keeping, own, "designId", {"nodeId"}, page,
                     [&](const std::string&) { return identity::nodeIdQuery(id); }, ado::KeptRows::All,
                     ado::Absent::NoRows);
    ado::keepReadsOf(*keeping, own, "menuPage", menuColumns().names, page,
                     [&](const std::string&) { return menu; }, ado::KeptRows::All, ado::Absent::NoRows);
    if (extranet)
        ado::keepReadsOf(*keeping, own, "groupPage", {"groupId"}, page,
                         [&](const std::string&) { return pageserver::firstGroupQuery(id); }, ado::KeptRows::First,
                         ado::Absent::NoRows);

    // A page its own groups refuse (none at all, or a group of visitors while nobody is logged in)
    // is answered by the security check alone: nothing more goes ahead. The login is the one the
    // public road hands to getPage; one that differs only sends reads ahead for nothing, or leaves
    // them to be read when asked.
    if (extranet) {
        auto group = pageserver::read(conn_, pageserver::firstGroupQuery(id));
        if (group.Eof()) return;
        if (vb::CInt(group["groupId"].Value()) > 1 && (sesText("vrx_username").empty() || sesText("vrx_password").empty()))
            return;
    }
    const std::string path = identity::getNodeId(conn_, id);
    if (!tree::namesPage(id, path)) return;
    // The page's metadata and bodies, the registry walks from the page up (and the files of the
    // registry rows they name, for each kind the page does not name itself), the website's
    // newsflashes, the interface language of the page's language, the page's neighbours in the
    // navigation (found by the automatic navigation's reads where it has no links of its own) with
    // the reads that tell whether they are shown, the breadcrumb's levels, and of its ancestors the
    // design ids, first groups, types and (unless the page has its own) menu settings.
    const std::string site = tree::siteOf(path), lang = tree::langOf(path);
    const std::string pages = "VORPIX_PAGES_LIVE";
    const std::string definitions = Newsflash::liveDefinitionsQuery(site, lang);
    std::vector<std::string> reads = {pageserver::liveMetaQuery(id), pageserver::bodiesQuery(id), registryWalksQuery(pages, path), definitions,
             pageserver::interfaceLanguageQuery(lang)};
    std::vector<const RegistryColumns*> inherited;  // the kinds whose file the walk finds above the page
    std::string neighbours;                         // the condition on the design rows naming the neighbours
    std::vector<std::string> neighbourReads;        // the automatic navigation's reads
    std::vector<std::string> linkedIds;             // the neighbours the page links to itself
    {
        auto row = pageserver::read(conn_, pageRow);
        if (row.Eof()) return;
        // A folder is served as its first child, whose reads go ahead once getPage finds it; a
        // page that is not online today is refused, and its members read nothing more.
        if (pageserver::isFolder(pageserver::textOf(row, "Type"))) return;
        if (!onlineToday(row["online"].Value(), Variant(vb::Trim(pageserver::textOf(row, "onlineFrom"))),
                         Variant(vb::Trim(pageserver::textOf(row, "onlineTo"))), vorpix::today()))
            return;
        for (auto [kind, file] : {std::pair{&kTemplateColumns, "tpl_filename"}, std::pair{&kStylesheetColumns, "ss_filename"},
                                  std::pair{&kBaseTemplateColumns, "btpl_filename"}})
            if (row[file].Value().isNull()) inherited.push_back(kind);
        if (vb::UCase(pageserver::trimmedOf(row, "navigation")) == "M") {
            for (const char* column : {"previous", "Next", "up"})
                if (const double n = pageserver::numberOf(row, column, -1); n > 0) linkedIds.push_back(idText(n));
            if (!linkedIds.empty()) {
                std::vector<double> numbers;
                for (const auto& n : linkedIds) numbers.push_back(vb::CDbl(Variant(n)));
                neighbours = "pageId in " + sqlIdList(numbers);
            }
        } else if (tree::length(path) >= 8) {
            const auto order = static_cast<std::int16_t>(vb::CInt(Variant(pageserver::numberOf(row, "orderId", -1))));
            neighbourReads = {pageserver::previousPageQuery(tree::parentPath(path), order),
                              pageserver::nextPageQuery(tree::parentPath(path), order)};
            reads.insert(reads.end(), neighbourReads.begin(), neighbourReads.end());
            // The ids of both reads as one array the index is probed with: a union of a read for
            // each costs PostgreSQL twice the plan to set up and run.
            neighbours = joinedText({"pageId = any(array((", neighbourReads[0], ") union all (", neighbourReads[1], ")))"});
        }
    }
    const std::string files = inherited.empty() ? std::string() : registryFilesQuery(inherited, pages, path);
    if (!inherited.empty()) reads.push_back(files);
    std::vector<std::string> ancestors;
    for (std::string up = tree::parentPath(path); tree::length(up) >= 5; up = tree::parentPath(up))
        ancestors.push_back(up);
    const bool ownMenu = !pageserver::read(conn_, menu).Eof();
    const std::string ofAncestors = ancestors.empty() ? std::string() : ancestorsQuery(ancestors, extranet, !ownMenu);
    if (!ancestors.empty()) reads.push_back(ofAncestors);
    // The neighbours' design rows, and the live rows of those and of the ancestors (the page up is
    // the nearest one that is no folder): what isPage reads of each. Each key list is probed as an
    // array, the two of the live rows joined by "or": one index scan each, no join to set up.
    std::string neighbourDesign, neighbourLive;
    if (!neighbours.empty()) {
        neighbourDesign = joinedText({"select pageId, nodeId from VORPIX_PAGES_DESIGN where ", neighbours});
        const bool andAncestors = !ancestors.empty() && neighbourReads.size();
        neighbourLive = joinedText({pageserver::kLivePageColumns,
                                    "nodeId = any(array(select nodeId from VORPIX_PAGES_DESIGN where ", neighbours, "))",
                                    andAncestors ? " or nodeId in " : "",
                                    andAncestors ? sqlTextList(ancestors) : std::string()});
        reads.push_back(neighbourDesign);
        reads.push_back(neighbourLive);
    }
    readAhead(conn_, reads);

    // The answers of many pages split into the reads the members ask of each.
    std::vector<std::string> numbers;
    for (auto rs = pageserver::read(conn_, definitions); !rs.Eof(); rs.MoveNext())
        numbers.push_back(pageserver::textOf(rs, "id"));
    ado::keepReadsOf(*keeping, definitions, "id", {}, numbers, [&](const std::string& n) {
        return Newsflash::liveDefinitionQuery(site, lang, static_cast<std::int16_t>(vb::CInt(Variant(n))));
    });
    keepRegistryFileReads(conn_, inherited, files, pages, path);
    auto byId = [](std::string (*query)(double)) {
        return [query](const std::string& k) { return query(vb::CDbl(Variant(k))); };
    };
    std::vector<std::string> ids;  // of the ancestors
    if (!ancestors.empty()) {
        ado::keepReadsOf(*keeping, ofAncestors, "designNode", {"pageId"}, ancestors,
                         [](const std::string& p) { return identity::pageIdQuery(p); });
        for (const auto& up : ancestors)
            if (double upId = identity::getPageId(conn_, up); upId > 0) ids.push_back(idText(upId));
        // The paths of the ancestors' ids: the page up's, and the menu's root.
        ado::keepReadsOf(*keeping, ofAncestors, "designId", {"nodeId"}, ids, byId(identity::nodeIdQuery),
                         ado::KeptRows::All, ado::Absent::NoRows);
    }
    if (!neighbours.empty()) {
        std::vector<std::string> found = linkedIds;
        for (const auto& q : neighbourReads)
            if (auto rs = pageserver::read(conn_, q); !rs.Eof()) found.push_back(idText(vb::CDbl(rs["pageId"].Value())));
        ado::keepReadsOf(*keeping, neighbourDesign, "pageId", {"nodeId"}, found, byId(identity::nodeIdQuery),
                         ado::KeptRows::All, ado::Absent::NoRows);
        std::vector<std::string> paths;
        for (const auto& n : found)
            if (std::string p = identity::getNodeId(conn_, vb::CDbl(Variant(n))); !p.empty()) paths.push_back(std::move(p));
        if (neighbourReads.size()) paths.insert(paths.end(), ancestors.begin(), ancestors.end());
        ado::keepReadsOf(*keeping, neighbourLive, "nodeId", {"nodeId", "Type", "online", "onlineFrom", "onlineTo"}, paths,
                         pageserver::livePageQuery);
    }
    if (ancestors.empty() || ids.empty()) return;
    ado::keepReadsOf(*keeping, ofAncestors, "typeId", {"Type"}, ids, byId(pageserver::pageTypeQuery), ado::KeptRows::All,
                     ado::Absent::NoRows);
    if (extranet)
        ado::keepReadsOf(*keeping, ofAncestors, "groupPage", {"groupId"}, ids, byId(pageserver::firstGroupQuery),
                         ado::KeptRows::First, ado::Absent::NoRows);
    if (!ownMenu) {
        ado::keepReadsOf(*keeping, ofAncestors, "menuPage", menuColumns().names, ids,
                         [](const std::string& k) { return DynMenu::settingsQuery(vb::CDbl(Variant(k)), ""); },
                         ado::KeptRows::All, ado::Absent::NoRows);
    }
}

}  // namespace vorpix
