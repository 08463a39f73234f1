// cManager_sites.cpp - sites and websites: creating, changing, listing and deleting sites, and the
// titles of the websites (a site in one content language).
//
// A new site's row, its six meta tag definitions, its audit entry and the item of the work its
// folders owe (DueWork.h) are written in one unit of work, so a process that stops half way
// leaves a site whose folders follow it on every server, never one without them; the folders
// are made once the unit has committed. Deleting a site removes its rows in every site table in
// one transaction, then its folders; a failure after the commit no longer changes the answer,
// since the rows are gone. Changes need the edit right over sites.
#include "cms/core/cManager.h"

#include <vector>

#include "cms/core/HeldParents.h"
#include "cms/core/OwnConnection.h"
#include "cms/core/Quoting.h"
#include "cms/core/VariantTable.h"
#include "cms/rights/AdminTasks.h"
#include "cms/sites/SitesInternal.h"
#include "platform/ado/Recordset.h"
#include "platform/com/ComError.h"
#include "platform/com/NoCase.h"
#include "platform/vb/Conversions.h"
#include "platform/vb/Strings.h"

namespace vorpix {

namespace vb = platform::vb;
using platform::ado::CursorType;
using platform::ado::LockType;
using platform::ado::Recordset;
using platform::com::guarded;
using platform::com::Variant;
using platform::com::iequals;

namespace {

struct MetaTag {
    const char* name;
    const char* description;
};

constexpr MetaTag kDefaultMetaTags[] = {
    {"author", "Author"},
    {"comments", "Comments"},
    {"company", "Company"},
    {"keywords", "The html keywords"},
    {"subject", "The html subject"},
    {"description", "The html description"},
};

// The tables a site's rows are deleted from, with the column that holds the site code.
constexpr std::pair<const char*, const char*> kSiteRows[] = {
    {"VORPIX_ADVANCED_RIGHTS", "site"},
    {"VORPIX_BASETEMPLATES", "btpl_site"},
    {"VORPIX_DOCUMENTS", "doc_site"},
    {"VORPIX_DOCUMENTS_FOLDERS", "fld_site"},
    {"VORPIX_EDIT_RIGHTS", "site"},
    {"VORPIX_FOLDERS_GROUPS", "fld_site"},
    {"VORPIX_FORUM_DESIGN", "forum_site"},
    {"VORPIX_FORUM_LIVE", "forum_site"},
    {"VORPIX_IMAGES", "img_site"},
    {"VORPIX_IMAGES_FOLDERS", "fld_site"},
    {"VORPIX_METADATA", "metaData_site"},
    {"VORPIX_MSGB_CATEGORIES_DESIGN", "msgB_site"},
    {"VORPIX_MSGB_CATEGORIES_LIVE", "msgB_site"},
    {"VORPIX_MSGB_ITEMS_DESIGN", "msgB_site"},
    {"VORPIX_MSGB_ITEMS_LIVE", "msgB_site"},
    {"VORPIX_NEWSFLASH_DESIGN", "site"},
    {"VORPIX_NEWSFLASH_LIVE", "site"},
    {"VORPIX_SITES", "site"},
    {"VORPIX_SITES_LANGUAGES", "site"},
    {"VORPIX_STYLESHEETS", "ss_site"},
    {"VORPIX_TEMPLATES", "tpl_site"},
};

std::string siteLiteral(std::string_view site) { return "'" + sqlQuote(site) + "'"; }

std::string siteText(const Variant& conn, const char* column, std::string_view site) {
    Recordset rs;
    rs.Open(std::string("select ") + column + " from VORPIX_SITES where site = " + siteLiteral(site), conn);
    return rs.Eof() ? "" : vb::Trim(vb::TextOf(rs[column].Value()));
}

}  // namespace

bool cManager::mayChangeDesign(rights::AdminTask task, std::string_view site) {
    return loginId_ > 0 && sessionHoldsLogin() && mayDo(task, site);
}

bool cManager::addSite(std::string_view siteId, std::string_view siteName, std::string_view siteDescription,
                       std::int16_t advId) {
    return guarded("Error in function addSite !", [&] {
        const std::string code = sites::normalizeSiteCode(siteId);
        const std::string name = vb::Trim(siteName);
        const std::string description = vb::Trim(siteDescription);
        if (!sites::isSiteCode(code) || name.empty()) return false;
        if (!mayChangeDesign(rights::AdminTask::Sites)) return false;
        sites::installFolder(*application_);  // before anything is written
        std::string token;
        {
            auto own = openOwnConnection(*application_);
            const ClosedAtExit closer(*own);
            platform::ado::Transaction tx(*own);
            platform::ado::holdAgainstWriters(*own, "VORPIX_SITES");
            // Neither a second site of that name nor a second row of that code.
            if (sites::countOf(Variant(own), "select count(*) from VORPIX_SITES where name = N'" + sqlQuote(name) +
                                                 "' or site = " + siteLiteral(code)) > 0)
                return false;
            own->Execute("insert into VORPIX_SITES (site, name, description, lock) values (" + siteLiteral(code) +
                         ", N'" + sqlQuote(name) + "', N'" + sqlQuote(description) + "', '')");
            own->Execute("delete from VORPIX_METADATA where metaData_site = " + siteLiteral(code));
            for (const MetaTag& tag : kDefaultMetaTags)
                own->Execute("insert into VORPIX_METADATA (metaData_site, metaData_name, metaData_description) values (" +
                             siteLiteral(code) + ", N'" + tag.name + "', N'" + tag.description + "')");
            token = due::record(*own, due::Kind::Site, code);
            if (advId > 0) addAuditTrailInUnit(*own, "", std::to_string(advId), "new", "New site \"" + name + "\"");
            tx.commit();
        }
        writeOwnDueAudit();
        bool here = true;
        followDueWork({token}, &here);
        if (!here)
            throw platform::com::ComError(platform::com::err::PathNotFound, "addSite",
                                          "the folders of the site could not all be made here; they follow once they "
                                          "can");
        updateDirectoryStructure();
        return true;
    });
}

bool cManager::updateSite(std::string_view site, std::string_view name, std::string_view description,
                          std::int16_t advId) {
    return guarded("Error in function updateSite !", [&] {
        const std::string code = sites::normalizeSiteCode(site);
        const std::string newName = vb::Trim(name);
        if (!sites::isSiteCode(code)) return false;
        if (!mayChangeDesign(rights::AdminTask::Sites, code)) return false;
        // The row and its audit entry together, with no other writer of the sites at work.
        auto connection = platform::ado::connectionFrom(conn_);
        platform::ado::HeldTransaction held(*connection, "VORPIX_SITES");
        Recordset rs;
        rs.Open("select name, description, lock from VORPIX_SITES where site = " + siteLiteral(code),
                Variant(connection), CursorType::Dynamic, LockType::Pessimistic);
        if (rs.Eof()) return false;
        if (!newName.empty()) rs["name"] = Variant(newName);
        rs["description"] = Variant(vb::Trim(description));
        rs["lock"] = Variant("");
        rs.Update();
        const std::string audited = vb::Trim(vb::TextOf(rs["name"].Value()));
        rs.Close();
        if (advId > 0)
            addAuditTrailInUnit(*connection, "", std::to_string(advId), "save", "Site \"" + audited + "\" has been updated");
        held.commit();
        writeOwnDueAudit();
        return true;
    });
}

std::string cManager::deleteSite(std::string_view site, std::int16_t advId) {
    try {
        if (!mayChangeDesign(rights::AdminTask::Sites)) return "-10";
        const std::string code = vb::Trim(site);
        if (!sites::isSiteCode(code)) return "-99";  // nothing under a malformed code is touched
        auto own = openOwnConnection(*application_);
        std::string token;
        const std::string refused = sites::deleteDesignUnit(
            own, loginId_,
            {"site", "VORPIX_SITES", siteLiteral(code),
             [&](const std::string& current) { return iequals(vb::Left(current, 2), code); },
             kSiteRows, due::Kind::Site,
             [&](platform::ado::Connection& unit, const std::string& name) {
                 if (advId > 0)
                     addAuditTrailInUnit(unit, "", std::to_string(advId), "delete",
                                         "Site \"" + name + "\" has been removed");
             }},
            code, token);
        if (!refused.empty()) return refused;
        // The rows and the audit entry are in, and the item of its folders and search copies
        // stands beside them. The folder walk is still attempted, and its failure is told as
        // "-99", though it cannot bring the rows back.
        own->Close();
        writeOwnDueAudit();
        return sites::afterDeletion({[&] {
            bool here = true;
            followDueWork({token}, &here);
            if (!here) platform::com::raise(platform::com::err::PathNotFound);
        }});
    } catch (const platform::com::ResponseEnd&) {
        throw;
    } catch (...) {
        return "-99";
    }
}

Variant cManager::getSites(std::int16_t sortId) {
    return guarded("Error in function getSites !", [&] {
        using sites::Cell;
        return sites::listOf(conn_,
                             std::string("select site, name, description from VORPIX_SITES order by ") +
                                 (sortId == 1 ? "site" : "name"),
                             {{"site", Cell::LowerText}, {"name", Cell::Text}, {"description", Cell::Text}});
    });
}

std::string cManager::getSiteName(std::string_view site) {
    return guarded("Error in function getSiteName !", [&] { return siteText(conn_, "name", site); });
}

std::string cManager::getSiteDescription(std::string_view site) {
    return guarded("Error in function getSiteDescription !", [&] { return siteText(conn_, "description", site); });
}

std::string cManager::getSiteId(std::string_view siteName) {
    return guarded("Error in function getSiteId !", [&]() -> std::string {
        Recordset rs;
        rs.Open("select site from VORPIX_SITES where name = N'" + sqlQuote(vb::Trim(siteName)) + "'", conn_);
        return rs.Eof() ? "" : vb::Trim(vb::TextOf(rs["site"].Value()));
    });
}

Variant cManager::getWebsites(std::string_view site, std::int16_t sortId) {
    return guarded("Error in function getWebsites !", [&]() -> Variant {
        const std::string filter = vb::Trim(site);
        std::string sql = "select a.site, a.name as siteName, b.lang, b.name as langName from VORPIX_SITES a, "
                          "VORPIX_LANGUAGES b";
        if (!filter.empty()) sql += " where a.site = " + siteLiteral(filter);
        sql += sortId == 1 ? " order by a.site, b.name" : " order by a.name, b.name";
        struct Website {
            std::string site, lang, siteName, langName;
        };
        std::vector<Website> websites;
        {
            Recordset rs;
            rs.Open(sql, conn_);
            for (; !rs.Eof(); rs.MoveNext()) {
                auto text = [&](const char* c) { return vb::Trim(vb::TextOf(rs[c].Value())); };
                websites.push_back({vb::LCase(text("site")), vb::LCase(text("lang")), text("siteName"), text("langName")});
            }
        }
        if (websites.empty()) return Variant("");
        if (websites.size() > 32767) platform::com::raise(platform::com::err::Overflow);
        VariantTable table(6);
        for (const Website& w : websites) {
            const std::size_t row = table.addRow();
            table.at(0, row) = Variant(w.site);
            table.at(1, row) = Variant(w.lang);
            table.at(2, row) = Variant(w.siteName);
            table.at(3, row) = Variant(w.langName);
            table.at(4, row) = Variant(getWebsiteTitle(w.site, w.lang));
        }
        return table.toVariant();
    });
}

std::string cManager::getWebsiteTitle(std::string_view site, std::string_view lang) {
    return guarded("Error in function getWebsiteTitle !", [&]() -> std::string {
        Recordset rs;
        rs.Open("select title from VORPIX_SITES_LANGUAGES where site = " + siteLiteral(vb::LCase(vb::Trim(site))) +
                    " and lang = '" + sqlQuote(vb::LCase(vb::Trim(lang))) + "'",
                conn_);
        return rs.Eof() ? "" : vb::Trim(vb::TextOf(rs["title"].Value()));
    });
}

bool cManager::saveWebsiteTitle(std::string_view site, std::string_view lang, std::string_view title,
                                std::int16_t advId) {
    return guarded("Error in function saveWebsiteTitle !", [&] {
        const std::string s = vb::LCase(vb::Trim(site));
        const std::string l = vb::LCase(vb::Trim(lang));
        if (!mayChangeDesign(rights::AdminTask::Sites, s)) return false;
        // Whether the row is there is read and acted on with no other writer of the titles at work,
        // the site and the language held against their deletions and found in the unit.
        auto connection = platform::ado::connectionFrom(conn_);
        platform::ado::HeldTransaction held(*connection, {"VORPIX_SITES_LANGUAGES", parents::below(parents::kSites),
                                                          parents::below(parents::kLanguages)});
        if (!parents::there(Variant(connection), parents::kLanguages, "lang", l) ||
            !parents::there(Variant(connection), parents::kSites, "site", s))
            return false;
        Recordset rs;
        rs.Open("select site, lang, title, lock from VORPIX_SITES_LANGUAGES where site = " + siteLiteral(s) +
                    " and lang = '" + sqlQuote(l) + "'",
                Variant(connection), CursorType::Dynamic, LockType::Pessimistic);
        if (rs.Eof()) {
            rs.AddNew();
            rs["site"] = Variant(s);
            rs["lang"] = Variant(l);
        }
        rs["title"] = Variant(vb::Trim(title));
        rs["lock"] = Variant("");
        rs.Update();
        rs.Close();
        if (advId > 0)
            addAuditTrailInUnit(*connection, "", std::to_string(advId), "save",
                                "Website title (" + s + "." + l + ") has been updated");
        held.commit();
        writeOwnDueAudit();
        return true;
    });
}

}  // namespace vorpix
