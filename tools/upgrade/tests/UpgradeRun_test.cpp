// UpgradeRun_test.cpp - whole upgrades through the window on both engines, into an installation the
// wizard's run made: a full copy of the 3.0 fixture, a stop at a NULL in a number column and the
// second run after it.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <map>

#include "cms/core/Schema.h"
#include "cms/rights/PasswordHash.h"
#include "cms/rights/VisitorPassword.h"
#include "platform/ado/Recordset.h"
#include "platform/com/NoCase.h"
#include "platform/ui/MessageLoop.h"
#include "platform/vb/Conversions.h"
#include "tools/upgrade/CopyTables.h"
#include "tools/upgrade/frmUpgrade.h"
#include "tools/upgrade/tests/OldInstallation.h"

using namespace tools::upgrade;
using namespace tools::upgrade::testing;
using platform::ado::Engine;
using platform::com::Variant;
namespace fs = std::filesystem;

namespace {

using Rows = std::vector<std::vector<std::string>>;

bool numberColumn(const TableCopy& copy, const CopyColumn& c) {
    using K = vorpix::ColumnKind;
    const auto kind = vorpix::Schema::table(copy.table)->column(c.name)->kind;
    return kind == K::Id || kind == K::Short || kind == K::Flag || kind == K::Integer || kind == K::LoginId;
}

// Every row of a table as the comparison sees it; `source` maps the 3.0 row to the 3.1 row the
// copy must give (forms, renamed column, constant). The visitor passwords are looked at apart.
Rows readRows(const std::shared_ptr<platform::ado::Connection>& conn, const TableCopy& copy, bool source) {
    Rows rows;
    platform::ado::Recordset rs;
    rs.Open("select * from " + copy.table, conn);
    for (; !rs.Eof(); rs.MoveNext()) {
        std::vector<std::string> row;
        for (const CopyColumn& c : copy.columns) {
            if (copy.table == "VORPIX_USERS" && c.name == "password") continue;
            if (!source) {
                row.push_back(shown(rs[c.name].Value()));
                continue;
            }
            if (c.form == ValueForm::constant) {
                row.push_back(c.constant);
                continue;
            }
            const Variant v = rs[c.sourceName()].Value();
            const bool quoted = c.form == ValueForm::t || c.form == ValueForm::u || c.form == ValueForm::s;
            if (quoted && v.isNull()) row.push_back(numberColumn(copy, c) ? "0" : "");
            else row.push_back(shown(v));
        }
        rows.push_back(std::move(row));
    }
    std::sort(rows.begin(), rows.end());
    return rows;
}

struct Upgrade {
    Upgrade(const Site& from, const NewInstallation& to) : form(loop, prompt) {
        form.Load();
        form.txtInstallDir1.Text(from.dir());
        form.txtInstallDir2.Text(to.dir());
    }
    // Clicks Start and lets the timer run until the run ends.
    void run() {
        form.cmdStart.UserClick();
        for (int i = 0; i < 60 && (form.run().currentStep > 0); ++i) loop.Advance(platform::ui::Millis(500));
    }
    std::string status() const { return form.lblAction.Caption(); }

    platform::ui::TestMessageLoop loop;
    platform::ui::ScriptedPrompt prompt;
    frmUpgrade form;
};

std::string scalar(const std::shared_ptr<platform::ado::Connection>& conn, const std::string& sql) {
    platform::ado::Recordset rs;
    rs.Open(sql, conn);
    return rs.Eof() ? "none" : shown(rs.Fields(std::size_t{0}).Value());
}

void writeFile(const fs::path& path, const std::string& text) {
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << text;
}

std::string readFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

class UpgradeRunTest : public ::testing::TestWithParam<Engine> {
protected:
    void SetUp() override {
        if (!vorpix::testsupport::engineAvailable(GetParam())) GTEST_SKIP() << "no PostgreSQL server";
        source = std::make_unique<Site>(GetParam(), "vorpix_3_0");
        target = std::make_unique<NewInstallation>(GetParam());
        fillOldDatabase(*source->conn);
        // What the new installation held before: rows of its own that the copy replaces.
        target->conn->Execute("insert into VORPIX_SETUP (parameter, value, dataType, loginId) values "
                              "('only_in_31', '1', 'N', 0)");
        target->conn->Execute("insert into VORPIX_IMAGES_FOLDERS (fld_site, fld_id, fld_name, fld_level, fld_parent) "
                              "values ('01', '99', 'new', 1, '')");
        writeFile(source->folder.path / "baseTemplates/home.htm", "<p>3.0 home</p>");
        writeFile(source->folder.path / "wwwroot/myImages/sub/logo.gif", "GIF89a");
        writeFile(source->folder.path / "sources/custom.asp", "<% ' 3.0 %>");
        writeFile(target->path() / "baseTemplates/home.htm", "<p>3.1 home</p>");
        writeFile(target->path() / "baseTemplates/only31.htm", "<p>kept</p>");
        // The old site's own pages below its web root, beside its start-up file and the system's
        // folder of the old version.
        writeFile(source->folder.path / "wwwroot/apps/guestbook.html", "<p>3.0 guests</p>");
        writeFile(source->folder.path / "wwwroot/vorpix_search/search.html", "<p>3.0 results</p>");
        writeFile(source->folder.path / "wwwroot/frame.html", "<p>3.0 frame</p>");
        writeFile(source->folder.path / "wwwroot/vorpix/old.asp", "<% ' 3.0 administration %>");
        writeFile(source->folder.path / "wwwroot/apps/Old.ASA", "secret");
        writeFile(target->path() / "wwwroot/frame.html", "<p>3.1 frame</p>");
    }
    std::unique_ptr<Site> source;
    std::unique_ptr<NewInstallation> target;
};

}  // namespace

TEST_P(UpgradeRunTest, FullCopyKeepsIdsAndAppliesEveryMapping) {
    const bool server = GetParam() == Engine::PostgreSQL;
    // A new installation whose database was made while the tree paths' columns were case-blind.
    const std::string keyColumns = "select count(*) from information_schema.columns where table_schema = "
                                   "current_schema() and column_name in ('nodeid', 'parent') and table_name like "
                                   "'vorpix_pages_%' and udt_name = ";
    // The old site's paths in lower case, as the system writes them (the generated rows hold capitals).
    for (const char* copy : {"VORPIX_PAGES_DESIGN", "VORPIX_PAGES_LIVE"}) {
        source->conn->Execute(std::string("update ") + copy + " set nodeId = lower(nodeId), Parent = lower(Parent)");
        if (server)
            for (const char* key : {"nodeId", "Parent"})
                target->conn->Execute(std::string("alter table ") + copy + " alter column " + key + " type citext");
    }
    Upgrade up(*source, *target);
    up.run();
    ASSERT_EQ(up.status(), "Update succeeded !") << up.form.run().sqlText;
    if (server) {
        EXPECT_EQ(scalar(target->conn, keyColumns + "'text'"), "4");
        EXPECT_EQ(scalar(target->conn, keyColumns + "'citext'"), "0");
    }
    EXPECT_TRUE(up.form.cmdFinish.Visible());
    EXPECT_FALSE(up.form.cmdStart.Visible());
    EXPECT_TRUE(up.prompt.shown().empty());

    auto from = source->db.connect();
    for (const TableCopy& copy : copyTables())
        EXPECT_EQ(readRows(target->conn, copy, false), readRows(from, copy, true)) << copy.table;

    // Mappings named per table, each shown on its own as well.
    EXPECT_EQ(scalar(target->conn, "select count(*) from VORPIX_LANGUAGES where charset_id <> 16"), "0");
    EXPECT_EQ(scalar(target->conn, "select functie from VORPIX_USERS where userId = 7"),
              "function O'Brien \xC3\xA9t\xC3\xA9 \xE2\x9C\x93 7");
    EXPECT_EQ(scalar(target->conn, "select count(*) from VORPIX_SETUP where parameter = 'only_in_31'"), "0");
    EXPECT_EQ(scalar(target->conn, "select editor from VORPIX_PAGES_DESIGN where pageId = 9"), "0");
    EXPECT_EQ(scalar(target->conn, "select lockingDate from VORPIX_PAGES_DESIGN where pageId = 7"),
              "2024-02-11 10:21:30");
    EXPECT_EQ(scalar(target->conn, "select Date from VORPIX_LOGINS where loginId = 9"), "NULL");
    // The visitor passwords came in the clear and are hashed now, each still the same password;
    // the visitor whose texts were all NULL arrived with empty texts, and with no password to
    // log in with.
    platform::ado::Recordset users;
    users.Open("select password from VORPIX_USERS order by userId", target->conn);
    for (int id : {5, 7}) {
        ASSERT_FALSE(users.Eof());
        const std::string stored = platform::vb::CStr(users["password"].Value());
        EXPECT_TRUE(vorpix::rights::isPasswordHash(stored)) << stored;
        EXPECT_EQ(vorpix::rights::matchVisitorPassword(stored, "password O'Brien \xC3\xA9t\xC3\xA9 \xE2\x9C\x93 " +
                                                                   std::to_string(id)),
                  vorpix::rights::VisitorPasswordMatch::Hashed);
        users.MoveNext();
    }
    ASSERT_FALSE(users.Eof());
    EXPECT_EQ(platform::vb::CStr(users["password"].Value()), "");
    EXPECT_EQ(vorpix::rights::matchVisitorPassword("", ""), vorpix::rights::VisitorPasswordMatch::NoMatch);
    EXPECT_EQ(scalar(target->conn, "select lastname from VORPIX_USERS where userId = 9"), "");
    // A new row after the copy takes an id past the copied ones.
    target->conn->Execute("insert into VORPIX_ROLES (roleName, roleDesc, lock) values ('new', '', '')");
    EXPECT_EQ(scalar(target->conn, "select max(roleId) from VORPIX_ROLES"), "10");
    vorpix::testsupport::expectFreshIdentities(*target->conn, "the upgrade's copy");

    // The files: the 3.0 version replaces the 3.1 one, the 3.1 installation's own stay.
    EXPECT_EQ(readFile(target->path() / "baseTemplates/home.htm"), "<p>3.0 home</p>");
    EXPECT_EQ(readFile(target->path() / "baseTemplates/only31.htm"), "<p>kept</p>");
    EXPECT_EQ(readFile(target->path() / "wwwroot/myImages/sub/logo.gif"), "GIF89a");
    EXPECT_EQ(readFile(target->path() / "sources/custom.asp"), "<% ' 3.0 %>");
    // Of the web root, what the new installation lacks comes over; its own files stay, and
    // neither the old system's pages nor a start-up file do.
    EXPECT_EQ(readFile(target->path() / "wwwroot/apps/guestbook.html"), "<p>3.0 guests</p>");
    EXPECT_EQ(readFile(target->path() / "wwwroot/vorpix_search/search.html"), "<p>3.0 results</p>");
    EXPECT_EQ(readFile(target->path() / "wwwroot/frame.html"), "<p>3.1 frame</p>");
    EXPECT_FALSE(fs::exists(target->path() / "wwwroot/vorpix/old.asp"));
    EXPECT_FALSE(fs::exists(target->path() / "wwwroot/apps/Old.ASA"));
    EXPECT_FALSE(fs::exists(target->path() / "wwwroot/global.asa"));

    up.form.cmdFinish.UserClick();
    EXPECT_FALSE(up.form.Loaded());
}

TEST_P(UpgradeRunTest, NullInARequiredColumnStopsTheRunAndASecondRunCopiesAfresh) {
    // The second of three images lacks its width: form n has no text for a NULL.
    source->conn->Execute("update VORPIX_IMAGES set img_width = NULL where imgId = 7");
    Upgrade up(*source, *target);
    up.run();
    EXPECT_EQ(up.status(), "Upgrade failed - VORPIX_IMAGES : Invalid use of Null");
    // Start again beside Close.
    EXPECT_TRUE(up.form.cmdStart.Visible());
    EXPECT_TRUE(up.form.cmdFinish.Visible());
    EXPECT_EQ(up.form.cmdFinish.Caption(), "&Close");
    // The window says how far the new site is copied.
    ASSERT_EQ(up.prompt.shown().size(), 1u);
    EXPECT_NE(up.prompt.shown()[0].prompt.find("only partly upgraded"), std::string::npos);
    EXPECT_NE(up.prompt.shown()[0].prompt.find("VORPIX_IMAGES only in part"), std::string::npos);

    // Earlier tables complete, the failing one up to its bad row, later ones untouched, no files.
    EXPECT_EQ(scalar(target->conn, "select count(*) from VORPIX_GROUPS_USERS"), "3");
    EXPECT_LE(std::stoi(scalar(target->conn, "select count(*) from VORPIX_IMAGES")), 2);
    EXPECT_EQ(scalar(target->conn, "select count(*) from VORPIX_IMAGES where imgId = 7"), "0");
    EXPECT_EQ(scalar(target->conn, "select fld_name from VORPIX_IMAGES_FOLDERS"), "new");
    EXPECT_EQ(scalar(target->conn, "select count(*) from VORPIX_SETUP where parameter = 'only_in_31'"), "1");
    EXPECT_EQ(readFile(target->path() / "baseTemplates/home.htm"), "<p>3.1 home</p>");
    // The images copied before the failure keep their ids, and a new image is numbered past them.
    if (scalar(target->conn, "select count(*) from VORPIX_IMAGES") != "0") {
        target->conn->Execute("insert into VORPIX_IMAGES (img_site, img_title, img_size) values ('01', 'new', 1)");
        EXPECT_GT(std::stoi(scalar(target->conn, "select imgId from VORPIX_IMAGES where img_title = 'new'")), 5);
        target->conn->Execute("delete from VORPIX_IMAGES where img_title = 'new'");
    }

    // Mended at the source, a second run (a new window) copies everything.
    source->conn->Execute("update VORPIX_IMAGES set img_width = 120 where imgId = 7");
    Upgrade again(*source, *target);
    again.run();
    EXPECT_EQ(again.status(), "Update succeeded !");
    EXPECT_EQ(scalar(target->conn, "select count(*) from VORPIX_IMAGES"), "3");
    EXPECT_EQ(scalar(target->conn, "select count(*) from VORPIX_IMAGES_FOLDERS where fld_name = 'new'"), "0");
}

namespace {

// Every file below a folder with its bytes.
std::map<std::string, std::string> filesIn(const fs::path& folder) {
    std::map<std::string, std::string> out;
    for (const auto& e : fs::recursive_directory_iterator(folder))
        if (e.is_regular_file()) out[fs::relative(e.path(), folder).string()] = readFile(e.path());
    return out;
}

}  // namespace

// The old installation is only read, whatever state it is in: a run over it, whether it copies
// or stops, leaves every file of it as it was and makes none beside it.
TEST(UpgradeRunSource, ABrokenSourceIsReadAndNeverChanged) {
    struct Case {
        const char* name;
        const char* state;  // what is wrong with the old installation's database
        const char* status;  // the status line at the end (its start)
    } cases[] = {
        {"as it should be", "", "Update succeeded !"},
        {"a log left beside its database", "log", "Update succeeded !"},
        {"no attached file", "no attached file", "Upgrade failed - VORPIX_AUDIT_TRAIL : "},
        {"an empty database file", "empty", "Upgrade failed - VORPIX_ADVANCED_RIGHTS : "},
        {"a file that is no database", "garbage", ""},
    };
    Site filled(Engine::SQLite, "vorpix_3_0");
    fillOldDatabase(*filled.conn);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const NewInstallation target(Engine::SQLite);
        TempFolder source;
        const fs::path db = source.path / "vorpix.db";
        // The old database as a file of its own installation, with its attached file beside it.
        filled.conn->Execute("VACUUM INTO '" + db.string() + "'");
        filled.conn->Execute("VACUUM vorpix_audit INTO '" + (source.path / "vorpix-audit.db").string() + "'");
        writeStartupFile(source.path, "vorpix_3_0", "sqlite:" + db.string());
        writeFile(source.path / "baseTemplates/home.htm", "<p>3.0 home</p>");
        const std::string state = c.state;
        std::shared_ptr<platform::ado::Connection> writer;  // a host of the old site still running
        if (state == "log") {
            writer = std::make_shared<platform::ado::Connection>();
            writer->Open("sqlite:" + db.string());
            writer->Execute("PRAGMA wal_autocheckpoint = 0");
            writer->Execute("update VORPIX_ROLES set roleName = 'only in the log' where roleId = 5");
        }
        if (state == "no attached file") fs::remove(source.path / "vorpix-audit.db");
        if (state == "empty") fs::resize_file(db, 0);
        if (state == "garbage") std::ofstream(db, std::ios::trunc) << std::string(8192, 'x');
        const auto before = filesIn(source.path);

        platform::ui::TestMessageLoop loop;
        platform::ui::ScriptedPrompt prompt;
        frmUpgrade form(loop, prompt);
        form.Load();
        form.txtInstallDir1.Text(source.path.string());
        form.txtInstallDir2.Text(target.dir());
        form.cmdStart.UserClick();
        for (int i = 0; i < 60 && form.run().currentStep > 0; ++i) loop.Advance(platform::ui::Millis(500));
        if (*c.status) {
            EXPECT_EQ(form.lblAction.Caption().rfind(c.status, 0), 0u) << form.lblAction.Caption();
        } else {
            ASSERT_FALSE(prompt.shown().empty());
            EXPECT_EQ(prompt.shown()[0].prompt, "Could not connect to the Vorpix 3.0 database !");
        }
        if (state == "log") {
            EXPECT_EQ(scalar(target.conn, "select roleName from VORPIX_ROLES where roleId = 5"), "only in the log");
        }
        form.run().closeAll();
        EXPECT_EQ(filesIn(source.path), before);
    }
}

INSTANTIATE_TEST_SUITE_P(Engines, UpgradeRunTest, ::testing::Values(Engine::SQLite, Engine::PostgreSQL),
                         vorpix::testsupport::engineParamName);
