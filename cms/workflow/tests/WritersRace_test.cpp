// WritersRace_test.cpp - every member that reads rows to decide and then writes, raced against
// itself and against the members that decide from the same rows, by two administrators at the
// same moment on two connections: each race ends as one of the two runs one after the other
// would (the same answers, the same rows), and the trees stay whole.
//
// The table names each member with its arguments and what it holds while it decides, and each
// member's name with the tables it writes and those it decides from; every parent and child the
// members write is listed once with the rows of the child that name no parent. The races are
// generated from those lists: every member against itself and against every member that writes a
// row it writes or reads, or a parent of one. A race starts both members at one barrier, from a
// starting state restored before every run; the two runs one after the other, from the same
// state, give the outcomes a race may end in, and no run leaves a child without its parent.
#include <atomic>
#include <fstream>
#include <functional>
#include <initializer_list>
#include <latch>
#include <map>
#include <optional>
#include <set>
#include <sstream>
#include <stdexcept>
#include <thread>

#include "AnswerOrRaised.h"
#include "WorkflowFixture.h"
#include "cms/modules/Forum.h"
#include "cms/sites/Template.h"
#include "platform/ado/UnitOfWork.h"
#include "platform/asp/ObjectContext.h"

using namespace vorpix;
using vorpix::testing::WorkflowTest;
using platform::com::Variant;
namespace fs = std::filesystem;

namespace {

struct Member {
    const char* name;
    const char* arguments;
    const char* holds;  // the key its unit holds while it reads what it decides from
    std::function<std::string(cManager&)> call;
    // Its answer when the other member took away what it found before it held it (a page moved
    // away, a website still held by a move finishing its copies, a folder deleted): it does
    // nothing then. Null when it finds what it works on only once it holds it.
    const char* beaten = nullptr;
    bool takesAway = false;  // it moves pages away or deletes a folder or a site
    // The record it reads before its unit and saves whole (as a setup form does: read in one
    // request, saved in another); two members saving one record are not raced, since a record
    // read before the other's save is saved over it as read.
    const char* record = nullptr;
};

// One neighbourhood: members that decide from the same rows, and the states they are raced from.
struct Neighbourhood {
    const char* what;
    std::vector<Member> members;
    std::vector<std::pair<const char*, std::string>> states;  // name, statements that make it
};

std::string yesNo(bool b) { return b ? "true" : "false"; }

// The tables a member of that name writes, and those it only decides from.
struct Rows {
    std::vector<std::string> writes;
    std::vector<std::string> reads = {};
};
const std::map<std::string, Rows> kRowsOf = [] {
    const std::string PD = "VORPIX_PAGES_DESIGN", PL = "VORPIX_PAGES_LIVE", BD = "VORPIX_BODIES_DESIGN",
                      BL = "VORPIX_BODIES_LIVE", GD = "VORPIX_PAGES_GROUPS_DESIGN", GL = "VORPIX_PAGES_GROUPS_LIVE",
                      MD = "VORPIX_PAGES_METADATA_DESIGN", ML = "VORPIX_PAGES_METADATA_LIVE",
                      folders = "VORPIX_DOCUMENTS_FOLDERS", docs = "VORPIX_DOCUMENTS", folderGroups = "VORPIX_FOLDERS_GROUPS",
                      sites = "VORPIX_SITES", langs = "VORPIX_LANGUAGES", titles = "VORPIX_SITES_LANGUAGES",
                      tags = "VORPIX_METADATA", groups = "VORPIX_USERGROUPS", templates = "VORPIX_TEMPLATES";
    const Rows state{{PD}, {PL}};
    const Rows publishing{{PD, PL, BL, GL, ML, "VORPIX_SEARCH"}, {BD, GD, MD, sites, langs, tags, groups}};
    const Rows bodies{{BD}, {PD, "VORPIX_FEEDS_HTML"}};
    return std::map<std::string, Rows>{
        {"checkOut", state}, {"checkIn", state}, {"approvePage", state}, {"deletePage", state},
        {"unlockPages", state}, {"setOnOff", {{PL}, {PD}}},
        {"publishPage", publishing}, {"publishPageCascading", publishing},
        {"resetPage", {{PD, BD, GD, MD}, {PL, BL, GL, ML, tags, groups}}},
        {"savePageSetup", {{PD, GD, MD, "VORPIX_SEARCH"}, {sites, langs, templates, groups}}},
        {"saveNewPageSetup", {{PD, GD}, {sites, langs, templates, groups}}},
        {"movePage", {{PD, PL, "VORPIX_SEARCH"}, {sites, langs}}}, {"moveNode", {{PD}}},
        {"getSitemap", {{PD}}}, {"getAdvancedMap", {{PD}}},
        {"saveBody", bodies}, {"saveBodySetup", bodies}, {"clearBody", bodies}, {"pasteBody", bodies},
        {"deleteHTMLfeed", {{"VORPIX_FEEDS_HTML"}, {BD, BL}}},
        {"saveMetaTag", {{tags}, {sites}}},
        {"deleteMetaTag", {{tags, MD, ML, "VORPIX_SEARCH"}}},
        {"saveMetaData", {{MD}, {tags, PD}}},
        {"addFolder", {{folders, folderGroups}, {sites}}},
        {"deleteFolder", {{folders, docs, folderGroups}}},
        {"saveFile", {{docs}, {folders, sites}}},
        {"setFolderGroup", {{folderGroups}, {folders, sites, groups}}},
        {"deleteLogin", {{"VORPIX_LOGINS", "VORPIX_ROLES_LOGINS", "VORPIX_SETUP"}}},
        {"saveLogin", {{"VORPIX_LOGINS"}}}, {"updateParam", {{"VORPIX_SETUP"}, {"VORPIX_LOGINS"}}},
        {"deleteRole", {{"VORPIX_ROLES", "VORPIX_ROLES_LOGINS", "VORPIX_EDIT_RIGHTS", "VORPIX_ADVANCED_RIGHTS"}}},
        {"deleteGroup", {{groups, GD, GL, folderGroups, "VORPIX_GROUPS_USERS"}}},
        {"deleteUser", {{"VORPIX_USERS", "VORPIX_GROUPS_USERS"}}},
        {"deleteServer", {{"VORPIX_SERVERS"}}},
        {"deleteSite", {{sites, titles, folders, docs, folderGroups, tags, templates, "VORPIX_EDIT_RIGHTS",
                         "VORPIX_ADVANCED_RIGHTS", "VORPIX_FORUM_DESIGN", "VORPIX_FORUM_LIVE"}, {PD}}},
        {"updateSite", {{sites}}},
        {"deleteLanguage", {{langs, titles, templates, "VORPIX_EDIT_RIGHTS", "VORPIX_ADVANCED_RIGHTS",
                             "VORPIX_FORUM_DESIGN", "VORPIX_FORUM_LIVE"}, {PD}}},
        {"updateLanguage", {{langs}}},
        {"delTemplate", {{templates}, {PD}}},
        {"saveWebsiteTitle", {{titles}, {sites, langs}}},
        {"publish (forums)", {{"VORPIX_FORUM_DESIGN", "VORPIX_FORUM_LIVE"}, {sites, langs}}},
    };
}();

// Every parent and child the members write: the child's table, the parent's, and the rows of the
// child (as "c") that name no parent; none where the parent's deletion leaves some children on
// purpose (a content template's deletion looks for users in its own website only), so that the
// pair is raced but its orphans are not counted.
struct Belonging {
    const char* child;
    const char* parent;
    const char* orphans;
};
const Belonging kBelongings[] = {
    {"VORPIX_PAGES_DESIGN", "VORPIX_PAGES_DESIGN",
     "c.Parent <> '' and not exists (select 1 from VORPIX_PAGES_DESIGN p where p.nodeId = c.Parent)"},
    {"VORPIX_PAGES_LIVE", "VORPIX_PAGES_LIVE",
     "c.Parent <> '' and not exists (select 1 from VORPIX_PAGES_LIVE p where p.nodeId = c.Parent)"},
    {"VORPIX_PAGES_DESIGN", "VORPIX_SITES", "not exists (select 1 from VORPIX_SITES p where p.site = c.site)"},
    {"VORPIX_PAGES_DESIGN", "VORPIX_LANGUAGES", "not exists (select 1 from VORPIX_LANGUAGES p where p.lang = c.lang)"},
    {"VORPIX_PAGES_DESIGN", "VORPIX_TEMPLATES", nullptr},
    {"VORPIX_PAGES_METADATA_DESIGN", "VORPIX_METADATA",
     "not exists (select 1 from VORPIX_METADATA p where p.metaData_id = c.metaData_id)"},
    {"VORPIX_PAGES_METADATA_LIVE", "VORPIX_METADATA",
     "not exists (select 1 from VORPIX_METADATA p where p.metaData_id = c.metaData_id)"},
    {"VORPIX_PAGES_GROUPS_DESIGN", "VORPIX_USERGROUPS",
     "c.groupId > 1 and not exists (select 1 from VORPIX_USERGROUPS p where p.groupId = c.groupId)"},
    {"VORPIX_PAGES_GROUPS_LIVE", "VORPIX_USERGROUPS",
     "c.groupId > 1 and not exists (select 1 from VORPIX_USERGROUPS p where p.groupId = c.groupId)"},
    {"VORPIX_METADATA", "VORPIX_SITES", "not exists (select 1 from VORPIX_SITES p where p.site = c.metaData_site)"},
    {"VORPIX_SITES_LANGUAGES", "VORPIX_SITES", "not exists (select 1 from VORPIX_SITES p where p.site = c.site)"},
    {"VORPIX_SITES_LANGUAGES", "VORPIX_LANGUAGES", "not exists (select 1 from VORPIX_LANGUAGES p where p.lang = c.lang)"},
    {"VORPIX_TEMPLATES", "VORPIX_SITES", "not exists (select 1 from VORPIX_SITES p where p.site = c.tpl_site)"},
    {"VORPIX_TEMPLATES", "VORPIX_LANGUAGES", "not exists (select 1 from VORPIX_LANGUAGES p where p.lang = c.tpl_lang)"},
    {"VORPIX_FORUM_DESIGN", "VORPIX_SITES", "not exists (select 1 from VORPIX_SITES p where p.site = c.forum_site)"},
    {"VORPIX_FORUM_LIVE", "VORPIX_SITES", "not exists (select 1 from VORPIX_SITES p where p.site = c.forum_site)"},
    {"VORPIX_FORUM_LIVE", "VORPIX_LANGUAGES", "not exists (select 1 from VORPIX_LANGUAGES p where p.lang = c.forum_lang)"},
    {"VORPIX_DOCUMENTS_FOLDERS", "VORPIX_SITES", "not exists (select 1 from VORPIX_SITES p where p.site = c.fld_site)"},
    {"VORPIX_DOCUMENTS_FOLDERS", "VORPIX_DOCUMENTS_FOLDERS",
     "c.fld_parent <> '' and not exists (select 1 from VORPIX_DOCUMENTS_FOLDERS p where p.fld_site = c.fld_site and "
     "p.fld_id = c.fld_parent)"},
    {"VORPIX_DOCUMENTS", "VORPIX_SITES", "not exists (select 1 from VORPIX_SITES p where p.site = c.doc_site)"},
    {"VORPIX_DOCUMENTS", "VORPIX_DOCUMENTS_FOLDERS",
     "length(c.doc_fldId) > 3 and not exists (select 1 from VORPIX_DOCUMENTS_FOLDERS p where p.fld_site = c.doc_site "
     "and p.fld_id = substr(c.doc_fldId, 1, length(c.doc_fldId) - 3))"},
    {"VORPIX_FOLDERS_GROUPS", "VORPIX_SITES", "not exists (select 1 from VORPIX_SITES p where p.site = c.fld_site)"},
    {"VORPIX_FOLDERS_GROUPS", "VORPIX_DOCUMENTS_FOLDERS",
     "c.fld_type = 'doc' and c.fld_id <> '' and not exists (select 1 from VORPIX_DOCUMENTS_FOLDERS p where "
     "p.fld_site = c.fld_site and p.fld_id = c.fld_id)"},
    {"VORPIX_FOLDERS_GROUPS", "VORPIX_USERGROUPS",
     "c.groupId > 1 and not exists (select 1 from VORPIX_USERGROUPS p where p.groupId = c.groupId)"},
    {"VORPIX_GROUPS_USERS", "VORPIX_USERGROUPS",
     "not exists (select 1 from VORPIX_USERGROUPS p where p.groupId = c.groupId)"},
    {"VORPIX_GROUPS_USERS", "VORPIX_USERS", "not exists (select 1 from VORPIX_USERS p where p.userId = c.userId)"},
    {"VORPIX_ROLES_LOGINS", "VORPIX_LOGINS", "not exists (select 1 from VORPIX_LOGINS p where p.loginId = c.loginId)"},
    {"VORPIX_ROLES_LOGINS", "VORPIX_ROLES", "not exists (select 1 from VORPIX_ROLES p where p.roleId = c.roleId)"},
    {"VORPIX_SETUP", "VORPIX_LOGINS",
     "c.loginId > 0 and not exists (select 1 from VORPIX_LOGINS p where p.loginId = c.loginId)"},
};

// Whether `b` writes a row that `a` writes or decides from, or a parent of one.
bool writesBeneath(const std::string& a, const std::string& b) {
    const Rows& of = kRowsOf.at(a);
    std::set<std::string> touched(of.writes.begin(), of.writes.end());
    touched.insert(of.reads.begin(), of.reads.end());
    for (const auto& belonging : kBelongings)
        if (touched.count(belonging.child)) touched.insert(belonging.parent);
    for (const auto& table : kRowsOf.at(b).writes)
        if (touched.count(table)) return true;
    return false;
}

// The tables the members write, as the snapshots compare and the restores put back.
const char* const kRestored[] = {
    "VORPIX_PAGES_DESIGN",          "VORPIX_PAGES_LIVE",           "VORPIX_BODIES_DESIGN",
    "VORPIX_BODIES_LIVE",           "VORPIX_PAGES_GROUPS_DESIGN",  "VORPIX_PAGES_GROUPS_LIVE",
    "VORPIX_PAGES_METADATA_DESIGN", "VORPIX_PAGES_METADATA_LIVE", "VORPIX_LOGGING",
    "VORPIX_EDIT_RIGHTS",           "VORPIX_DOCUMENTS_FOLDERS",    "VORPIX_FOLDERS_GROUPS",
    "VORPIX_DOCUMENTS",             "VORPIX_FEEDS_HTML",           "VORPIX_METADATA",
    "VORPIX_SEARCH",                "VORPIX_LOGINS",               "VORPIX_ROLES_LOGINS",
    "VORPIX_SETUP",                 "VORPIX_ROLES",                "VORPIX_ADVANCED_RIGHTS",
    "VORPIX_USERGROUPS",            "VORPIX_GROUPS_USERS",         "VORPIX_USERS",
    "VORPIX_SERVERS",               "VORPIX_SITES",                "VORPIX_LANGUAGES",
    "VORPIX_SITES_LANGUAGES",       "VORPIX_TEMPLATES",            "VORPIX_FORUM_DESIGN",
    "VORPIX_FORUM_LIVE"};

// The HTML feed of the website 01.en that the bodies' members set up and delete.
constexpr std::int16_t kFeed = 7;

class WritersRace : public WorkflowTest {
protected:
    void SetUp() override {
        WorkflowTest::SetUp();
        if (IsSkipped()) return;
        // Bob may do what Ann may.
        exec("insert into VORPIX_EDIT_RIGHTS (roleId, site, lang, onOff, move, edit, approve, publish, scope) "
             "values (2, '01', 'en', 1, 1, 1, 1, 1, '')");
        application().SetValue("vorpix_doc_dir", Variant(install_.string() + "/docs/"));
        // The content templates are a copy of the test's own: deleting template 9 deletes its file.
        fs::copy(platform::vb::TextOf(application().Value("vorpix_contentTemplates_dir")), install_ / "contentTemplates",
                 fs::copy_options::recursive);
        application().SetValue("vorpix_contentTemplates_dir", Variant((install_ / "contentTemplates").string() + "/"));
        // Document folder 001 "Reports" with 001001 "2024" and a document filed in it.
        exec("insert into VORPIX_DOCUMENTS_FOLDERS (fld_site, fld_id, fld_name, fld_level, fld_parent) values "
             "('01', '001', N'Reports', 1, ''), ('01', '001001', N'2024', 2, '001')");
        exec("insert into VORPIX_DOCUMENTS (doc_site, doc_type, doc_title, doc_filename, doc_size, doc_fldId) values "
             "('01', 'pdf', N'Old plan', N'001/001/old.pdf', 1, '001001')");
        // The website's HTML feed 7, which both may delete (the feeds' function 40).
        exec("set identity_insert VORPIX_FEEDS_HTML on; insert into VORPIX_FEEDS_HTML (feedId, feedSite, feedLang, "
             "feedName, feedDescription, feedURL, feedFile, feedParameters, lock) values (" + std::to_string(kFeed) +
             ", '01', 'en', N'News', N'', N'', N'', N'', ''); set identity_insert VORPIX_FEEDS_HTML off");
        exec("insert into VORPIX_ADVANCED (advId, advLevel, advReference, advTitle, advIcon, advProgram, advView, "
             "advEdit, advAudit) values (40, 0, '40', 3001, '', 'htmlFeeds.asp', 1, 1, 1)");
        exec("insert into VORPIX_ADVANCED_RIGHTS (advId, roleId, site, lang, viewAccess, editAccess) values "
             "(40, 1, '', '', 1, 1), (40, 2, '', '', 1, 1)");
        // The site's meta tag "author" with Widget's value in either copy and the search list of
        // Widget's search naming it; both may edit the definitions (the meta tags' function 42).
        exec("set identity_insert VORPIX_METADATA on; insert into VORPIX_METADATA (metaData_id, metaData_site, "
             "metaData_name, metaData_description, lock) values (5, '01', N'author', N'', ''); "
             "set identity_insert VORPIX_METADATA off");
        for (const char* copy : {"VORPIX_PAGES_METADATA_DESIGN", "VORPIX_PAGES_METADATA_LIVE"})
            exec(std::string("insert into ") + copy + " (metaData_pageId, metaData_id, metaData_inherited, "
                 "metaData_value) values (6, 5, 0, N'Carl')");
        exec("delete from VORPIX_SEARCH where search_pageId = 6");
        exec("insert into VORPIX_SEARCH (search_pageId, search_properties) values (6, N'title,author')");
        exec("insert into VORPIX_ADVANCED (advId, advLevel, advReference, advTitle, advIcon, advProgram, advView, "
             "advEdit, advAudit) values (42, 0, '42', 3001, '', 'metadata.asp', 1, 1, 1)");
        exec("insert into VORPIX_ADVANCED_RIGHTS (advId, roleId, site, lang, viewAccess, editAccess) values "
             "(42, 1, '', '', 1, 1), (42, 2, '', '', 1, 1)");
        // The administered items: login 4 (Carl) in role 3 (Temp) with a setting of his own, visitor
        // user 5 in group 3 (Board), which page 5 and folder 001 name, and server 1. Both may
        // change logins, roles, visitor groups and users and the document folders' access
        // (functions 43 to 47), and sites, languages and content templates (48 to 50).
        exec("set identity_insert VORPIX_LOGINS on; insert into VORPIX_LOGINS (loginId, username, password, Name, job, "
             "email, Heraldon, validFrom, validTo, sessionId, ipAddress, time, currentSite, siteLock, lock) values "
             "(4, N'carl', N'', N'Carl Clerk', N'', N'', 0, '', '', '', '', '', '', '', ''); "
             "set identity_insert VORPIX_LOGINS off");
        exec("set identity_insert VORPIX_ROLES on; insert into VORPIX_ROLES (roleId, roleName, roleDesc, lock) values "
             "(3, N'Temp', N'', ''); set identity_insert VORPIX_ROLES off");
        exec("insert into VORPIX_ROLES_LOGINS (roleId, loginId) values (3, 4)");
        exec("insert into VORPIX_EDIT_RIGHTS (roleId, site, lang, onOff, move, edit, approve, publish, scope) "
             "values (3, '01', 'en', 1, 0, 1, 0, 0, '')");
        exec("insert into VORPIX_SETUP (parameter, value, dataType, loginId) values "
             "('vorpix_editor_width', N'500', 'N', 4)");
        exec("set identity_insert VORPIX_USERS on; insert into VORPIX_USERS (userId, username, password, lastname, "
             "firstname, lock) values (5, N'solo', N'', N'Solo', N'Han', ''); set identity_insert VORPIX_USERS off");
        exec("insert into VORPIX_GROUPS_USERS (groupId, userId) values (3, 5), (2, 5)");
        exec("insert into VORPIX_PAGES_GROUPS_DESIGN (pageId, groupId) values (5, 3)");
        exec("insert into VORPIX_FOLDERS_GROUPS (fld_type, fld_site, fld_id, groupId) values ('doc', '01', '001', 3)");
        exec("set identity_insert VORPIX_SERVERS on; insert into VORPIX_SERVERS (serverId, serverName, "
             "serverDescription, serverIP, lock) values (1, N'web2', N'', '10.0.0.2', ''); "
             "set identity_insert VORPIX_SERVERS off");
        int function = 43;
        for (const char* program : {"logins.asp", "roles.asp", "usergroups.asp", "users.asp", "documentFolders.asp",
                                    "sites.asp", "languages.asp", "templates.asp", "forum.asp"}) {
            const std::string id = std::to_string(function++);
            exec("insert into VORPIX_ADVANCED (advId, advLevel, advReference, advTitle, advIcon, advProgram, advView, "
                 "advEdit, advAudit) values (" + id + ", 0, '" + id + "', 3001, '', '" + program + "', 1, 1, 1)");
            exec("insert into VORPIX_ADVANCED_RIGHTS (advId, roleId, site, lang, viewAccess, editAccess) values (" + id +
                 ", 1, '', '', 1, 1), (" + id + ", 2, '', '', 1, 1)");
        }
        for (int who = 0; who < 2; ++who) {
            contexts_[who] = others_.emplace_back(otherVisitor(who ? "BOB-SESSION" : "ANN-SESSION"));
            logIn(who ? kBob : kAnn, *contexts_[who]->session());
            connections_[who] = db().connect();
        }
        // The starting rows, once both are logged in.
        for (std::size_t i = 0; i < std::size(kRestored); ++i) {
            exec("create table RACE_" + std::to_string(i) + " as select * from " + kRestored[i]);
            // The columns as rows are given them (an engine's own row key left out).
            platform::ado::Recordset rs;
            rs.Open(std::string("select * from ") + kRestored[i] + " where 1 = 0", connVar());
            for (std::size_t f = 0; f < rs.FieldCount(); ++f)
                columns_[i] += (f ? ", " : "") + rs.Fields(f).Name();
        }
    }

    // The starting state: the rows as SetUp left them, then `statements`; no work due, nobody in
    // a website; the document to register lies in its folder.
    void restore(const std::string& statements) {
        for (std::size_t i = 0; i < std::size(kRestored); ++i) {
            exec(std::string("delete from ") + kRestored[i]);
            exec(std::string("insert into ") + kRestored[i] + " (" + columns_[i] + ") select " + columns_[i] +
                 " from RACE_" + std::to_string(i));
        }
        exec("delete from VORPIX_DUE_WORK");
        exec("delete from VORPIX_AUDIT_TRAIL");
        exec("delete from VORPIX_AUDIT_DUE");
        exec("update VORPIX_LOGINS set currentSite = '', siteLock = ''");
        if (!statements.empty()) exec(statements);
        fs::create_directories(install_ / "docs/01/001");
        std::ofstream(install_ / "docs/01/001/plan.pdf", std::ios::binary) << "plan";
        fs::create_directories(install_ / "docs/03");
        std::ofstream(install_ / "docs/03/plan.pdf", std::ios::binary) << "plan";
        fs::copy_file(install_ / "contentTemplates/01/en/detail.html", install_ / "contentTemplates/01/en/spare.html",
                      fs::copy_options::overwrite_existing);
    }

    // What a race leaves: both answers and every row the members write (row ids the database
    // numbers left out; the clock stands still, so dates compare).
    struct Outcome {
        std::string answers[2];
        std::string rows;
        bool operator==(const Outcome& o) const {
            return answers[0] == o.answers[0] && answers[1] == o.answers[1] && rows == o.rows;
        }
    };
    std::string rows() {
        std::string all;
        for (std::size_t i = 0; i < std::size(kRestored); ++i) {
            const std::string t = kRestored[i];
            std::string compared = t == "VORPIX_DOCUMENTS"
                                       ? "doc_site, doc_type, doc_title, doc_filename, doc_size, doc_fldId"
                                   : t == "VORPIX_METADATA" ? "metaData_site, metaData_name, metaData_description, lock"
                                                            : columns_[i];
            // saveBody dates its edit by the database server's clock, which does not stand still.
            if (t == "VORPIX_PAGES_DESIGN" || t == "VORPIX_PAGES_LIVE")
                compared = platform::vb::Replace(compared, ", editingDate", "", 1, -1, platform::vb::CompareMode::Text);
            // A page added is numbered by the database (its path names it).
            if (t == "VORPIX_PAGES_DESIGN")
                compared = platform::vb::Replace(compared, "pageId, ", "", 1, -1, platform::vb::CompareMode::Text);
            all += "== " + t + "\n" + table(t, compared);
        }
        return all + "== audit trail\n" + table("VORPIX_AUDIT_TRAIL", "loginId, advId, action, description");
    }

    // Ann's call (who 0) or Bob's (who 1) in a request of his own on his own connection.
    std::string callAs(int who, const Member& member, std::latch* start) {
        platform::asp::ObjectContext::Scope scope(contexts_[who]);
        cManager m(contexts_[who]);
        m.connect(Variant(connections_[who]));
        if (start) start->arrive_and_wait();
        return vorpix::testing::answerOrRaised([&] { return member.call(m); });
    }
    Outcome oneAfterOther(const std::string& state, const Member& a, const Member& b, bool bobFirst) {
        restore(state);
        Outcome o;
        if (bobFirst) {
            o.answers[1] = callAs(1, b, nullptr);
            o.answers[0] = callAs(0, a, nullptr);
        } else {
            o.answers[0] = callAs(0, a, nullptr);
            o.answers[1] = callAs(1, b, nullptr);
        }
        o.rows = rows();
        expectWholeTrees();
        return o;
    }
    // Only one of them, Ann (0) or Bob (1).
    Outcome alone(const std::string& state, const Member& member, int who) {
        restore(state);
        Outcome o;
        o.answers[who] = callAs(who, member, nullptr);
        o.rows = rows();
        return o;
    }
    Outcome atOnce(const std::string& state, const Member& a, const Member& b) {
        restore(state);
        Outcome o;
        std::latch start(2);
        std::thread ann([&] { o.answers[0] = callAs(0, a, &start); });
        std::thread bob([&] { o.answers[1] = callAs(1, b, &start); });
        ann.join();
        bob.join();
        o.rows = rows();
        expectWholeTrees();
        expectNothingLeftDue();
        return o;
    }

    // What the members left due on the servers' folders is done once taken up.
    void expectNothingLeftDue() {
        manager()->followDueWork();
        EXPECT_EQ(count("VORPIX_DUE_WORK"), 0);
    }

    // No child without its parent, for every parent and child the members write: asked in one
    // query, and pair by pair only when it finds any.
    void expectWholeTrees() {
        auto orphans = [](const Belonging& b) {
            return std::string("select count(*) from ") + b.child + " c where " + b.orphans;
        };
        std::string all;
        for (const auto& belonging : kBelongings)
            if (belonging.orphans) all += (all.empty() ? "select " : " + ") + ("(" + orphans(belonging) + ")");
        if (number(all) == 0) return;
        for (const auto& belonging : kBelongings)
            if (belonging.orphans) {
                EXPECT_EQ(number(orphans(belonging)), 0)
                    << "a row of " << belonging.child << " without its parent in " << belonging.parent;
            }
    }

    // The rows a race left that neither order leaves ("+"), and those both orders leave that it
    // did not ("-"), so that a failure shows where the race went astray.
    static std::string rowsApart(const Outcome& raced, const Outcome& first, const Outcome& second) {
        auto lines = [](const std::string& text) {
            std::multiset<std::string> all;
            std::istringstream in(text);
            for (std::string line; std::getline(in, line);) all.insert(line);
            return all;
        };
        const auto got = lines(raced.rows), one = lines(first.rows), other = lines(second.rows);
        std::string apart;
        for (const auto& line : got)
            if (!one.count(line) && !other.count(line)) apart += "    + " + line + "\n";
        for (const auto& line : one)
            if (other.count(line) && !got.count(line)) apart += "    - " + line + "\n";
        return apart;
    }

    // Races `a` (Ann) against `b` (Bob) from each state: each race ends as one of the two runs
    // one after the other.
    void race(const Neighbourhood& n, const Member& a, const Member& b, int rounds) {
        for (const auto& [stateName, state] : n.states) {
            const Outcome annFirst = oneAfterOther(state, a, b, false);
            const Outcome bobFirst = oneAfterOther(state, a, b, true);
            // A member that the other got in before may refuse, saying so, while the other goes
            // through as if alone.
            std::optional<Outcome> annAlone, bobAlone;
            if (a.takesAway && b.beaten) annAlone = alone(state, a, 0);
            if (b.takesAway && a.beaten) bobAlone = alone(state, b, 1);
            auto refusedAsBeaten = [&](const Outcome& raced) {
                return (annAlone && raced.answers[1] == b.beaten && raced.answers[0] == annAlone->answers[0] &&
                        raced.rows == annAlone->rows) ||
                       (bobAlone && raced.answers[0] == a.beaten && raced.answers[1] == bobAlone->answers[1] &&
                        raced.rows == bobAlone->rows);
            };
            for (int round = 0; round < rounds; ++round) {
                const Outcome raced = atOnce(state, a, b);
                EXPECT_TRUE(raced == annFirst || raced == bobFirst || refusedAsBeaten(raced))
                    << n.what << ", from " << stateName << ": Ann " << a.name << "(" << a.arguments << ") against Bob "
                    << b.name << "(" << b.arguments << "), round " << round << "\n  at once: " << raced.answers[0]
                    << " / " << raced.answers[1] << (raced.rows == annFirst.rows || raced.rows == bobFirst.rows
                                                          ? ""
                                                          : ", rows of neither order:\n" + rowsApart(raced, annFirst, bobFirst))
                    << "\n  Ann first: " << annFirst.answers[0] << " / " << annFirst.answers[1]
                    << "\n  Bob first: " << bobFirst.answers[0] << " / " << bobFirst.answers[1];
                if (::testing::Test::HasFailure()) return;
            }
        }
    }

    std::string columns_[std::size(kRestored)];
    std::shared_ptr<platform::asp::ObjectContext> contexts_[2];
    std::shared_ptr<platform::ado::Connection> connections_[2];
};

const char* const kTree = "page tree 01.en, its site, language, meta tags and visitor groups shared";

// Widget (6, 01.en.02.01, live) below Products (5): every member that decides from its row or
// from its place in the tree.
Neighbourhood onePage() {
    return {"page 6",
            {
                {"checkOut", "\"6\"", kTree, [](cManager& m) { return m.checkOut("6"); }},
                {"checkIn", "\"6\"", kTree, [](cManager& m) { return m.checkIn("6"); }},
                {"approvePage", "\"6\", 1", kTree, [](cManager& m) { return m.approvePage("6", 1); }},
                {"approvePage", "\"6\", 0", kTree, [](cManager& m) { return m.approvePage("6", 0); }},
                {"deletePage", "\"6\", 1", kTree, [](cManager& m) { return m.deletePage("6", 1); }},
                {"deletePage", "\"6\", 0", kTree, [](cManager& m) { return m.deletePage("6", 0); }},
                {"unlockPages", "\"6\"", kTree, [](cManager& m) { return m.unlockPages("6"); }},
                {"publishPage", "\"6\"", kTree, [](cManager& m) { return m.publishPage("6"); }},
                {"publishPageCascading", "\"01.en.02\"", kTree,
                 [](cManager& m) { return m.publishPageCascading("01.en.02"); }, "-99"},
                {"resetPage", "\"6\"", kTree, [](cManager& m) { return m.resetPage("6"); }},
                {"setOnOff", "\"6\", \"off\"", kTree, [](cManager& m) { return yesNo(m.setOnOff("6", "off")); }},
                {"savePageSetup", "\"6\" (title Gadget, no groups)", kTree,
                 [](cManager& m) {
                     // The record is read before the unit, as the page setup form reads it: the
                     // groups it names are cleared, so that a group deleted between the read and
                     // the save (a name no group has then, saved as one that admits nobody) is
                     // not an outcome of this one call.
                     m.getPage("6", "D");
                     m.setPgTitle("Gadget");
                     m.setPgGroups("");
                     return m.savePageSetup("6");
                 },
                 "-99", false, "page 6"},
                {"movePage", "\"6\", \"01.en.01\"", kTree,
                 [](cManager& m) {
                     // A new path, or "-5": the move stands, its search copies following later
                     // (checked after every race). Where it went, the rows show.
                     const std::string answer = m.movePage("6", "01.en.01");
                     return answer == "-5" || answer.rfind("01.en.", 0) == 0 ? std::string("moved") : answer;
                 },
                 "-99", true},
                {"moveNode", "\"01.en.01.01\", \"01.en.01.02\", \"down\"", kTree,
                 [](cManager& m) { return m.moveNode("01.en.01.01", "01.en.01.02", "down"); }},
                {"getSitemap", "\"01\", \"en\" (opens the website)", kTree,
                 [](cManager& m) { return m.getSitemap("01", "en"); }, "-1"},
                {"getAdvancedMap", "\"01\", \"en\" (opens the website)", kTree,
                 [](cManager& m) { return m.getAdvancedMap("01", "en"); }, "-1"},
            },
            {
                {"modified", "update VORPIX_PAGES_DESIGN set editStatus = 'M' where pageId = 6"},
                {"approved", "update VORPIX_PAGES_DESIGN set editStatus = 'M', approveStatus = 1, approvedBy = 2 "
                             "where pageId = 6"},
                {"checked out by sa, who is not logged in",
                 "update VORPIX_PAGES_DESIGN set editStatus = 'M', lockStatus = 1, lockedBy = 1 where pageId = 6"},
            }};
}

// The bodies of Widget (6): its writers and the deletion of the feed they may set up, raced from
// the states of page 6 (the members of the page meet them there). Widget has a text body 1 in
// either copy; Products (5) a text body 1 to paste from.
Neighbourhood pageBodies() {
    Neighbourhood n{"the bodies of page 6",
                    {
                        {"saveBody", "\"6\", 1, \"<p>new</p>\"", kTree,
                         [](cManager& m) { return m.saveBody("6", 1, "<p>new</p>"); }},
                        {"saveBodySetup", "\"6\", 1, 2 (an HTML feed), 7", kTree,
                         [](cManager& m) { return m.saveBodySetup("6", 1, 2, kFeed); }},
                        {"clearBody", "\"6\", 1", kTree, [](cManager& m) { return m.clearBody("6", 1); }},
                        {"pasteBody", "\"5\", \"6\", 1, 2", kTree,
                         [](cManager& m) { return m.pasteBody("5", "6", 1, 2); }},
                        {"deleteHTMLfeed", "7, 40", kTree, [](cManager& m) { return m.deleteHTMLfeed(kFeed, 40); }},
                    },
                    {}};
    const std::string bodies =
        "insert into VORPIX_BODIES_DESIGN (pageId, bodyId, bodyType, feedId, bodyText) values "
        "(6, 1, 1, 0, N'design'), (5, 1, 1, 0, N'products'); "
        "insert into VORPIX_BODIES_LIVE (pageId, bodyId, bodyType, feedId, bodyText) values (6, 1, 1, 0, N'live'); ";
    for (auto& [name, state] : onePage().states) n.states.push_back({name, bodies + state});
    return n;
}

// The meta tag "author" of site 01 and Widget's (6) value of it: the definition's writers and
// the page's value (the members of page 6 that copy its values meet them here).
Neighbourhood metaTags() {
    const char* both = "page tree 01.en, then VORPIX_METADATA, its site, language and groups shared";
    Neighbourhood n{"the meta tag author of site 01",
                    {
                        {"saveMetaTag", "\"01\", \"author\", \"who wrote it\"", "VORPIX_METADATA, VORPIX_SITES shared",
                         [](cManager& m) {
                             m.saveMetaTag("01", "author", "who wrote it");
                             return std::string("done");
                         }},
                        {"deleteMetaTag", "\"01\", \"author\", 42", "VORPIX_METADATA",
                         [](cManager& m) { return m.deleteMetaTag("01", "author", 42); }},
                        {"saveMetaData", "\"6\", \"author\", \"Ann\", false", both,
                         [](cManager& m) {
                             m.saveMetaData("6", "author", "Ann", false);
                             return std::string("done");
                         }},
                        {"saveMetaData", "\"6\", \"5\", \"\", true", both,
                         [](cManager& m) {
                             m.saveMetaData("6", "5", "", true);
                             return std::string("done");
                         }},
                    },
                    {}};
    n.states = {onePage().states[0], onePage().states[1]};
    return n;
}

// Document folder 001 with 001001 below it: the folders' members and a document registered in it.
Neighbourhood oneFolder() {
    const char* held = "VORPIX_DOCUMENTS_FOLDERS";
    return {"document folder 001",
            {
                {"addFolder", "\"01\", \"001\", \"New folder\", \"documents\", 47", held,
                 [](cManager& m) { return m.addFolder("01", "001", "New folder", "documents", 47); }},
                {"addFolder", "\"01\", \"001001\", \"New folder\", \"documents\", 47", held,
                 [](cManager& m) { return m.addFolder("01", "001001", "New folder", "documents", 47); }},
                {"deleteFolder", "\"01\", \"001\", \"documents\", 47", held,
                 [](cManager& m) { return yesNo(m.deleteFolder("01", "001", "documents", 47)); }, nullptr, true},
                {"saveFile", "\"01\", \"001\", \"documents\", \"plan.pdf\", \"Plan\"", held,
                 [](cManager& m) { return m.saveFile("01", "001", "documents", "plan.pdf", "Plan"); }, "-99"},
                {"setFolderGroup", "\"documents\", \"01\", \"001001\", 2, true", held,
                 [](cManager& m) {
                     m.setFolderGroup("documents", "01", "001001", 2, true);
                     return std::string("done");
                 }},
            },
            {{"as made", ""}}};
}

// Login 4 and role 3, which he holds: their deletions, and the writers of the login's row and of
// his settings.
Neighbourhood loginsAndRoles() {
    return {"login 4 and role 3",
            {
                {"deleteLogin", "4, 43", "VORPIX_LOGINS names, VORPIX_SETUP",
                 [](cManager& m) { return m.deleteLogin(4, 43); }},
                {"saveLogin", "43, 4, \"carl\", \"\", \"Carl Renamed\"", "VORPIX_LOGINS names",
                 [](cManager& m) { return m.saveLogin(43, 4, "carl", "", "Carl Renamed", "", ""); }},
                {"updateParam", "4, \"vorpix_editor_width\", \"600\", \"N\"", "VORPIX_SETUP",
                 [](cManager& m) {
                     m.updateParam(4, "vorpix_editor_width", "600", "N");
                     return std::string("done");
                 }},
                {"deleteRole", "3, 44", "VORPIX_ROLES", [](cManager& m) { return m.deleteRole(3, 44); }},
            },
            {{"as made", ""}}};
}

// Visitor group 3 and its user 5: their deletions and the writer of a folder's groups (the
// publishing of a page that names the group meets them here).
Neighbourhood visitors() {
    Neighbourhood n{"visitor group 3 and user 5",
            {
                {"deleteGroup", "3, 45", "VORPIX_USERGROUPS",
                 [](cManager& m) { return m.deleteGroup(3, 45); }},
                {"deleteUser", "5, 46", "VORPIX_USERS", [](cManager& m) { return m.deleteUser(5, 46); }},
                {"setFolderGroup", "\"documents\", \"01\", \"001\", 3, false", "VORPIX_DOCUMENTS_FOLDERS",
                 [](cManager& m) {
                     m.setFolderGroup("documents", "01", "001", 3, false);
                     return std::string("done");
                 }},
            },
            {{"as made", ""}}};
    // Widget's design copy, approved, names the group too: publishing copies it to the live one.
    n.states.push_back({"page 6 approved naming group 3",
                        "update VORPIX_PAGES_DESIGN set editStatus = 'M', approveStatus = 1, approvedBy = 2 where "
                        "pageId = 6; insert into VORPIX_PAGES_GROUPS_DESIGN (pageId, groupId) values (6, 3)"});
    return n;
}

// Load-balanced server 1.
Neighbourhood servers() {
    return {"server 1",
            {{"deleteServer", "1, 48", "VORPIX_SERVERS", [](cManager& m) { return m.deleteServer(1, 48); }}},
            {{"as made", ""}}};
}

// Site 03 and language fr, neither used by a page, and content template 9, used by none: their
// deletions, the writers of their rows, a meta tag definition saved for the site, and the page
// setups that would use them (the website 03.fr's root with template 9, Widget given template 9).
Neighbourhood sitesAndLanguages() {
    return {"site 03, language fr and content template 9",
            {
                {"deleteSite", "\"03\", 48", "VORPIX_SITES",
                 [](cManager& m) {
                     // "-99" after its rows went: its folders met a folder being made at that
                     // moment and follow later (the due work, checked after every race). Whether
                     // the rows went, the rows show.
                     const std::string answer = m.deleteSite("03", 48);
                     return answer == "-99" ? std::string() : answer;
                 },
                 nullptr, true},
                {"updateSite", "\"03\", \"Renamed\", \"\", 48", "VORPIX_SITES",
                 [](cManager& m) { return yesNo(m.updateSite("03", "Renamed", "", 48)); }},
                {"saveMetaTag", "\"03\", \"keywords\", \"what it is about\"", "VORPIX_METADATA, VORPIX_SITES shared",
                 [](cManager& m) {
                     m.saveMetaTag("03", "keywords", "what it is about");
                     return std::string("done");
                 }},
                {"deleteLanguage", "\"fr\", 49", "VORPIX_LANGUAGES",
                 [](cManager& m) { return m.deleteLanguage("fr", 49); }},
                {"updateLanguage", "\"fr\", \"Francais\", 1, 49", "VORPIX_LANGUAGES",
                 [](cManager& m) { return yesNo(m.updateLanguage("fr", "Francais", 1, 49)); }},
                {"delTemplate", "9, 50", "VORPIX_TEMPLATES", [](cManager&) { return Template().delTemplate(9, 50); }},
                {"publish (forums)", "0, \"03\", \"fr\"", "module lists, VORPIX_SITES and VORPIX_LANGUAGES shared",
                 [](cManager&) { return Forum().publish(0, "03", "fr"); }},
                {"saveWebsiteTitle", "\"03\", \"fr\", \"Accueil\", 48",
                 "VORPIX_SITES_LANGUAGES, VORPIX_SITES and VORPIX_LANGUAGES shared",
                 [](cManager& m) { return yesNo(m.saveWebsiteTitle("03", "fr", "Accueil", 48)); }},
                {"addFolder", "\"03\", \"\", \"New folder\", \"documents\", 47",
                 "VORPIX_DOCUMENTS_FOLDERS, VORPIX_SITES shared",
                 [](cManager& m) { return m.addFolder("03", "", "New folder", "documents", 47); }},
                {"saveFile", "\"03\", \"\", \"documents\", \"plan.pdf\", \"Plan\"",
                 "VORPIX_DOCUMENTS_FOLDERS, VORPIX_SITES shared",
                 [](cManager& m) { return m.saveFile("03", "", "documents", "plan.pdf", "Plan"); }, "-99"},
                {"setFolderGroup", "\"documents\", \"03\", \"\", 2, true",
                 "VORPIX_DOCUMENTS_FOLDERS, VORPIX_SITES and VORPIX_USERGROUPS shared",
                 [](cManager& m) {
                     m.setFolderGroup("documents", "03", "", 2, true);
                     return std::string("done");
                 }},
                {"saveNewPageSetup", "\"03\", \"fr\", \"\", \"\" (a website root with template 9)",
                 "page tree 03.fr, then VORPIX_BASETEMPLATES, VORPIX_LANGUAGES, VORPIX_SITES, VORPIX_STYLESHEETS, "
                 "VORPIX_TEMPLATES",
                 [](cManager& m) {
                     m.initPage();
                     m.setPgType("p");
                     m.setPgTitle("Accueil");
                     m.setPgBaseTemplateId(1);
                     m.setPgTemplateId(9);
                     m.setPgStylesheetId(1);
                     m.setPgNavigation("A");
                     return m.saveNewPageSetup("03", "fr", "", "");
                 }},
                {"savePageSetup", "\"6\" (template 9)", "page tree 01.en, then VORPIX_TEMPLATES",
                 [](cManager& m) {
                     m.getPage("6", "D");
                     m.setPgTemplateId(9);
                     return m.savePageSetup("6");
                 },
                 "-99", false, "page 6"},
            },
            {{"as made",
              "set identity_insert VORPIX_SITES on; insert into VORPIX_SITES (site_id, site, name, description, lock) "
              "values (3, '03', N'Spare', N'', ''); set identity_insert VORPIX_SITES off; "
              "set identity_insert VORPIX_LANGUAGES on; insert into VORPIX_LANGUAGES (lang_id, lang, name, charset_id, "
              "lock) values (2, 'fr', N'French', 1, ''); set identity_insert VORPIX_LANGUAGES off; "
              "set identity_insert VORPIX_TEMPLATES on; insert into VORPIX_TEMPLATES (tpl_id, tpl_site, tpl_lang, "
              "tpl_name, tpl_description, tpl_filename, tpl_system, lock) values (9, '01', 'en', N'Spare', N'', "
              "N'spare.html', 0, ''); set identity_insert VORPIX_TEMPLATES off; "
              // A forum of the website 03.fr to publish.
              "set identity_insert VORPIX_FORUM_DESIGN on; insert into VORPIX_FORUM_DESIGN (forum_id, forum_site, "
              "forum_lang, forum_name, forum_modified, forum_deleted) values (4, '03', 'fr', N'Forum', 1, 0); "
              "set identity_insert VORPIX_FORUM_DESIGN off; "
              // Both may edit the website 03.fr.
              "insert into VORPIX_EDIT_RIGHTS (roleId, site, lang, onOff, move, edit, approve, publish, scope) values "
              "(1, '03', 'fr', 1, 1, 1, 1, 1, ''), (2, '03', 'fr', 1, 1, 1, 1, 1, '')"}}};
}

// Two members of different neighbourhoods race from the states of the second, each begun from
// the first state of the first.
Neighbourhood across(const Neighbourhood& first, const Neighbourhood& second) {
    Neighbourhood both{second.what, {}, {}};
    const std::string& before = first.states.front().second;
    for (const auto& [name, statements] : second.states)
        both.states.push_back({name, before.empty() ? statements
                                     : statements.empty() ? before
                                                          : before + "; " + statements});
    return both;
}

}  // namespace

// The table itself, generated: every member against itself and against every member that writes
// a row it writes or reads, or a parent of one (kRowsOf, kBelongings), in whatever neighbourhood.
TEST_P(WritersRace, EveryWriterRacesItselfAndEveryWriterOfItsRowsAndTheirParentsToOneWinner) {
    const std::vector<Neighbourhood> all = {onePage(),        pageBodies(), metaTags(), oneFolder(),
                                            loginsAndRoles(), visitors(),   servers(),  sitesAndLanguages()};
    for (std::size_t n = 0; n < all.size(); ++n)
        for (std::size_t i = 0; i < all[n].members.size(); ++i)
            for (std::size_t m = n; m < all.size(); ++m)
                for (std::size_t j = m == n ? i : 0; j < all[m].members.size(); ++j) {
                    const Member& a = all[n].members[i];
                    const Member& b = all[m].members[j];
                    const bool itself = m == n && i == j;
                    if (!itself && !writesBeneath(a.name, b.name) && !writesBeneath(b.name, a.name)) continue;
                    if (!itself && a.record && b.record && std::string(a.record) == b.record) continue;
                    SCOPED_TRACE(std::string(a.name) + "(" + a.arguments + ") holding \"" + a.holds + "\" against " +
                                 b.name + "(" + b.arguments + ") holding \"" + b.holds + "\"");
                    // Rounds bounded so that the table stays cheap on a small machine: a pair of
                    // neighbours races twice from each state, a member itself four times, two
                    // members of different neighbourhoods once from each state of the second.
                    race(m == n ? all[n] : across(all[n], all[m]), a, b, itself ? 4 : m == n ? 2 : 1);
                    if (HasFailure()) return;
                }
}

// The races two administrators met below a parent being deleted, run more often: a website title,
// a folder, a file and a folder's group against the site's or the language's deletion, and a
// published page's values against its meta tag's deletion.
TEST_P(WritersRace, ARowWrittenBelowAParentBeingDeletedNeverOutlivesIt) {
    const std::vector<Neighbourhood> all = {sitesAndLanguages(), metaTags(), onePage()};
    auto member = [&](const char* name, const char* arguments = nullptr) {
        for (const auto& n : all)
            for (const auto& m : n.members)
                if (std::string(m.name) == name && (!arguments || std::string(m.arguments).rfind(arguments, 0) == 0))
                    return m;
        throw std::logic_error(name);
    };
    const struct {
        Member writer;
        Member deletion;
        Neighbourhood from;
    } pairs[] = {
        {member("saveWebsiteTitle"), member("deleteSite"), all[0]},
        {member("saveWebsiteTitle"), member("deleteLanguage"), all[0]},
        {member("addFolder", "\"03\""), member("deleteSite"), all[0]},
        {member("saveFile", "\"03\""), member("deleteSite"), all[0]},
        {member("setFolderGroup", "\"documents\", \"03\""), member("deleteSite"), all[0]},
        {member("publishPage"), member("deleteMetaTag"), across(all[2], all[1])},
    };
    for (const auto& p : pairs) {
        SCOPED_TRACE(std::string(p.writer.name) + "(" + p.writer.arguments + ") against " + p.deletion.name + "(" +
                     p.deletion.arguments + ")");
        race(p.from, p.writer, p.deletion, 6);
        if (HasFailure()) return;
    }
}

// Each writer below a parent holds the parent's key, so that a unit holding it alone (its
// deletion under way) keeps the writer waiting, seen waiting by the server, until it ends; the
// writer then answers as it does alone. SQLite keeps out every other writer by its write lock.
TEST_P(WritersRace, AWriterBelowAParentWaitsWhileTheParentIsHeldAlone) {
    if (engine() != platform::ado::Engine::PostgreSQL)
        GTEST_SKIP() << "SQLite's write transaction keeps every other writer out; no key is held apart";
    const auto sites = sitesAndLanguages(), tags = metaTags(), page = onePage(), visitorGroups = visitors();
    auto member = [&](const Neighbourhood& n, const char* name, const char* arguments) {
        for (const auto& m : n.members)
            if (std::string(m.name) == name && std::string(m.arguments).rfind(arguments, 0) == 0) return m;
        throw std::logic_error(name);
    };
    const std::string siteState = sites.states[0].second, approved = page.states[1].second;
    const struct {
        Member writer;
        const char* parent;
        std::string state;
    } cases[] = {
        {member(sites, "saveWebsiteTitle", "\"03\""), "VORPIX_SITES", siteState},
        {member(sites, "saveWebsiteTitle", "\"03\""), "VORPIX_LANGUAGES", siteState},
        {member(sites, "addFolder", "\"03\""), "VORPIX_SITES", siteState},
        {member(sites, "saveFile", "\"03\""), "VORPIX_SITES", siteState},
        {member(sites, "setFolderGroup", "\"documents\", \"03\""), "VORPIX_SITES", siteState},
        {member(sites, "setFolderGroup", "\"documents\", \"03\""), "VORPIX_USERGROUPS", siteState},
        {member(sites, "saveMetaTag", "\"03\""), "VORPIX_SITES", siteState},
        {member(sites, "publish (forums)", "0"), "VORPIX_SITES", siteState},
        {member(sites, "publish (forums)", "0"), "VORPIX_LANGUAGES", siteState},
        {member(sites, "saveNewPageSetup", "\"03\""), "VORPIX_SITES", siteState},
        {member(sites, "saveNewPageSetup", "\"03\""), "VORPIX_LANGUAGES", siteState},
        {member(sites, "saveNewPageSetup", "\"03\""), "VORPIX_TEMPLATES", siteState},
        {member(page, "publishPage", "\"6\""), "VORPIX_METADATA", approved},
        {member(page, "publishPage", "\"6\""), "VORPIX_USERGROUPS", approved},
        {member(page, "resetPage", "\"6\""), "VORPIX_METADATA", approved},
        {member(tags, "saveMetaData", "\"6\", \"author\""), "VORPIX_METADATA", approved},
        {member(visitorGroups, "setFolderGroup", "\"documents\", \"01\""), "VORPIX_USERGROUPS", ""},
    };
    auto waiting = [&] {
        return number("select count(*) from pg_locks where locktype = 'advisory' and not granted") > 0;
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.writer.name) + "(" + c.writer.arguments + ") below " + c.parent);
        const std::string aloneAnswer = alone(c.state, c.writer, 0).answers[0];
        restore(c.state);
        auto deletion = db().connect();
        platform::ado::HeldTransaction held(*deletion, c.parent);
        std::atomic<bool> done{false};
        std::string answer;
        std::thread writer([&] {
            answer = callAs(0, c.writer, nullptr);
            done = true;
        });
        bool waited = false;
        while (!done && !(waited = waiting())) std::this_thread::yield();
        held.commit();
        writer.join();
        EXPECT_TRUE(waited) << "written while its parent was held alone";
        EXPECT_EQ(answer, aloneAnswer);
    }
}

// The races the administrators met: one check-out each, and a folder added below one being
// deleted; run more often, with the answers each must give.
TEST_P(WritersRace, TwoCheckOutsGiveThePageToOneAndAFolderNeverOutlivesItsParent) {
    const Member checkOut = onePage().members[0];
    const auto folder = oneFolder();
    const Member& addBelow = folder.members[1];
    const Member& remove = folder.members[2];
    for (int round = 0; round < 12; ++round) {
        const Outcome both = atOnce("update VORPIX_PAGES_DESIGN set editStatus = 'M' where pageId = 6", checkOut, checkOut);
        EXPECT_EQ((both.answers[0] == "M100") + (both.answers[1] == "M100"), 1)
            << both.answers[0] << " / " << both.answers[1];
        EXPECT_EQ((both.answers[0] == "-1") + (both.answers[1] == "-1"), 1);
        EXPECT_EQ(count("VORPIX_PAGES_DESIGN", "pageId = 6 and lockStatus = 1"), 1);

        const Outcome folders = atOnce("", addBelow, remove);
        EXPECT_EQ(folders.answers[1], "true");
        EXPECT_TRUE(folders.answers[0] == "001001001" || folders.answers[0] == "") << folders.answers[0];
        EXPECT_EQ(count("VORPIX_DOCUMENTS_FOLDERS", "fld_id like '001%'"), 0);
        EXPECT_EQ(count("VORPIX_DOCUMENTS", "doc_fldId like '001%'"), 0);
        EXPECT_EQ(count("VORPIX_FOLDERS_GROUPS", "fld_id like '001%'"), 0);
    }
}

// A page set up naming what is being deleted: either the page is written naming it and the
// deletion is refused for it, or the deletion goes through and the page is refused, never both.
TEST_P(WritersRace, APageNeverNamesASiteALanguageOrATemplateDeletedBesideIt) {
    const auto n = sitesAndLanguages();
    auto member = [&](const char* name) {
        for (const auto& m : n.members)
            if (std::string(m.name) == name) return m;
        throw std::logic_error(name);
    };
    const std::string& state = n.states[0].second;
    for (int round = 0; round < 6; ++round) {
        const Outcome site = atOnce(state, member("saveNewPageSetup"), member("deleteSite"));
        EXPECT_TRUE((site.answers[0] == "03.fr" && site.answers[1] == "-3") ||
                    (site.answers[0] == "-99" && site.answers[1] == ""))
            << site.answers[0] << " / " << site.answers[1];
        EXPECT_EQ(count("VORPIX_PAGES_DESIGN a", "not exists (select 1 from VORPIX_SITES b where b.site = a.site)"), 0);

        const Outcome lang = atOnce(state, member("saveNewPageSetup"), member("deleteLanguage"));
        EXPECT_TRUE((lang.answers[0] == "03.fr" && lang.answers[1] == "-3") ||
                    (lang.answers[0] == "-99" && lang.answers[1] == ""))
            << lang.answers[0] << " / " << lang.answers[1];
        EXPECT_EQ(count("VORPIX_PAGES_DESIGN a", "not exists (select 1 from VORPIX_LANGUAGES b where b.lang = a.lang)"),
                  0);

        const Outcome tpl = atOnce(state, member("savePageSetup"), member("delTemplate"));
        EXPECT_TRUE((tpl.answers[0] == "0" && tpl.answers[1] == "3") || (tpl.answers[0] == "-23" && tpl.answers[1] == "0"))
            << tpl.answers[0] << " / " << tpl.answers[1];
        EXPECT_EQ(count("VORPIX_PAGES_DESIGN a", "a.template > 0 and not exists (select 1 from VORPIX_TEMPLATES b "
                                                 "where b.tpl_id = a.template)"),
                  0);
    }
}

VORPIX_DATABASE_TEST_SUITE(WritersRace);
