// RunKilled_test.cpp - the wizard's run without a window, killed (SIGKILL) at points of every step
// while it replaces an earlier installation, on each engine. Afterwards no host serves the half-made
// folder, and one that is asked says where the earlier installation lies; the wizard's next start
// takes the stopped run back and says so on its first page: the earlier installation's files, the
// registry's values and the database's rows are exactly as they were, and nothing of the run is
// left beside them; the next run into the folder takes a stopped run back first and completes.
//
// The run is a process of its own: this test program started again to run the disabled case
// KilledRunChild.DISABLED_Run alone, told by a file what to install and where to stop.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>
#include <thread>

#include "platform/ado/Recordset.h"
#include "platform/vb/Conversions.h"
#include "tools/setup/General.h"
#include "tools/setup/tests/WizardDriver.h"
#include "webhost/tests/ServerProcess.h"

namespace tools::setup::testing {
namespace {

namespace ado = platform::ado;

constexpr const char* kSpec = "VORPIX_KILLED_RUN_SPEC";

void copyTree(const fs::path& from, const fs::path& to) {
    fs::remove_all(to);
    fs::copy(from, to, fs::copy_options::recursive | fs::copy_options::copy_symlinks);
}

// Every row of every table of the database, sorted, as text.
std::string rows(const std::string& connection) {
    auto c = std::make_shared<ado::Connection>();
    c->Open(connection);
    std::string all;
    ado::Recordset tables;
    tables.Open("select table_name from information_schema.tables where table_schema = current_schema() order by table_name",
                platform::com::Variant(c));
    std::vector<std::string> names;
    for (; !tables.Eof(); tables.MoveNext()) names.push_back(platform::vb::TextOf(tables.Fields(std::size_t{0}).Value()));
    tables.Close();
    for (const auto& name : names) {
        ado::Recordset rs;
        rs.Open("select * from " + name, platform::com::Variant(c));
        std::vector<std::string> lines;
        for (; !rs.Eof(); rs.MoveNext()) {
            std::string line;
            for (std::size_t i = 0; i < rs.FieldCount(); ++i) line += platform::vb::TextOf(rs.Fields(i).Value()) + "|";
            lines.push_back(line);
        }
        rs.Close();
        std::sort(lines.begin(), lines.end());
        all += name + ":\n";
        for (const auto& l : lines) all += l + "\n";
    }
    c->Close();
    return all;
}

// What the child is told, one key=value a line.
std::map<std::string, std::string> specOf(const fs::path& file) {
    std::map<std::string, std::string> settings;
    std::ifstream in(file);
    for (std::string line; std::getline(in, line);) {
        const auto eq = line.find('=');
        if (eq != std::string::npos) settings[line.substr(0, eq)] = line.substr(eq + 1);
    }
    return settings;
}

// Where the child stops: before the n-th change its journal makes way for, or after a step.
struct Stop {
    int change = 0;  // 0: none
    int afterStep = -1;
    std::string name;
};

struct Child {
    pid_t pid = -1;
    bool stopped = false;  // it reached its stop (else it ended by itself)
    int exitCode = -1;
};

// Starts the run in a process of its own and waits until it reaches its stop (where it waits to
// be killed) or ends.
Child startChild(const fs::path& work, std::map<std::string, std::string> settings, const Stop& stop) {
    int pipeFds[2];
    EXPECT_EQ(::pipe(pipeFds), 0);
    settings["stopChange"] = std::to_string(stop.change);
    settings["stopAfterStep"] = std::to_string(stop.afterStep);
    settings["signal"] = std::to_string(pipeFds[1]);
    const fs::path file = work / "settings";
    {
        std::ofstream out(file, std::ios::trunc);
        for (const auto& [k, v] : settings) out << k << "=" << v << "\n";
    }
    Child child;
    child.pid = ::fork();
    if (child.pid == 0) {
        ::close(pipeFds[0]);
        ::setenv(kSpec, file.c_str(), 1);
        const int null = ::open("/dev/null", O_WRONLY);
        ::dup2(null, 1);
        ::execl("/proc/self/exe", "/proc/self/exe", "--gtest_filter=KilledRunChild.DISABLED_Run", "--gtest_also_run_disabled_tests",
                static_cast<char*>(nullptr));
        ::_exit(127);
    }
    ::close(pipeFds[1]);
    char byte = 0;
    child.stopped = ::read(pipeFds[0], &byte, 1) == 1;  // the stop reached, or the end (EOF)
    ::close(pipeFds[0]);
    return child;
}

// Starts the run, kills it at its stop, and waits for its end.
Child runChild(const fs::path& work, std::map<std::string, std::string> settings, const Stop& stop) {
    Child child = startChild(work, std::move(settings), stop);
    if (child.stopped) ::kill(child.pid, SIGKILL);
    int status = 0;
    ::waitpid(child.pid, &status, 0);
    if (WIFEXITED(status)) child.exitCode = WEXITSTATUS(status);
    return child;
}

SetupSources sourcesOf(const std::map<std::string, std::string>& settings) {
    SetupSources s = defaultSources();
    s.setupFolder = settings.at("setup");
    s.registryRoot = settings.at("registry");
    return s;
}

Entries entriesOf(const std::map<std::string, std::string>& settings) {
    Entries e{.installDir = settings.at("dir"), .adminPassword = "n3w pass", .demo = true, .frameless = true, .components = true};
    if (settings.at("engine") == "postgres") {
        e.postgres = true;
        e.connection = settings.at("connection");
        e.dbUser = settings.at("user");
        e.dbPassword = settings.at("password");
    }
    return e;
}

// What a child run is given: the installation folder, the sources, where it counts its steps, and
// the engine with its login (the connection is set by the test once it has a database).
std::map<std::string, std::string> runSettings(const fs::path& dir, const SetupSources& sources, const fs::path& work,
                                               bool postgres) {
    return {{"dir", dir.string()},
            {"setup", sources.setupFolder.string()},
            {"registry", sources.registryRoot.string()},
            {"counts", (work / "counts").string()},
            {"engine", postgres ? "postgres" : "sqlite"},
            {"connection", ""},
            {"user", postgres ? pgLogin().user : ""},
            {"password", postgres ? pgLogin().password : ""}};
}

class RunKilled : public ::testing::TestWithParam<bool> {};

}  // namespace

// The child: the wizard's run as the window runs it, step by step, stopping where it is told (it
// says so on its pipe, and waits to be killed); run to its end it writes how many changes each step
// made way for.
TEST(KilledRunChild, DISABLED_Run) {
    const char* file = std::getenv(kSpec);
    ASSERT_NE(file, nullptr) << "runs only as the child of RunKilled's cases";
    const auto settings = specOf(file);
    const Entries e = entriesOf(settings);
    WizardRunState state;
    state.installDir = e.installDir;
    state.adminUser = "sa";
    state.adminPassword = e.adminPassword;
    state.engine = e.postgres ? ado::Engine::PostgreSQL : ado::Engine::SQLite;
    state.dbConnection = e.connection;
    state.dbLogin = e.dbUser;
    state.dbPassword = e.dbPassword;
    const int signal = std::stoi(settings.at("signal"));
    const int stopChange = std::stoi(settings.at("stopChange")), stopAfterStep = std::stoi(settings.at("stopAfterStep"));
    auto stopHere = [&] {
        char byte = 1;
        if (::write(signal, &byte, 1) != 1) ::_exit(3);
        for (;;) ::pause();
    };
    int changes = 0;
    std::ofstream counts(settings.at("counts"), std::ios::trunc);
    state.journal.beforeChange = [&] {
        if (++changes == stopChange) stopHere();
    };
    for (int step = 0; step <= 5; ++step) {
        InstallRun(state, {.demoSite = true, .frameless = true, .installComponents = true}, sourcesOf(settings)).runStep(step);
        counts << changes << "\n" << std::flush;
        ASSERT_FALSE(state.setupFailed) << state.failMessage << " - " << state.failDetail;
        if (step == stopAfterStep) stopHere();
    }
}

TEST_P(RunKilled, TheNextStartPutsTheEarlierInstallationBackWhereverTheRunWasKilled) {
    const bool postgres = GetParam();
    if (postgres && !pgConnection()) GTEST_SKIP() << "VORPIX_PG_CONN is not set";
    TempFolder t;
    const SetupSources sources = testSources(t.path() / "setup");
    const fs::path sites = t.path() / "sites", dir = sites / "www";

    // The earlier installation: a new site with its components, registered.
    std::unique_ptr<PgSchema> earlierDb;
    Entries earlier{.installDir = dir.string(), .adminPassword = "0ld pass", .demo = false};
    if (postgres) {
        earlierDb = std::make_unique<PgSchema>();
        earlier.postgres = true;
        earlier.connection = earlierDb->connection();
        earlier.dbUser = pgLogin().user;
        earlier.dbPassword = pgLogin().password;
    }
    {
        WizardDriver first(sources);
        ASSERT_TRUE(first.install(earlier)) << first.form.lblTheEnd->Caption();
    }
    copyTree(sites, t.path() / "sites-before");
    copyTree(sources.registryRoot, t.path() / "registry-before");
    const auto sitesBefore = treeOf(sites), registryBefore = treeOf(sources.registryRoot);
    const std::string rowsBefore = postgres ? rows(earlierDb->connection()) : "";
    auto restore = [&] {
        copyTree(t.path() / "sites-before", sites);
        copyTree(t.path() / "registry-before", sources.registryRoot);
    };

    std::map<std::string, std::string> settings = runSettings(dir, sources, t.path(), postgres);
    // The replacing run's own database (on a server the earlier one's tables stay in theirs).
    std::unique_ptr<PgSchema> runDb;
    auto freshDatabase = [&] {
        if (!postgres) return;
        runDb = std::make_unique<PgSchema>();
        settings["connection"] = runDb->connection();
    };

    // A whole run tells how many changes each step makes way for.
    freshDatabase();
    const Child whole = runChild(t.path(), settings, {});
    ASSERT_FALSE(whole.stopped);
    ASSERT_EQ(whole.exitCode, 0);
    std::vector<int> ends;
    {
        std::ifstream in(t.path() / "counts");
        for (int n; in >> n;) ends.push_back(n);
    }
    ASSERT_EQ(ends.size(), 6u);
    restore();

    // Kill points: the first and a middle change of every step that makes way for any, and the
    // end of every step.
    std::vector<Stop> stops;
    for (int step = 1; step <= 5; ++step) {
        const int from = ends[step - 1] + 1, to = ends[step];
        if (to >= from) {
            stops.push_back({from, -1, "the first change of step " + std::to_string(step)});
            if (to > from) stops.push_back({(from + to + 1) / 2, -1, "a middle change of step " + std::to_string(step)});
        }
        stops.push_back({0, step, "the end of step " + std::to_string(step)});
    }
    for (std::size_t i = 0; i < stops.size(); ++i) {
        const Stop& stop = stops[i];
        SCOPED_TRACE("killed at " + stop.name);
        freshDatabase();
        const Child child = runChild(t.path(), settings, stop);
        ASSERT_TRUE(child.stopped) << "exit " << child.exitCode;
        const bool completed = stop.afterStep == 5;

        // The half-made folder is not served; a host asked says where the earlier one lies.
        if (stop.name == "a middle change of step 3") {
            auto [code, log] = webhost::testing::ServerProcess::run({"--install", dir.string(), "--listen", "127.0.0.1:0"});
            EXPECT_EQ(code, 3) << log;
            EXPECT_NE(log.find("is not fit to be served: an installation run of the Vorpix Setup wizard into it has not come to its "
                               "end: start the wizard again, which puts back what stood here before the run (meanwhile it lies in " +
                               sites.string() + "/.www.setup-undo-"),
                      std::string::npos)
                << log;
            // A start while another program holds the folder takes nothing back: it says where the
            // earlier installation lies and what to do.
            const auto held = vorpix::writeInstallation(dir);
            WizardDriver early(sources);
            const std::string text = early.form.lblStoppedRuns->Caption();
            const std::string head = "An earlier run of the wizard into " + dir.string() +
                                     " stopped before its end, and not all it did could be taken back (" + dir.string() +
                                     " is being written by another program: wait until it has ended). Mend that and start the "
                                     "wizard again: it takes the run back then. Meanwhile what stood in " + dir.string() +
                                     " before lies in " + sites.string() + "/.www.setup-undo-";
            EXPECT_EQ(text.substr(0, head.size()), head) << text;
            // Named whole: the kept folder itself, the earlier installation in it.
            const std::size_t at = text.find(sites.string() + "/.www.setup-undo-");
            ASSERT_NE(at, std::string::npos) << text;
            const fs::path lies = text.substr(at, text.size() - 1 - at);
            EXPECT_EQ(text.back(), '.');
            EXPECT_TRUE(fs::exists(lies / "global.asa")) << lies;
            EXPECT_EQ(fileText(lies / "global.asa"), fileText(t.path() / "sites-before" / "www" / "global.asa"));
            EXPECT_FALSE(fs::exists(dir / "global.asa")) << "nothing was taken back meanwhile";
        }

        // The wizard's next start takes the run back and says so on its first page.
        WizardDriver next(sources);
        const std::string said = next.form.lblStoppedRuns->Caption();
        if (completed) {
            EXPECT_FALSE(next.form.lblStoppedRuns->Visible()) << said;
            EXPECT_TRUE(fs::exists(dir / "baseTemplates" / "01" / "en" / "demo.html")) << "the run's own site";
            EXPECT_FALSE(fs::exists(dir / std::string(vorpix::kUnfinishedNote)));
        } else {
            EXPECT_TRUE(next.form.lblStoppedRuns->Visible());
            EXPECT_EQ(said, "An earlier run of the wizard into " + dir.string() +
                                " stopped before its end. What it had changed is taken back: what stood there before is in "
                                "place again.");
            EXPECT_EQ(differences(treeOf(sites), sitesBefore), std::vector<std::string>{});
            EXPECT_EQ(differences(treeOf(sources.registryRoot), registryBefore), std::vector<std::string>{});
        }
        if (postgres) {
            EXPECT_EQ(rows(earlierDb->connection()), rowsBefore);
            if (!completed) {
                EXPECT_EQ(rows(runDb->connection()), "") << "the run's tables are dropped";
            }
        }
        // Taken back once: a second start finds nothing to say.
        WizardDriver again(sources);
        EXPECT_FALSE(again.form.lblStoppedRuns->Visible()) << again.form.lblStoppedRuns->Caption();
        restore();
    }

    // Without the window: the next run into the folder takes the stopped run back first, then
    // replaces the earlier installation as asked, and nothing of either run is left beside it.
    freshDatabase();
    const Child killed = runChild(t.path(), settings, {(ends[2] + ends[3] + 1) / 2, -1, "step 3"});
    ASSERT_TRUE(killed.stopped);
    WizardRunState state;
    const Entries e = entriesOf(settings);
    state.installDir = e.installDir;
    state.adminUser = "sa";
    state.adminPassword = "an0ther pass";
    state.engine = e.postgres ? ado::Engine::PostgreSQL : ado::Engine::SQLite;
    state.dbConnection = e.connection;
    state.dbLogin = e.dbUser;
    state.dbPassword = e.dbPassword;
    InstallRun run(state, {.demoSite = true, .frameless = true, .installComponents = true}, sources);
    ASSERT_TRUE(run.runAll()) << state.failMessage << " - " << state.failDetail;
    std::vector<std::string> beside;
    for (const auto& entry : fs::directory_iterator(sites)) beside.push_back(entry.path().filename().string());
    std::sort(beside.begin(), beside.end());
    EXPECT_EQ(beside, (std::vector<std::string>{"bin", "www"}));
    EXPECT_FALSE(fs::exists(runsFolder(sources)));
    EXPECT_FALSE(fs::exists(dir / std::string(vorpix::kUnfinishedNote)));
    EXPECT_TRUE(fs::exists(dir / "baseTemplates" / "01" / "en" / "demo.html"));
}

// Whether this process has `file` open now (a wait for its lock holds it open).
bool holdsOpen(const fs::path& file) {
    std::error_code ec;
    for (const auto& fd : fs::directory_iterator("/proc/self/fd", ec)) {
        std::error_code link;
        if (fs::read_symlink(fd.path(), link) == file) return true;
    }
    return false;
}

// A run into the folder started while the program of a run killed there has not ended yet (its
// journal and the folder still held, its tables made): the new run waits for that program to end,
// takes its run back, tables and all, and completes, instead of meeting the killed run's tables.
TEST_P(RunKilled, ARunStartedBeforeAKilledRunHasEndedWaitsForItTakesItBackAndCompletes) {
    const bool postgres = GetParam();
    if (postgres && !pgConnection()) GTEST_SKIP() << "VORPIX_PG_CONN is not set";
    TempFolder t;
    const SetupSources sources = testSources(t.path() / "setup");
    const fs::path dir = t.path() / "sites" / "www";
    fs::create_directories(dir.parent_path());
    std::unique_ptr<PgSchema> db;
    std::map<std::string, std::string> settings = runSettings(dir, sources, t.path(), postgres);
    if (postgres) {
        db = std::make_unique<PgSchema>();
        settings["connection"] = db->connection();
    }
    // Stopped after its tables are made, holding what it holds, as a program killed a moment ago
    // may still hold it while it ends.
    const Child started = startChild(t.path(), settings, Stop{.change = 0, .afterStep = 2});
    ASSERT_TRUE(started.stopped) << "the run never reached its stop";
    const pid_t child = started.pid;
    fs::path journal;
    for (const auto& e : fs::directory_iterator(runsFolder(sources)))
        if (e.path().filename().string().rfind("run-" + std::to_string(child) + "-", 0) == 0 && e.path().extension() == ".journal")
            journal = e.path();
    ASSERT_FALSE(journal.empty()) << "the stopped run left no journal";

    const Entries e = entriesOf(settings);
    WizardRunState state;
    state.installDir = e.installDir;
    state.adminUser = "sa";
    state.adminPassword = "an0ther pass";
    state.engine = e.postgres ? ado::Engine::PostgreSQL : ado::Engine::SQLite;
    state.dbConnection = e.connection;
    state.dbLogin = e.dbUser;
    state.dbPassword = e.dbPassword;
    std::atomic<bool> ended{false};
    bool completed = false;
    std::thread rerun([&] {
        InstallRun run(state, {.demoSite = true, .frameless = true, .installComponents = true}, sources);
        completed = run.runAll();
        ended = true;
    });
    // Until the new run waits for the stopped run's journal (or has ended without waiting).
    while (!ended && !holdsOpen(journal)) std::this_thread::yield();
    ::kill(child, SIGKILL);
    int status = 0;
    ::waitpid(child, &status, 0);
    rerun.join();
    ASSERT_TRUE(completed) << state.failMessage << " - " << state.failDetail;
    EXPECT_FALSE(fs::exists(runsFolder(sources)));
    EXPECT_FALSE(fs::exists(dir / std::string(vorpix::kUnfinishedNote)));
    EXPECT_TRUE(fs::exists(dir / "baseTemplates" / "01" / "en" / "demo.html"));
    if (postgres) {
        EXPECT_NE(rows(db->connection()), "");
    }
}

INSTANTIATE_TEST_SUITE_P(Engines, RunKilled, ::testing::Values(false, true),
                         [](const auto& info) { return std::string(info.param ? "PostgreSQL" : "SQLite"); });

}  // namespace tools::setup::testing
