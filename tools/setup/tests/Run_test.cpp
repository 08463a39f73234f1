// Run_test.cpp - installations made by the wizard's run into temporary folders, on each engine
// and for each kind of site, served by the real web host; steps forced to fail.
#include <gtest/gtest.h>
#include <httplib.h>
#include <sys/stat.h>

#include <fstream>
#include <cstdlib>
#include <map>
#include <optional>
#include <sstream>

#include "cms/core/GlobalAsa.h"
#include "cms/rights/AdminPassword.h"
#include "cms/testsupport/TestDatabase.h"
#include "platform/ado/Connection.h"
#include "platform/ado/Recordset.h"
#include "platform/vb/Conversions.h"
#include "platform/win32/Process.h"
#include "platform/win32/Registry.h"
#include "tools/setup/FileSystem.h"
#include "tools/setup/General.h"
#include "platform/win32/testing/SmallDisk.h"
#include "tools/setup/tests/WizardDriver.h"
#include "webhost/tests/ServerProcess.h"

namespace tools::setup::testing {
namespace {

namespace ado = platform::ado;

std::map<std::string, std::string> startupValues(const fs::path& file) {
    std::map<std::string, std::string> out;
    for (const auto& s : vorpix::readGlobalAsa(file)) out[s.key] = platform::vb::TextOf(s.value);
    return out;
}

std::shared_ptr<ado::Connection> openDatabase(const std::string& text) {
    auto c = std::make_shared<ado::Connection>();
    c->Open(text);
    return c;
}

std::string scalar(const std::shared_ptr<ado::Connection>& c, const std::string& sql) {
    ado::Recordset rs;
    rs.Open(sql, c);
    std::string v = rs.Eof() ? "" : platform::vb::TextOf(rs.Fields(std::size_t{0}).Value());
    rs.Close();
    return v;
}

// The settings root (and so the registry) of the programs this test starts.
class RegistryRootOfPrograms {
public:
    explicit RegistryRootOfPrograms(const fs::path& root) {
        if (const char* old = std::getenv("VORPIX_SETTINGS_ROOT")) old_ = old;
        ::setenv("VORPIX_SETTINGS_ROOT", root.c_str(), 1);
    }
    ~RegistryRootOfPrograms() {
        if (old_) ::setenv("VORPIX_SETTINGS_ROOT", old_->c_str(), 1);
        else ::unsetenv("VORPIX_SETTINGS_ROOT");
    }

private:
    std::optional<std::string> old_;
};

struct Kind {
    const char* name;
    bool postgres, demo, frameless;
};

class InstallRunTest : public ::testing::TestWithParam<Kind> {};

TEST_P(InstallRunTest, InstallsAndTheWebHostServesTheHomePage) {
    const Kind k = GetParam();
    if (k.postgres && !pgConnection()) GTEST_SKIP() << "VORPIX_PG_CONN is not set";
    TempFolder t;
    std::unique_ptr<PgSchema> schema;
    if (k.postgres) schema = std::make_unique<PgSchema>();
    SetupSources sources = testSources(t.path());
    const fs::path dir = t.path() / "sites" / "www";
    Entries e{.installDir = dir.string() + "/", .demo = k.demo, .frameless = k.frameless};
    if (k.postgres) {
        e.postgres = true;
        e.connection = schema->connection();
        // The connection's own login: the server may check it.
        e.dbUser = pgLogin().user;
        e.dbPassword = pgLogin().password;
    }
    WizardDriver w(sources);
    ASSERT_TRUE(w.install(e)) << w.form.lblTheEnd->Caption();
    EXPECT_EQ(w.form.state.installDir, dir.string());

    // The folder tree.
    std::vector<fs::path> present{"vorpix/README.txt", "vorpix/jobs", "wwwroot/vorpix/README.txt", "sources/README.txt",
                                  kInstallMarker};
    std::vector<fs::path> absent{"wwwroot/global.asa"};
    if (k.demo) {
        present.insert(present.end(), {"baseTemplates/01/en/demo.html", "contentTemplates/01/en/page.html",
                                       "wwwroot/stylesheets/01/en/demo.css", "wwwroot/javascript/navigation.js"});
    } else {
        present.insert(present.end(), {"baseTemplates/01/en/site.html", "contentTemplates/01/en/page.html", "search/html/en/01",
                                       "wwwroot/images/01", "wwwroot/myDocuments/01", "wwwroot/myImages/01",
                                       "wwwroot/stylesheets/01/en/admin.css", "wwwroot/stylesheets/01/en/site.css"});
        absent.push_back("wwwroot/javascript/navigation.js");
    }
    for (const auto& p : present) EXPECT_TRUE(fs::exists(dir / p)) << p;
    for (const auto& p : absent) EXPECT_FALSE(fs::exists(dir / p)) << p;

    // The start-up file: the installation's values, readable by its owner only.
    const fs::path asa = dir / "global.asa";
    auto values = startupValues(asa);
    EXPECT_EQ(values["vorpix_install_path"], dir.string() + "/");
    EXPECT_EQ(values["vorpix_frames"], k.frameless ? "false" : "true");
    EXPECT_EQ(values["vorpix_dll"], "vorpix_3_1");
    const std::string connection = k.postgres ? schema->connection() : "sqlite:" + (dir / "vorpix.db").string();
    EXPECT_EQ(values["vorpix_odbc"], connection);
    EXPECT_EQ(values["vorpix_odbc_password"], k.postgres ? pgLogin().password : "");
    // The mailing job's settings: no SMTP server, so mails are saved in the pickup folder the
    // summary named.
    EXPECT_EQ(values["vorpix_smtp_server"], "");
    EXPECT_EQ(values["vorpix_mail_pickup"], "mail/pickup");
    EXPECT_EQ(General::mailPickupFolder(dir.string() + "/"), (dir / "mail/pickup").string());
    struct stat st {};
    ASSERT_EQ(::stat(asa.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);

    // The database: the administrator's salted hash, the vocabulary in three languages, the demo's
    // pages without "no template".
    auto db = openDatabase(connection);
    const std::string stored = scalar(db, "select password from VORPIX_LOGINS where username = 'sa'");
    EXPECT_EQ(vorpix::rights::matchAdminPassword(stored, "s3cret pass"), vorpix::rights::AdminPasswordMatch::Hashed);
    EXPECT_EQ(stored.find("s3cret"), std::string::npos);
    EXPECT_EQ(scalar(db, "select lang_vocab3 from VORPIX_INTERFACE_VOCAB where lang_label = 2597"), "kein Titel");
    EXPECT_EQ(scalar(db, "select lang_vocab4 from VORPIX_INTERFACE_VOCAB where lang_label = 2584"), "Ce contenu n'est pas disponible.");
    EXPECT_EQ(scalar(db, "select count(*) from VORPIX_PAGES_DESIGN"), k.demo ? "11" : "1");
    EXPECT_EQ(scalar(db, "select count(*) from VORPIX_PAGES_DESIGN where template = -1"), "0");
    EXPECT_EQ(scalar(db, "select value from VORPIX_SETUP where parameter = 'vorpix_email_from'"), "vorpix@localhost");
    // The rows came with their own ids: the next row of every table gets one no row has, before
    // any host has started on the database.
    vorpix::testsupport::expectFreshIdentities(*db, k.name);
    // A database server plans with the figures of every table's rows from the first request on
    // (a table never measured counts -1 rows).
    if (k.postgres) {
        EXPECT_EQ(scalar(db, "select count(*) from pg_class c inner join pg_namespace n on n.oid = c.relnamespace "
                             "where n.nspname = current_schema() and c.relkind = 'r' and c.reltuples < 0"),
                  "0");
    }
    db->Close();

    // The components beside the installation, registered by ProgID.
    const fs::path bin = t.path() / "sites" / "bin";
    platform::win32::Registry registry(sources.registryRoot);
    for (const char* component : {"vorpix_UPL", "vorpix_3_1"}) {
        const fs::path file = bin / ("lib" + std::string(component) + ".so");
        EXPECT_TRUE(fs::exists(file)) << file;
        EXPECT_EQ(registry.queryString(platform::win32::HKEY_LOCAL_MACHINE,
                                       std::string("SOFTWARE\\Vorpix\\Components\\") + component, "Path"),
                  file.string());
    }
    EXPECT_EQ(registry.queryString(platform::win32::HKEY_LOCAL_MACHINE, "SOFTWARE\\Classes\\vorpix_3_1.Setup\\InprocServer32", ""),
              (bin / "libvorpix_3_1.so").string());

    // The web host of the installation serves its home page with the installation's own server
    // library, the one beside it.
    RegistryRootOfPrograms settings(sources.registryRoot);
    webhost::testing::ServerProcess server(dir);
    ASSERT_TRUE(server.started()) << server.log();
    EXPECT_NE(server.log().find("server library " + fs::canonical(bin / "libvorpix_3_1.so").string() + " (the installation's own"),
              std::string::npos)
        << server.log();
    httplib::Client client("127.0.0.1", server.port());
    auto home = client.Get("/vrx.asp?pageId=1");
    ASSERT_TRUE(home);
    EXPECT_EQ(home->status, 200) << home->body << server.log();
    EXPECT_NE(home->body.find(k.demo ? "Welcome to the Vorpix demo" : "Your new Vorpix site is installed."), std::string::npos)
        << home->body;
    // The site is styled and every address its home page names leads somewhere.
    EXPECT_NE(home->body.find(k.demo ? "/stylesheets/01/en/demo.css\"" : "/stylesheets/01/en/site.css\""), std::string::npos)
        << home->body;
    client.set_follow_location(true);
    for (std::size_t at = home->body.find("href=\""); at != std::string::npos; at = home->body.find("href=\"", at + 6)) {
        const std::size_t from = at + 6, to = home->body.find('"', from);
        const std::string address = home->body.substr(from, to - from);
        if (address.empty() || address[0] != '/') continue;  // script calls and outside addresses
        auto answer = client.Get(address);
        ASSERT_TRUE(answer) << address;
        EXPECT_EQ(answer->status, 200) << address;
        EXPECT_EQ(answer->body.find("page_not_found"), std::string::npos) << address;
    }
    EXPECT_EQ(server.log().find("s3cret"), std::string::npos);
}

// A host serves its installation with that installation's own server library, never with the
// copy another installation registered, nor with the copy in the bin folder it shares with a
// neighbour: one installed without components takes the build's.
TEST(InstallRunComponents, AHostTakesItsOwnInstallationsLibraryNotTheLastRegistered) {
    TempFolder t;
    SetupSources sources = testSources(t.path());
    const fs::path withOwn = t.path() / "sites" / "www";
    const fs::path without = t.path() / "plain" / "www";
    const fs::path neighbour = t.path() / "sites" / "demo";  // beside withOwn, and its bin folder
    for (const auto& [dir, components] : {std::pair{withOwn, true}, {without, false}, {neighbour, false}}) {
        WizardDriver w(sources);
        ASSERT_TRUE(w.install({.installDir = dir.string(), .demo = false, .components = components}));
    }
    RegistryRootOfPrograms settings(sources.registryRoot);
    struct Case {
        fs::path install, library;
    } cases[] = {
        {withOwn, fs::canonical(t.path() / "sites" / "bin" / "libvorpix_3_1.so")},
        {without, fs::canonical(fs::path(VORPIX_BINARY_DIR) / "lib" / "libvorpix_3_1.so")},
        {neighbour, fs::canonical(fs::path(VORPIX_BINARY_DIR) / "lib" / "libvorpix_3_1.so")},
    };
    ASSERT_TRUE(fs::exists(t.path() / "sites" / "bin" / "libvorpix_3_1.so"));
    for (const auto& c : cases) {
        webhost::testing::ServerProcess server(c.install);
        ASSERT_TRUE(server.started()) << server.log();
        EXPECT_NE(server.log().find("server library " + c.library.string() + " ("), std::string::npos) << c.install << server.log();
    }
}

// The copied library goes without debugging information, however the build was made.
TEST(InstallRunComponents, TheInstalledLibraryIsStripped) {
    TempFolder t;
    SetupSources sources = testSources(t.path());
    // A component carrying a debug section, as a build with the debugger's information makes it.
    const fs::path components = t.path() / "components";
    fs::create_directories(components);
    fs::copy_file(sources.componentsFolder / "libvorpix_UPL.so", components / "libvorpix_UPL.so");
    std::ofstream(t.path() / "debug.bin") << std::string(4096, 'd');
    ASSERT_EQ(platform::win32::runAndWait({"objcopy", "--add-section", ".debug_vorpix=" + (t.path() / "debug.bin").string(),
                                           (components / "libvorpix_UPL.so").string()},
                                          std::chrono::seconds(60))
                  .exitCode,
              0);
    auto bytes = [](const fs::path& f) {
        std::stringstream in;
        in << std::ifstream(f, std::ios::binary).rdbuf();
        return in.str();
    };
    ASSERT_NE(bytes(components / "libvorpix_UPL.so").find(".debug_vorpix"), std::string::npos);
    sources.componentsFolder = components;
    const fs::path dir = t.path() / "sites" / "www";
    WizardDriver w(sources);
    ASSERT_TRUE(w.install({.installDir = dir.string(), .demo = false}));
    const std::string installed = bytes(t.path() / "sites" / "bin" / "libvorpix_UPL.so");
    EXPECT_EQ(installed.find(".debug_vorpix"), std::string::npos);
    EXPECT_LT(installed.size(), bytes(components / "libvorpix_UPL.so").size());
}

INSTANTIATE_TEST_SUITE_P(EnginesAndSites, InstallRunTest,
                         ::testing::Values(Kind{"SQLiteDemoFrameless", false, true, true}, Kind{"SQLiteNewFrames", false, false, false},
                                           Kind{"SQLiteNewFrameless", false, false, true},
                                           Kind{"PostgreSQLDemoFrames", true, true, false},
                                           Kind{"PostgreSQLNewFrameless", true, false, true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(InstallRunFaults, ARefusedStatementLeavesNoDatabaseAndASecondRunSucceeds) {
    TempFolder t;
    SetupSources sources = testSources(t.path());
    const fs::path data = sources.setupFolder / "vorpix_setupDBdata.sql";
    std::stringstream good;
    good << std::ifstream(data).rdbuf();
    std::ofstream(data, std::ios::app) << "insert into VORPIX_NO_SUCH_TABLE (x) values (1)\n";
    const fs::path dir = t.path() / "www";
    WizardDriver w(sources);
    EXPECT_FALSE(w.install({.installDir = dir.string(), .components = false}));
    EXPECT_NE(w.form.lblTheEnd->Caption().find("(error: could not initialize the Vorpix database tables - \r\n"), std::string::npos)
        << w.form.lblTheEnd->Caption();
    for (const char* f : {"vorpix.db", "vorpix-audit.db", "vorpix.db-wal", "global.asa"}) EXPECT_FALSE(fs::exists(dir / f)) << f;

    std::ofstream(data, std::ios::trunc) << good.str();
    w.form.cmdBack->UserClick();
    EXPECT_TRUE(w.start()) << w.form.lblTheEnd->Caption();
    EXPECT_TRUE(fs::exists(dir / "global.asa"));
}

// A run that fails at any step, or is left during its run, leaves what was there before and
// nothing else: the folders beside the installation, the registry and the database server.
TEST(InstallRunFaults, AFailedRunLeavesNothingOfItselfBehind) {
    struct Case {
        const char* name;
        const char* before;  // what stands at the installation folder: "", "earlier" or "foreign"
        const char* broken;  // what the run meets: "variant", "template", "bin" or "left"
        bool postgres = false;
        const char* message = "";
    } cases[] = {
        {"new folder, start-up file step", "", "template", false, "(error: could not update the global.asa file"},
        {"earlier installation, copy step", "earlier", "variant", false, "(error: could not find the Vorpix setup folders"},
        {"folder of another program, components step", "foreign", "bin", false, "(error: could not install the Vorpix component"},
        {"new folder left during the run", "", "left"},
        {"database server, components step", "", "bin", true, "(error: could not install the Vorpix component"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.postgres && !pgConnection()) continue;
        TempFolder t;
        std::unique_ptr<PgSchema> schema;
        if (c.postgres) schema = std::make_unique<PgSchema>();
        SetupSources sources = testSources(t.path());
        const fs::path sites = t.path() / "sites", dir = sites / "www";
        fs::create_directories(sites / "bin");
        std::ofstream(sites / "bin" / "libvorpix_UPL.so") << "the component of an earlier installation";
        platform::win32::Registry(sources.registryRoot)
            .setString(platform::win32::HKEY_LOCAL_MACHINE, "SOFTWARE\\Vorpix\\Components\\vorpix_UPL", "Path", "old");
        Entries e{.installDir = dir.string(), .demo = false};
        if (c.postgres) {
            e.postgres = true;
            e.connection = schema->connection();
            e.dbUser = pgLogin().user;
            e.dbPassword = pgLogin().password;
        }
        if (std::string(c.before) == "earlier") {
            WizardDriver first(testSources(t.path() / "first"));
            ASSERT_TRUE(first.install({.installDir = dir.string(), .components = false}));
        } else if (std::string(c.before) == "foreign") {
            fs::create_directories(dir / "wwwroot");
            std::ofstream(dir / "notes.txt") << "mine";
            std::ofstream(dir / "wwwroot" / "mine.css") << "my own style sheet";
        }
        const std::string broken = c.broken;
        if (broken == "variant") fs::remove_all(sources.setupFolder / "frames");
        if (broken == "template") fs::remove(sources.setupFolder / "noFrames" / "wwwroot" / "global.asa");
        if (broken == "bin") {
            fs::remove_all(sites / "bin");
            std::ofstream(sites / "bin") << "a file where the components' folder should be";
        }
        if (std::string(c.before) == "earlier") e.frameless = false;
        const auto before = treeOf(t.path() / "sites");
        const auto registryBefore = treeOf(sources.registryRoot);

        WizardDriver w(sources);
        w.prompt->answer(platform::ui::button::Yes);
        if (broken == "left") {
            w.goTo(5, e);
            ASSERT_EQ(w.form.currentPage, 5);
            w.form.cmdStart->UserClick();
            for (int tick = 0; tick < 4; ++tick) w.loop.Advance(std::chrono::milliseconds(1000));
            EXPECT_TRUE(fs::exists(dir / "vorpix.db"));  // the run is under way
            w.prompt->answer(platform::ui::button::Yes);
            EXPECT_TRUE(w.form.UserClose());
        } else {
            EXPECT_FALSE(w.install(e));
            EXPECT_NE(w.form.lblTheEnd->Caption().find(c.message), std::string::npos) << w.form.lblTheEnd->Caption();
            EXPECT_EQ(w.form.lblTheEnd->Caption().find("not taken back"), std::string::npos) << w.form.lblTheEnd->Caption();
        }
        EXPECT_EQ(differences(treeOf(t.path() / "sites"), before), std::vector<std::string>{});
        EXPECT_EQ(differences(treeOf(sources.registryRoot), registryBefore), std::vector<std::string>{});
        if (c.postgres) {
            auto db = openDatabase(schema->connection());
            EXPECT_EQ(scalar(db, "select count(*) from information_schema.tables where table_schema = current_schema()"), "0");
            db->Close();
        }
    }
}

// Values the start-up file holds read back as written, also one that looks like a placeholder.
TEST(InstallRunFaults, TheStartupFileReadsBackAsWritten) {
    TempFolder t;
    const fs::path dir = t.path() / "it's [db_pw] & <x>";
    WizardDriver w(testSources(t.path()));
    ASSERT_TRUE(w.install({.installDir = dir.string(), .components = false})) << w.form.lblTheEnd->Caption();
    auto values = startupValues(dir / "global.asa");
    EXPECT_EQ(values["vorpix_install_path"], dir.string() + "/");
    EXPECT_EQ(values["vorpix_odbc"], "sqlite:" + (dir / "vorpix.db").string());
    EXPECT_EQ(values["vorpix_odbc_password"], "");
}

TEST(InstallRunFaults, AFolderThatCannotBeMadeFailsTheFolderStep) {
    TempFolder t;
    fs::create_directories(t.path() / "locked");
    struct Case {
        const char* name;
        fs::path installDir;
        bool needsNonRoot;  // root writes into read-only folders
        std::string why;    // what the failure notice says of the cause
    } cases[] = {
        {"read-only parent", t.path() / "locked" / "www", true,
         "www: Permission denied: you may not make folders in " + (t.path() / "locked").string()},
        {"a file where a folder must be", t.path() / "afile" / "www", false, (t.path() / "afile").string() + ": "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.needsNonRoot && ::geteuid() == 0) continue;
        WizardDriver w(testSources(t.path() / c.name));
        // The folder can be made when Next is pressed; the file system changes before the run.
        fs::remove(t.path() / "afile");  // left by the case before
        w.goTo(5, {.installDir = c.installDir.string(), .components = false});
        ASSERT_EQ(w.form.currentPage, 5);
        std::ofstream(t.path() / "afile") << "x";
        fs::permissions(t.path() / "locked", fs::perms::owner_read | fs::perms::owner_exec);
        EXPECT_FALSE(w.start());
        EXPECT_NE(w.form.lblTheEnd->Caption().find("(error: could not create the Vorpix install directory - \r\n"), std::string::npos)
            << w.form.lblTheEnd->Caption();
        EXPECT_NE(w.form.lblTheEnd->Caption().find(c.why), std::string::npos) << w.form.lblTheEnd->Caption();
        EXPECT_FALSE(fs::exists(c.installDir));
    }
}

TEST(InstallRunFaults, AFolderOfAnotherProgramIsNeverEmptied) {
    TempFolder t;
    const fs::path dir = t.path() / "www";
    fs::create_directories(dir);
    std::ofstream(dir / "notes.txt") << "mine";
    WizardDriver w(testSources(t.path()));
    w.prompt->answer(platform::ui::button::Yes);
    ASSERT_TRUE(w.install({.installDir = dir.string(), .components = false})) << w.form.lblTheEnd->Caption();
    EXPECT_TRUE(fs::exists(dir / "notes.txt"));
    EXPECT_FALSE(fs::exists(dir / kInstallMarker));
    // A second installation there would write over the first one's start-up file (and database):
    // the window names it and goes no further.
    const auto before = treeOf(dir);
    WizardDriver again(testSources(t.path() / "again"));
    again.prompt->answer(platform::ui::button::Yes);
    EXPECT_FALSE(again.install({.installDir = dir.string(), .components = false}));
    EXPECT_EQ(again.form.currentPage, 3);
    ASSERT_FALSE(again.prompt->shown().empty());
    const std::string said = again.prompt->shown().back().prompt;
    EXPECT_NE(said.find("global.asa"), std::string::npos) << said;
    EXPECT_EQ(differences(treeOf(dir), before), std::vector<std::string>{});
}

// A folder of the user's holding a file the installation would write over: the window names it
// before anything is written and goes no further (the database file once the database is chosen);
// a run without the window (or one started after the file came) refuses at its first step with the
// same names; in both the folder stays as it was.
TEST(InstallRunFaults, AFileOfTheUsersThatTheInstallationWouldReplaceIsNamedAndKept) {
    struct Case {
        const char* name;
        bool demo;
        std::vector<std::pair<fs::path, const char*>> files;  // the user's, as they stand
        std::vector<std::string> named;                       // what the installation would replace
        int page = 3;                                         // the page whose Next refuses
    } cases[] = {
        {"the start-up file", true, {{"global.asa", "<script>mine</script>"}, {"notes.txt", "mine"}}, {"global.asa"}},
        {"a page of the variant", false, {{"wwwroot/admin.css", "mine"}, {"wwwroot/mine.css", "mine"}}, {"wwwroot/admin.css"}},
        {"a file where the installation makes a folder", true, {{"vorpix", "a file of mine"}}, {"vorpix"}},
        {"the database file", false, {{"vorpix.db", "my data"}, {"notes.txt", "mine"}}, {"vorpix.db"}, 4},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempFolder t;
        const SetupSources sources = testSources(t.path() / "setup");
        const fs::path dir = t.path() / "www";
        for (const auto& [file, text] : c.files) {
            fs::create_directories((dir / file).parent_path());
            std::ofstream(dir / file) << text;
        }
        const auto before = treeOf(t.path() / "www");

        WizardDriver w(sources);
        w.prompt->answer(platform::ui::button::Yes);
        EXPECT_FALSE(w.install({.installDir = dir.string(), .demo = c.demo, .components = false}));
        EXPECT_EQ(w.form.currentPage, c.page);
        ASSERT_FALSE(w.prompt->shown().empty());
        const std::string said = w.prompt->shown().back().prompt;
        EXPECT_NE(said.find("holds files of yours that the installation would replace"), std::string::npos) << said;
        for (const auto& name : c.named) EXPECT_NE(said.find(name), std::string::npos) << said;
        EXPECT_EQ(said.find("notes.txt"), std::string::npos) << said;
        EXPECT_EQ(said.find("mine.css"), std::string::npos) << said;

        WizardRunState state;
        state.installDir = dir.string();
        state.adminUser = "sa";
        state.adminPassword = "s3cret pass";
        InstallRun run(state, {.demoSite = c.demo, .frameless = true, .installComponents = false}, sources);
        EXPECT_EQ(run.filesInTheWay(), c.named);
        EXPECT_FALSE(run.runAll());
        EXPECT_EQ(state.failMessage, "could not create the Vorpix install directory");
        for (const auto& name : c.named) EXPECT_NE(state.failDetail.find(name), std::string::npos) << state.failDetail;
        EXPECT_EQ(differences(treeOf(t.path() / "www"), before), std::vector<std::string>{});
    }
}

// Behind the window's check: what stood in the user's folder before the run is never moved aside.
TEST(InstallRunFaults, TheJournalOfARunInAUsersFolderKeepsWhatStoodThere) {
    TempFolder t;
    const fs::path dir = t.path() / "www";
    fs::create_directories(dir);
    std::ofstream(dir / "mine.html") << "mine";
    RunJournal journal;
    journal.begin(dir);
    journal.keepWhatStands();
    std::string error;
    EXPECT_TRUE(journal.makeWay(dir / "new.html", error)) << error;
    std::ofstream(dir / "new.html") << "the run's";
    EXPECT_TRUE(journal.makeWay(dir / "new.html", error)) << error;  // the run's own is replaced
    EXPECT_FALSE(journal.makeWay(dir / "mine.html", error));
    EXPECT_NE(error.find("mine.html was there before the installation and is not replaced"), std::string::npos) << error;
    EXPECT_EQ(journal.undo(), "");
    EXPECT_TRUE(fs::exists(dir / "mine.html"));
    EXPECT_FALSE(fs::exists(dir / "new.html"));
}

// A disk that has no room, or not room enough, for the installation: the run fails saying that
// the disk is full and leaves the disk as it was.
TEST(InstallRunFaults, ARunOnAFullDiskSaysSoAndLeavesNothing) {
    for (bool roomForAPart : {false, true}) {
        SCOPED_TRACE(roomForAPart ? "room for a part" : "no room");
        platform::win32::testing::SmallDisk disk(4);
        if (!disk.mounted()) GTEST_SKIP() << disk.why();
        TempFolder t;
        ASSERT_TRUE(disk.fill(roomForAPart ? 256 * 1024 : 0));
        const auto before = treeOf(disk.path());
        WizardDriver w(testSources(t.path()));
        EXPECT_FALSE(w.install({.installDir = (disk.path() / "www").string(), .components = false}));
        const std::string said = w.form.lblTheEnd->Caption();
        EXPECT_TRUE(said.find("No space left on device") != std::string::npos || said.find("disk is full") != std::string::npos)
            << said;
        EXPECT_EQ(w.form.lblTheEnd->Caption().find("not taken back"), std::string::npos) << w.form.lblTheEnd->Caption();
        EXPECT_EQ(differences(treeOf(disk.path()), before), std::vector<std::string>{});
    }
}

TEST(InstallRunFaults, AnEarlierInstallationIsReplacedWhole) {
    TempFolder t;
    const fs::path dir = t.path() / "www";
    WizardDriver first(testSources(t.path()));
    ASSERT_TRUE(first.install({.installDir = dir.string(), .components = false}));
    std::ofstream(dir / "wwwroot" / "stale.html") << "old";
    WizardDriver second(testSources(t.path() / "second"));
    second.prompt->answer(platform::ui::button::Yes);
    ASSERT_TRUE(second.install({.installDir = dir.string(), .demo = false, .components = false}))
        << second.form.lblTheEnd->Caption();
    ASSERT_EQ(second.prompt->shown().size(), 1u);
    EXPECT_NE(second.prompt->shown()[0].prompt.find("earlier Vorpix installation"), std::string::npos);
    EXPECT_FALSE(fs::exists(dir / "wwwroot" / "stale.html"));
}

}  // namespace
}  // namespace tools::setup::testing
