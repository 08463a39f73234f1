// cManager_setup.cpp - page setup: creating a page in the design tree and saving the settings of
// an existing one, from the page record.
//
// The caller fills the page record (pgType, pgTitle and the rest; for an existing page usually
// with getPage first) and calls the member. The record is normalised in place and checked rule by
// rule on the caller's connection; the first rule broken answers its code and nothing is written.
// When every rule holds the design copy is written in one transaction on a connection of its own,
// and the page is left unapproved and "N" (a new page of type "P") or "M". What depends on the
// other pages (the title still free, the new path, the positions) is read again in that
// transaction, with the website's tree held against other writers, and a page moved meanwhile is
// not written. So is what the page names that another unit may delete: its site and language (a
// new page) and its base template, content template and style sheet, each held against its
// deletion and found again in the transaction.
//
// Codes (both members unless noted): "-10" nobody logged in; "-99" (new) site or language not
// registered, no free position, or any failure; "-20" (existing) site or
// language not registered; "-21" a sibling has the title (design or live); "-22" no such type;
// "-24" no such application; "-35" the application's folder is not a folder directly inside the
// website's system branch; "-25"/"-23"/"-26" base template / content template / style sheet not
// registered, or inherited on a website root; "-27"/"-28"/"-29" manual navigation to a page that
// does not exist; "-32"/"-33" start/end of the online window not a date yyyymmdd; "-30" no such
// login page; "-5" (new) no free child number; "-6" (new) a second system branch; "-3" (new) the
// path is taken; "-4" no parent row; "-2" (existing) no page row; "-1" (existing) checked out by
// another login; "-34" (existing) the content template's file cannot be found; "-99" (existing)
// the page was moved away from where it was read before its settings could be written (nothing
// is written; it is saved again where it now is); "" (existing) any failure. A refused edit right (on the parent, or the website for a root, or the page) answers
// "-99". Failures are answered, never raised; nothing stays half written.
#include "cms/core/cManager.h"

#include <string>
#include <vector>

#include "cms/core/HeldParents.h"
#include "cms/core/OwnConnection.h"
#include "cms/core/PageIdentity.h"
#include "cms/core/Quoting.h"
#include "cms/core/TreePath.h"
#include "cms/sites/RegistryWalk.h"
#include "cms/workflow/WorkflowInternal.h"
#include "platform/ado/Recordset.h"
#include "platform/com/ComError.h"
#include "platform/vb/Conversions.h"
#include "platform/vb/Dates.h"
#include "platform/vb/Strings.h"

namespace vorpix {

namespace vb = platform::vb;
using platform::ado::CursorType;
using platform::ado::LockType;
using platform::ado::Recordset;
using platform::com::NullValue;
using platform::com::Variant;

namespace {

// A window end: eight digits that name a day of the calendar.
bool isDayText(const std::string& text) {
    if (text.size() != 8) return false;
    for (char c : text)
        if (c < '0' || c > '9') return false;
    const int year = std::stoi(text.substr(0, 4)), month = std::stoi(text.substr(4, 2)), day = std::stoi(text.substr(6, 2));
    if (year < 100 || month < 1 || month > 12 || day < 1) return false;
    static const int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    return day <= days[month - 1] + (month == 2 && leap ? 1 : 0);
}

// The columns page setup writes from the record, for new and existing pages alike.
void writeSettings(Recordset& rs, const PageRecord& page) {
    rs.Fields("Type") = Variant(page.type);
    rs.Fields("Title") = Variant(page.title);
    rs.Fields("navigation") = Variant(page.navigation);
    rs.Fields("previous") = Variant(page.previous);
    rs.Fields("Next") = Variant(page.next);
    rs.Fields("up") = Variant(page.up);
    rs.Fields("template") = Variant(page.templateId);
    rs.Fields("stylesheet") = Variant(page.stylesheetId);
    rs.Fields("baseTemplate") = Variant(page.baseTemplateId);
    rs.Fields("application") = Variant(page.appId);
    rs.Fields("app_param_public") = Variant(page.appParamPublic);
    rs.Fields("app_param_admin") = Variant(page.appParamAdmin);
    rs.Fields("app_system_folder") = Variant(page.appSystemFolder);
    rs.Fields("onlineFrom") = Variant(page.onlineFrom);
    rs.Fields("onlineTo") = Variant(page.onlineTo);
    rs.Fields("breadcrumb") = Variant(page.breadcrumb);
    rs.Fields("dynMenu") = Variant(page.dynMenu);
    rs.Fields("loginPage") = Variant(page.loginPage);
}

// The registry rows the record names (a base template, a content template, a style sheet; 0 and
// -1 name none), each with its table and the code of its absence.
struct NamedItem {
    const RegistryColumns& columns;
    std::int16_t id;
    const char* missing;
};
std::vector<NamedItem> namedItems(const PageRecord& page) {
    std::vector<NamedItem> named;
    for (const NamedItem& item : {NamedItem{kBaseTemplateColumns, page.baseTemplateId, "-25"},
                                  NamedItem{kTemplateColumns, page.templateId, "-23"},
                                  NamedItem{kStylesheetColumns, page.stylesheetId, "-26"}})
        if (item.id > 0) named.push_back(item);
    return named;
}

// What the unit holds beside the website's tree to write the record: the tables of the registry
// rows it names, which their deletion holds, so that a page never names a row deleted meanwhile.
platform::ado::HeldKeys registryKeys(const PageRecord& page) {
    platform::ado::HeldKeys keys;
    for (const NamedItem& item : namedItems(page)) keys.push_back(parents::below(item.columns.table));
    return keys;
}

// The code of the first registry row the record names that the unit no longer finds; "" when
// all are there.
std::string missingItem(const Variant& unitConn, const PageRecord& page) {
    for (const NamedItem& item : namedItems(page)) {
        Recordset rs;
        rs.Open(std::string("select ") + item.columns.idColumn + " from " + item.columns.table + " where " +
                    item.columns.idColumn + " = " + std::to_string(item.id),
                unitConn);
        if (rs.Eof()) return item.missing;
    }
    return "";
}

}  // namespace

std::string cManager::checkPageSetup(const std::string& site, const std::string& lang, const std::string& parent,
                                     double pageId, bool websiteRoot) {
    const bool isNew = pageId < 0;
    PageRecord& p = page_;
    if (!parent.empty()) {
        const std::string self = isNew ? std::string() : tree::idText(pageId);
        if (isPageTitle(parent, p.title, "D", self) || isPageTitle(parent, p.title, "L", self)) return "-21";
    }
    if (!(p.type == "F" || p.type == "A" || p.type == "P" || (isNew && p.type == "S"))) return "-22";

    if (p.type != "A") {
        p.appId = -1;
        p.appParamPublic.clear();
        p.appParamAdmin.clear();
        p.appSystemFolder = -1;
    } else {
        if (!isApplication(p.appId)) return "-24";
        p.appParamPublic = vb::Left(vb::Replace(vb::Trim(p.appParamPublic), " ", ""), 250);
        p.appParamAdmin = vb::Left(vb::Replace(vb::Trim(p.appParamAdmin), " ", ""), 250);
        if (p.appSystemFolder > 0) {
            const std::string folder = getNodeId(p.appSystemFolder);
            if (vb::Len(folder) != 11 || vb::LCase(vb::Left(folder, 8)) != vb::LCase(site + "." + lang + ".99") ||
                getPageType(folder, "D") != "F")
                return "-35";
        }
    }
    if ((p.baseTemplateId != 0 && !isBaseTemplate(p.baseTemplateId)) || (websiteRoot && p.baseTemplateId == 0))
        return "-25";
    if ((p.templateId != 0 && !isTemplate(p.templateId)) || (websiteRoot && p.templateId == 0)) return "-23";
    if ((p.stylesheetId != 0 && !isStylesheet(p.stylesheetId)) || (websiteRoot && p.stylesheetId == 0)) return "-26";

    if (p.type != "P")
        p.navigation.clear();
    else if (p.navigation != "A")
        p.navigation = "M";
    if (!(p.type == "P" && p.navigation == "M")) {
        p.previous = p.next = p.up = -1;
    } else {
        if (p.previous > 0 && !isPage(tree::idText(p.previous), "D")) return "-27";
        if (p.next > 0 && !isPage(tree::idText(p.next), "D")) return "-28";
        if (p.up > 0 && !isPage(tree::idText(p.up), "D")) return "-29";
    }

    p.onlineFrom = vb::Left(p.onlineFrom, 8);
    p.onlineTo = vb::Left(p.onlineTo, 8);
    if (!p.onlineFrom.empty() && !isDayText(p.onlineFrom)) return "-32";
    if (!p.onlineTo.empty() && !isDayText(p.onlineTo)) return "-33";

    if (p.breadcrumb != 0 && p.breadcrumb != 1) p.breadcrumb = 1;
    if (p.type != "F" && p.type != "S") p.breadcrumb = 1;  // pages and applications always show it
    if (p.dynMenu != 0 && p.dynMenu != 1) p.dynMenu = 0;

    p.groups = vb::Trim(p.groups);
    if (p.groups.empty() || p.groups == "0" || p.groups == "1") p.loginPage = -1;
    if (p.loginPage > 0 && !isPage(tree::idText(p.loginPage), "D")) return "-30";
    return "";
}

void cManager::replaceDesignGroups(platform::ado::Connection& unit, double pageId) {
    unit.Execute("delete from VORPIX_PAGES_GROUPS_DESIGN where pageId = " + tree::idText(pageId));
    if (page_.groups.empty()) return;
    std::string values;
    for (const auto& element : vb::Split(page_.groups, ",")) {
        const std::string item = vb::Trim(element);
        if (item.empty()) continue;  // "2,,3" names two groups
        // A name that no group has is kept as -1: the page then admits nobody.
        const std::int16_t groupId =
            tree::isNumericIdent(item) ? vb::CInt(Variant(item)) : getExtranetGroupId(item);
        values += (values.empty() ? "" : ", ") + std::string("(") + tree::idText(pageId) + ", " + std::to_string(groupId) + ")";
    }
    if (!values.empty()) unit.Execute("insert into VORPIX_PAGES_GROUPS_DESIGN (pageId, groupId) values " + values);
}

std::string cManager::saveNewPageSetup(std::string_view site, std::string_view lang, std::string_view parentIdent,
                                       std::string_view insertIdent) {
    if (loginId_ <= 0) return "-10";
    try {
        std::string parent = tree::normalizeIdent(parentIdent);
        if (tree::isNumericIdent(parent)) parent = getNodeId(vb::CDbl(Variant(parent)));
        page_.title = vb::Left(vb::Trim(page_.title), 50);
        page_.type = vb::UCase(page_.type);
        // The codes go into the tree path, which is stored in lower case and compared as written.
        const std::string siteCode = vb::LCase(site), langCode = vb::LCase(lang);
        if (!isSite(siteCode) || !isLang(langCode)) return "-99";
        if (!mayEdit("edit", parent.empty() ? siteCode + "." + langCode : parent)) return workflow::kNoRight;
        const std::string refused = checkPageSetup(siteCode, langCode, parent, -1, parent.empty());
        if (!refused.empty()) return refused;

        const bool branch = page_.type == "S";
        auto unit = openOwnConnection(*application_);
        platform::ado::Transaction transaction(*unit);
        const Variant unitConn(unit);
        // The title, the new path and the positions are read and written with no other writer of
        // the website's tree at work; the site, the language and the registry rows the page names
        // are still there, held against their deletions.
        workflow::holdWebsiteTree(*unit, siteCode + "." + langCode, registryKeys(page_));
        if (!parents::there(unitConn, parents::kSites, "site", siteCode) ||
            !parents::there(unitConn, parents::kLanguages, "lang", langCode))
            return "-99";
        if (const std::string gone = missingItem(unitConn, page_); !gone.empty()) return gone;
        if (!parent.empty() && (identity::isPageTitle(unitConn, parent, page_.title, "D") ||
                                identity::isPageTitle(unitConn, parent, page_.title, "L")))
            return "-21";
        std::string path;
        if (parent.empty())
            path = siteCode + "." + langCode;
        else if (branch)
            path = parent + ".99";
        else if ((path = identity::getNewChild(unitConn, parent)).empty())
            return "-5";
        if (identity::isPage(unitConn, path, "D")) return branch ? "-6" : "-3";
        if (!parent.empty()) {
            Recordset rs;
            rs.Open("select pageId from VORPIX_PAGES_DESIGN where nodeId = '" + sqlQuote(parent) + "'", unitConn);
            if (rs.Eof()) return "-4";
        }
        std::int32_t position = 1;
        if (branch) {
            page_.type = "F";
            position = 99;
        } else if (!parent.empty()) {
            // A page id names the sibling by id; any other text by its path, as given.
            const std::string target(insertIdent);
            const bool byId = tree::isNumericIdent(vb::Trim(target));
            Recordset children;
            children.Open("select a.pageId, a.nodeId, a.orderId, b.pageId as livePageId, b.orderId as liveOrderId "
                          "from VORPIX_PAGES_DESIGN a left outer join VORPIX_PAGES_LIVE b on a.nodeId = b.nodeId "
                          "where a.Parent = '" + sqlQuote(parent) + "' order by a.orderId",
                          unitConn, CursorType::Dynamic);
            std::int32_t counter = 1;
            bool placed = false;
            for (; !children.Eof(); children.MoveNext()) {
                const std::string child = vb::TextOf(children.Fields("nodeId").Value());
                if (vb::Right(child, 2) == "99") continue;  // the system branch keeps 99
                const bool isTarget =
                    !target.empty() && (byId ? vb::CDbl(children.Fields("pageId").Value()) == vb::CDbl(Variant(vb::Trim(target)))
                                             : vb::StrComp(child, target, vb::CompareMode::Text) == 0);
                if (isTarget) {
                    position = counter++;
                    placed = true;
                }
                // Only positions that change are written.
                const std::string id = vb::CStr(children.Fields("pageId").Value());
                if (vb::CLng(children.Fields("orderId").Value()) != counter)
                    unit->Execute("update VORPIX_PAGES_DESIGN set orderId = " + std::to_string(counter) +
                                  " where pageId = " + id);
                const Variant& liveOrder = children.Fields("liveOrderId").Value();
                if (!children.Fields("livePageId").Value().isNull() && (liveOrder.isNull() || vb::CLng(liveOrder) != counter))
                    unit->Execute("update VORPIX_PAGES_LIVE set orderId = " + std::to_string(counter) +
                                  " where nodeId = '" + sqlQuote(child) + "'");
                ++counter;
            }
            if (!placed) position = counter;
        }
        if (position > (path.find("99") != std::string::npos ? 99 : 98)) return "-99";
        Recordset row;
        row.Open("VORPIX_PAGES_DESIGN", unitConn, CursorType::Dynamic, LockType::Pessimistic,
                 platform::ado::CommandType::Table);
        row.AddNew();
        row.Fields("site") = Variant(siteCode);
        row.Fields("lang") = Variant(langCode);
        row.Fields("nodeId") = Variant(path);
        row.Fields("orderId") = Variant(vb::CInt(Variant(position)));
        row.Fields("Parent") = Variant(parent);
        writeSettings(row, page_);
        row.Fields("editStatus") = Variant(page_.type == "P" ? "N" : "M");
        row.Fields("lockStatus") = Variant(std::int16_t(0));
        row.Fields("editor") = Variant(loginId_);
        row.Fields("editingDate") = Variant(workflow::now());
        row.Fields("deleteStatus") = Variant(std::int16_t(0));
        row.Fields("approveStatus") = Variant(std::int16_t(0));
        row.Update();
        const double pageId = vb::CDbl(row.Fields("pageId").Value());
        row.Close();
        replaceDesignGroups(*unit, pageId);
        addAuditTrailInUnit(*unit, tree::idText(pageId), "", "new", "New page (node " + path + ")");
        transaction.commit();
        unit->Close();
        writeOwnDueAudit();

        page_.nodeId = path;
        page_.orderId = vb::CInt(Variant(position));
        page_.pageId = pageId;
        return path;
    } catch (const platform::com::ResponseEnd&) {
        throw;
    } catch (...) {
        return "-99";
    }
}

std::string cManager::savePageSetup(std::string_view pageIdent) {
    if (loginId_ <= 0) return "-10";
    try {
        const std::string ident = tree::normalizeIdent(pageIdent);
        double pageId;
        std::string path;
        if (tree::isNumericIdent(ident)) {
            pageId = vb::CDbl(Variant(ident));
            path = getNodeId(pageId);
        } else {
            path = ident;
            pageId = getPageId(ident);
        }
        const std::string site = vb::Left(path, 2), lang = vb::Mid(path, 4, 2);
        const std::string parent = tree::length(path) > 5 ? tree::parentPath(path) : std::string();
        // Where the record was read (by getPage): its position among the siblings is written back
        // as it stands, so a record read before a move would put the page at its old position.
        const std::string readAt = tree::normalizeIdent(page_.nodeId);
        page_.pageId = pageId;
        page_.nodeId = path;
        page_.title = vb::Left(vb::Trim(page_.title), 50);
        page_.type = vb::UCase(page_.type);
        if (!isSite(site) || !isLang(lang)) return "-20";
        if (!mayEdit("edit", path)) return workflow::kNoRight;
        const std::string refused = checkPageSetup(site, lang, parent, pageId > 0 ? pageId : 0, tree::length(path) == 5);
        if (!refused.empty()) return refused;

        auto unit = openOwnConnection(*application_);
        platform::ado::Transaction transaction(*unit);
        const Variant unitConn(unit);
        // The title is checked and the row written with no other writer of the website's tree at
        // work, on the page where it was asked for, naming registry rows held against their deletions.
        workflow::holdWebsiteTree(*unit, path, registryKeys(page_));
        if (const std::string gone = missingItem(unitConn, page_); !gone.empty()) return gone;
        if (tree::length(path) > 5) {
            Recordset rs;
            rs.Open("select pageId from VORPIX_PAGES_DESIGN where nodeId = '" + sqlQuote(parent) + "'", unitConn);
            if (rs.Eof()) return "-4";
        }
        if (!workflow::stillAt(*unit, pageId, path))
            return identity::isPage(unitConn, tree::idText(pageId), "D") ? workflow::kMovedMeanwhile : "-2";
        if (!readAt.empty() && readAt != path) return workflow::kMovedMeanwhile;
        if (!parent.empty() && (identity::isPageTitle(unitConn, parent, page_.title, "D", tree::idText(pageId)) ||
                                identity::isPageTitle(unitConn, parent, page_.title, "L", tree::idText(pageId))))
            return "-21";
        Recordset row;
        row.Open("select * from VORPIX_PAGES_DESIGN where pageId = " + tree::idText(pageId), unitConn, CursorType::Dynamic,
                 LockType::Pessimistic);
        if (row.Eof()) return "-2";
        if (workflow::heldByAnother(row, loginId_)) return "-1";
        row.Fields("site") = Variant(site);
        row.Fields("lang") = Variant(lang);
        row.Fields("nodeId") = Variant(path);
        row.Fields("orderId") = Variant(page_.orderId);
        row.Fields("Parent") = Variant(parent);
        writeSettings(row, page_);
        row.Fields("editStatus") = Variant("M");
        row.Fields("editor") = Variant(loginId_);
        row.Fields("editingDate") = Variant(workflow::now());
        row.Fields("deleteStatus") = Variant(std::int16_t(0));
        row.Fields("deletedBy") = Variant(NullValue{});
        row.Fields("deletingDate") = Variant(NullValue{});
        row.Fields("approveStatus") = Variant(std::int16_t(0));
        row.Update();
        row.Close();
        replaceDesignGroups(*unit, pageId);
        if (page_.type != "P") {
            unit->Execute("delete from VORPIX_BODIES_DESIGN where pageId = " + tree::idText(pageId));
        } else if (page_.templateId > 0) {
            // Bodies beyond the template's placeholders would never show: they go.
            const std::int16_t bodies = getNumberOfBodies(page_.templateId);
            if (bodies == -1) return "-34";
            unit->Execute("delete from VORPIX_BODIES_DESIGN where pageId = " + tree::idText(pageId) +
                          " and bodyId > " + std::to_string(bodies));
        }
        if (tree::inSystemBranch(path))
            unit->Execute("delete from VORPIX_PAGES_METADATA_DESIGN where metaData_pageId = " + tree::idText(pageId));
        addAuditTrailInUnit(*unit, tree::idText(pageId), "", "save", "Page setup has been updated");
        transaction.commit();
        unit->Close();
        writeOwnDueAudit();
        return "0";
    } catch (const platform::com::ResponseEnd&) {
        throw;
    } catch (...) {
        return "";
    }
}

}  // namespace vorpix
