// cManager_metaTags.cpp - the meta tag definitions of a site: names and ids, the list, saving a
// definition's description, and deleting a definition with its values and its search mentions.
//
// A site's definition is found by site and name (trimmed, lower case). Saving and deleting need a
// logged-in administrator with the edit right of the meta tags' function on the site; a deletion
// touches only a definition of the site it names and runs as one unit of work holding the
// meta tag definitions (render::kMetaTagDefinitions); saving one holds the sites as well, so
// that no definition is saved for a site deleted meanwhile.
#include "cms/core/cManager.h"

#include <string_view>

#include "cms/core/PageIdentity.h"
#include "cms/core/Quoting.h"
#include "cms/pageserver/MetaData.h"
#include "cms/pageserver/PageServerInternal.h"
#include "cms/render/RenderInternal.h"
#include "cms/rights/AdminTasks.h"
#include "platform/ado/Recordset.h"
#include "platform/ado/UnitOfWork.h"
#include "platform/com/ComError.h"
#include "platform/com/NoCase.h"

namespace vorpix {

namespace vb = platform::vb;
using pageserver::numberOf;
using pageserver::read;
using pageserver::textOf;
using pageserver::trimmedOf;
using platform::com::guarded;
using platform::com::Variant;

namespace {

// Names the site search keeps in its lists even when a definition of that name goes.
bool reservedSearchName(std::string_view name) {
    for (const char* r : {"ALL", "- template defined -", "CONTENTS", "Author", "Filename", "Keywords", "Subject", "Title"})
        if (platform::com::iequals(name, r)) return true;
    return false;
}

// The list without `name` (compared without regard to case); nothing when the name is not in it.
std::optional<std::string> withoutName(std::string_view list, const std::string& name) {
    std::vector<std::string> kept;
    bool found = false;
    for (const auto& entry : vb::Split(vb::Trim(list), ",")) {
        if (platform::com::iequals(entry, name)) {
            found = true;
            continue;
        }
        kept.push_back(entry);
    }
    if (!found) return std::nullopt;
    std::string out;
    for (const auto& k : kept) out += (out.empty() ? "" : ",") + k;
    return out;
}

}  // namespace

std::string cManager::checkMetadata(std::string_view site, std::int16_t metaDataId, std::string_view name) {
    return guarded("Error in function checkMetadata !", [&]() -> std::string {
        return read(conn_, "select metaData_id from VORPIX_METADATA where metaData_site = '" + sqlQuote(site) +
                               "' and metaData_name = N'" + sqlQuote(vb::Trim(name)) + "' and metaData_id <> " +
                               std::to_string(metaDataId))
                       .Eof()
                   ? "0"
                   : "1";
    });
}

std::int16_t cManager::getMetaTagId(std::string_view site, std::string_view metaTagName) {
    return guarded("Error in function getMetaTagId  !", [&]() -> std::int16_t {
        auto rs = read(conn_, "select metaData_id from VORPIX_METADATA where metaData_site = '" +
                                  sqlQuote(vb::LCase(vb::Trim(site))) + "' and metaData_name = N'" +
                                  sqlQuote(vb::LCase(vb::Trim(metaTagName))) + "' order by metaData_id");
        return rs.Eof() ? std::int16_t(-1) : vb::CInt(rs["metaData_id"].Value());
    });
}

std::string cManager::getMetaTagName(std::int16_t metaTagId) {
    return guarded("Error in function getMetaTagName  !", [&]() -> std::string {
        auto rs = read(conn_, "select metaData_name from VORPIX_METADATA where metaData_id = " + std::to_string(metaTagId));
        return rs.Eof() ? std::string() : vb::LCase(trimmedOf(rs, "metaData_name"));
    });
}

Variant cManager::getMetaTags(std::string_view site) {
    return guarded("Error in function getMetaTags  !", [&] { return pageserver::metaTagTable(conn_, site); });
}

void cManager::saveMetaTag(std::string_view site, std::string_view metaTagName, std::string_view metaTagDescription) {
    guarded("Error in function saveMetaTag !", [&] {
        const std::string s = vb::LCase(vb::Trim(site));
        // The name is cut to its column's 30 characters before the look-up, so that saving the
        // same long name again finds its definition instead of adding another.
        const std::string name = vb::Left(vb::LCase(vb::Trim(metaTagName)), 30);
        const std::string description = vb::Left(vb::LCase(vb::Trim(metaTagDescription)), 250);
        if (name.empty() || loginId_ <= 0 || !mayDo(rights::AdminTask::MetaTags, s)) return;
        // Whether the name is defined, and the site there, are read and acted on with no other
        // writer of the definitions at work and the site held against its deletion (which takes
        // its definitions with it).
        auto connection = platform::ado::connectionFrom(conn_);
        platform::ado::HeldTransaction held(*connection,
                                            {render::kMetaTagDefinitions, parents::below(parents::kSites)});
        if (!isSite(s)) return;
        platform::ado::Recordset rs;
        rs.Open("select metaData_id, metaData_site, metaData_name, metaData_description from VORPIX_METADATA where "
                "metaData_site = '" + sqlQuote(s) + "' and metaData_name = N'" + sqlQuote(name) + "'",
                Variant(connection), platform::ado::CursorType::Dynamic, platform::ado::LockType::Pessimistic);
        if (rs.Eof()) rs.AddNew();
        rs.Fields("metaData_site") = Variant(s);
        rs.Fields("metaData_name") = Variant(name);
        rs.Fields("metaData_description") = Variant(description);
        rs.Update();
        rs.Close();
        held.commit();
    });
}

std::string cManager::deleteMetaTag(std::string_view site, std::string_view metaTagIdent, std::int16_t advId) {
    try {
        const std::string s = vb::LCase(vb::Trim(site));
        const std::string ident = vb::LCase(vb::Trim(metaTagIdent));
        if (loginId_ <= 0 || !sessionHoldsLogin()) return "-10";
        // The definition, its edit lock, its values and the search lists are read and written in
        // one unit holding the meta tag definitions alone, as saving a definition does and as the
        // writers of values hold them shared: of two deletions the second finds the definition
        // gone, and no value is saved or published for it meanwhile. The tag is looked up once
        // held.
        auto connection = platform::ado::connectionFrom(conn_);
        platform::ado::HeldTransaction held(*connection, render::kMetaTagDefinitions);
        std::int16_t id = -1;
        std::string name;
        if (tree::isNumericIdent(ident)) {
            id = vb::CInt(Variant(ident));
            // Only a definition of the site named: an id of another site's definition is none.
            auto rs = read(conn_, "select metaData_name from VORPIX_METADATA where metaData_id = " + std::to_string(id) +
                                      " and metaData_site = '" + sqlQuote(s) + "'");
            if (!rs.Eof()) name = vb::LCase(trimmedOf(rs, "metaData_name"));
        } else {
            name = ident;
            id = getMetaTagId(s, name);
        }
        if (name.empty() || id <= 0) return "-1";
        if (!mayDo(rights::AdminTask::MetaTags, s)) return "-3";
        const std::string idText = std::to_string(id);
        if (!lockItem("metadata", idText)) return "-3";
        if (!reservedSearchName(name)) {
            std::vector<double> pages;
            for (auto rs = read(conn_, "select search_pageId from VORPIX_SEARCH order by search_pageId"); !rs.Eof();
                 rs.MoveNext()) {
                const double pageId = numberOf(rs, "search_pageId", -1);
                if (platform::com::iequals(tree::siteOf(identity::getNodeId(conn_, pageId)), s)) pages.push_back(pageId);
            }
            // Each list is rewritten only as it was read, so that a list another writer changed
            // meanwhile is read again instead of being put back as it was.
            for (double pageId : pages) {
                const std::string where = " where search_pageId = " + tree::idText(pageId);
                for (;;) {
                    platform::ado::Recordset rs;
                    rs.Open("select search_properties from VORPIX_SEARCH" + where, conn_,
                            platform::ado::CursorType::Dynamic, platform::ado::LockType::Pessimistic);
                    if (rs.Eof()) break;
                    const Variant stored = rs.Fields("search_properties").Value();
                    rs.Close();
                    const auto left = withoutName(vb::TextOf(stored), name);
                    if (!left) break;
                    const std::string was =
                        stored.isNull() ? std::string(" is null") : " = N'" + sqlQuote(vb::TextOf(stored)) + "'";
                    if (connection->Execute("update VORPIX_SEARCH set search_properties = N'" + sqlQuote(*left) + "'" +
                                            where + " and search_properties" + was) > 0)
                        break;
                }
            }
        }
        connection->Execute("delete from VORPIX_PAGES_METADATA_LIVE where metaData_id = " + idText);
        connection->Execute("delete from VORPIX_PAGES_METADATA_DESIGN where metaData_id = " + idText);
        connection->Execute("delete from VORPIX_METADATA where metaData_id = " + idText + " and metaData_site = '" +
                            sqlQuote(s) + "'");
        if (advId > 0)
            addAuditTrailInUnit(*connection, "", std::to_string(advId), "delete",
                                "Metadata \"" + name + "\" has been removed");
        held.commit();
        writeOwnDueAudit();
        return "";
    } catch (const platform::com::ResponseEnd&) {
        throw;
    } catch (...) {
        return "-99";
    }
}

}  // namespace vorpix
