// cServer_readahead.cpp - the public road's reads sent ahead. Where every statement is a round trip
// to the database server (PostgreSQL), what the road's members will ask of the requested page goes
// to the server in two trips, before the first member asks: first what the page id alone names,
// then what its path names. Each read is written by the builder its member uses, so the member's
// own read, asked later exactly as before, is answered from what came back: every request still
// reads its rows, and nothing outlives the request's read snapshot. A read sent ahead that no
// member asks only costs the server its work; one a member asks that was not sent ahead reaches
// the server when asked, as before.
#include "cms/pageserver/cServer.h"

#include "cms/core/BatchReads.h"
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

    // The page's path, row, first group, metadata, bodies and menu settings, and the character
    // sets of the content languages.
    std::vector<std::string> reads{identity::nodeIdQuery(id),          pageserver::pageRowQuery(id),
                                   pageserver::liveMetaQuery(id),      pageserver::bodiesQuery(id),
                                   DynMenu::settingsQuery(id, ""),     pageserver::kCharsetsQuery};
    if (extranet) reads.push_back(pageserver::firstGroupQuery(id));
    readAhead(conn_, reads);

    // The registry walks from the page up, the website's newsflashes, the interface language of
    // the page's language, the page's neighbours in the automatic navigation, and of its
    // ancestors the design ids, first groups, types and (unless the page has its own) menu settings.
    const std::string path = identity::getNodeId(conn_, id);
    if (!tree::namesPage(id, path)) return;
    const std::string site = tree::siteOf(path), lang = tree::langOf(path);
    reads = {registryWalksQuery("VORPIX_PAGES_LIVE", path), Newsflash::liveDefinitionsQuery(site, lang),
             pageserver::interfaceLanguageQuery(lang)};
    {
        auto row = pageserver::read(conn_, pageserver::pageRowQuery(id));
        if (!row.Eof() && vb::UCase(pageserver::trimmedOf(row, "navigation")) != "M" && tree::length(path) >= 8) {
            const auto order = static_cast<std::int16_t>(vb::CInt(Variant(pageserver::numberOf(row, "orderId", -1))));
            reads.push_back(pageserver::previousPageQuery(tree::parentPath(path), order));
            reads.push_back(pageserver::nextPageQuery(tree::parentPath(path), order));
        }
    }
    std::vector<std::string> ancestors;
    for (std::string up = tree::parentPath(path); tree::length(up) >= 5; up = tree::parentPath(up))
        ancestors.push_back(up);
    const std::string ancestorIds = ancestors.empty() ? std::string()
                                                      : "(select pageId from VORPIX_PAGES_DESIGN where nodeId in " +
                                                            sqlTextList(ancestors) + ")";
    const std::string designIds = "select pageId, nodeId from VORPIX_PAGES_DESIGN where nodeId in " + sqlTextList(ancestors);
    const std::string groups =
        "select groupId, pageId from VORPIX_PAGES_GROUPS_LIVE where pageId in " + ancestorIds + " order by groupId";
    const std::string types = "select pageId, Type from VORPIX_PAGES_LIVE where pageId in " + ancestorIds;
    const std::string menus = "select * from VORPIX_DYNMENU_LIVE where pageId in " + ancestorIds;
    const bool ownMenu = !pageserver::read(conn_, DynMenu::settingsQuery(id, "")).Eof();
    if (!ancestors.empty()) {
        reads.push_back(designIds);
        reads.push_back(types);
        if (extranet) reads.push_back(groups);
        if (!ownMenu) reads.push_back(menus);
    }
    readAhead(conn_, reads);

    // The answers of many pages split into the reads the members ask of each.
    auto keeping = keepingConnection(conn_);
    if (!keeping) return;
    std::vector<std::string> numbers;
    const std::string definitions = Newsflash::liveDefinitionsQuery(site, lang);
    for (auto rs = pageserver::read(conn_, definitions); !rs.Eof(); rs.MoveNext())
        numbers.push_back(pageserver::textOf(rs, "id"));
    ado::keepReadsOf(*keeping, definitions, "id", {}, numbers, [&](const std::string& n) {
        return Newsflash::liveDefinitionQuery(site, lang, static_cast<std::int16_t>(vb::CInt(Variant(n))));
    });
    if (ancestors.empty()) return;
    ado::keepReadsOf(*keeping, designIds, "nodeId", {"pageId"}, ancestors,
                     [](const std::string& p) { return identity::pageIdQuery(p); });
    std::vector<std::string> ids;
    for (const auto& up : ancestors)
        if (double upId = identity::getPageId(conn_, up); upId > 0) ids.push_back(idText(upId));
    auto byId = [](std::string (*query)(double)) {
        return [query](const std::string& k) { return query(vb::CDbl(Variant(k))); };
    };
    ado::keepReadsOf(*keeping, types, "pageId", {"Type"}, ids, byId(pageserver::pageTypeQuery), ado::KeptRows::All,
                     ado::Absent::NoRows);
    if (extranet)
        ado::keepReadsOf(*keeping, groups, "pageId", {"groupId"}, ids, byId(pageserver::firstGroupQuery),
                         ado::KeptRows::First, ado::Absent::NoRows);
    if (!ownMenu)
        ado::keepReadsOf(*keeping, menus, "pageId", {}, ids,
                         [](const std::string& k) { return DynMenu::settingsQuery(vb::CDbl(Variant(k)), ""); },
                         ado::KeptRows::All, ado::Absent::NoRows);
}

}  // namespace vorpix
