// RoadPlans_test.cpp - the public road over a site of 100,000 pages on both engines: the host,
// running in the test process over the demo grown by a generated tree, serves one request of each
// kind while an observer takes every statement the engine gets; each is then read back with its
// plan, and none may read a page, group or body table whole.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "ServerProcess.h"
#include "Visitor.h"
#include "cms/core/Registration.h"
#include "cms/testsupport/TestDatabase.h"
#include "platform/ado/Connection.h"
#include "platform/ado/Recordset.h"
#include "platform/ado/StatementObserver.h"
#include "platform/com/NoCase.h"
#include "platform/vb/Conversions.h"
#include "webhost/RequestLog.h"
#include "webhost/Startup.h"
#include "webhost/WebHost.h"
#include "webhost/demo/DemoInstallation.h"
#include "webhost/demo/GeneratedPages.h"
#include "webhost/handlers/SiteHandlers.h"

using namespace webhost::testing;
namespace fs = std::filesystem;
namespace ado = platform::ado;
namespace page = webhost::demo::page;
using ado::Engine;

namespace {

constexpr int kSitePages = 100000;

// The host of an installation, serving in this process (so that the statement observer sees its
// connections) on a free port until destroyed.
class InProcessHost {
public:
    explicit InProcessHost(const fs::path& install) : log_(std::tmpfile(), &std::fclose), requestLog_(log_.get()) {
        webhost::HostOptions options;
        options.install = install;
        options.listenPort = 0;
        options.threads = 2;
        options.threadsGiven = true;
        app_ = std::make_unique<webhost::WebApplication>(options, requestLog_);
        app_->registerLibrary = [] { vorpix::registerClasses(); };  // the library linked in
        failure_ = webhost::startWebApplication(*app_);
        if (!failure_.empty()) return;
        webhost::registerSiteHandlers(app_->handlers);
        host_ = std::make_unique<webhost::WebHost>(*app_);
        port_ = host_->bind();
        serving_ = std::thread([this] { host_->serve(); });
    }
    ~InProcessHost() {
        if (host_) host_->stop();
        if (serving_.joinable()) serving_.join();
        host_.reset();
        app_.reset();
        fs::current_path(fs::temp_directory_path());  // the start-up made the installation the working folder
    }
    const std::string& failure() const { return failure_; }
    int port() const { return port_; }

private:
    std::unique_ptr<std::FILE, int (*)(std::FILE*)> log_;  // outlives the log, which writes what waits at its end
    webhost::RequestLog requestLog_;
    std::unique_ptr<webhost::WebApplication> app_;
    std::unique_ptr<webhost::WebHost> host_;
    std::thread serving_;
    std::string failure_;
    int port_ = -1;
};

using TableSet = std::set<std::string, platform::com::NoCaseLess>;

std::vector<std::string> rowsOf(const std::shared_ptr<ado::Connection>& c, const std::string& sql, const char* column) {
    ado::Recordset rs;
    rs.Open(sql, c);
    std::vector<std::string> out;
    for (; !rs.Eof(); rs.MoveNext()) out.push_back(platform::vb::TextOf(rs[column].Value()));
    return out;
}

// The tables of `big` that the plan reads whole: a sequential scan, or a walk through an index
// with no condition on it. PostgreSQL writes each node on a line of its own ("->" before all but
// the first), its conditions on the lines below it.
std::vector<std::string> wholeReadsOnServer(const std::vector<std::string>& plan, const TableSet& big) {
    static const std::regex node(R"((Seq Scan|Index Scan|Index Only Scan)(?: Backward)?(?: using \S+)? on (\w+))");
    std::vector<std::string> out;
    for (std::size_t i = 0; i < plan.size(); ++i) {
        std::smatch m;
        if (!std::regex_search(plan[i], m, node) || !big.count(m[2].str())) continue;
        bool condition = false;
        for (std::size_t j = i + 1; j < plan.size() && plan[j].find("->") == std::string::npos; ++j)
            condition = condition || plan[j].find("Index Cond:") != std::string::npos;
        if (m[1] == "Seq Scan" || !condition) out.push_back(plan[i]);
    }
    return out;
}

// SQLite names a table by its alias where the statement gives it one: "SCAN a" reads all of the
// table aliased a ("SEARCH" finds rows through an index).
std::vector<std::string> wholeReadsOnSqlite(const std::vector<std::string>& plan, const std::string& sql,
                                            const TableSet& big) {
    std::map<std::string, std::string, platform::com::NoCaseLess> aliases;
    static const std::regex aliased(R"(\b(VORPIX_\w+)\s+(?:as\s+)?(\w+))", std::regex::icase);
    for (auto it = std::sregex_iterator(sql.begin(), sql.end(), aliased); it != std::sregex_iterator(); ++it)
        aliases.emplace((*it)[2].str(), (*it)[1].str());
    static const std::regex scan(R"(^SCAN (\w+))");
    std::vector<std::string> out;
    for (const auto& line : plan) {
        std::smatch m;
        if (!std::regex_search(line, m, scan)) continue;
        std::string table = m[1].str();
        if (auto a = aliases.find(table); a != aliases.end()) table = a->second;
        if (big.count(table)) out.push_back(line);
    }
    return out;
}

class RoadPlans : public ::testing::TestWithParam<Engine> {
protected:
    void SetUp() override {
        if (!vorpix::testsupport::engineAvailable(GetParam())) GTEST_SKIP() << "VORPIX_PG_CONN is not set";
        folder_ = fs::temp_directory_path() / ("vorpix-road-plans-" + std::to_string(::getpid()) + "-" +
                                               std::string(ado::engineName(GetParam())));
        fs::remove_all(folder_);
        webhost::demo::prepareDemoInstallation(folder_);
        std::string connectionText = "sqlite:" + (folder_ / "vorpix.db").string();
        if (GetParam() == Engine::PostgreSQL) {
            db_ = std::make_unique<vorpix::testsupport::TestDatabase>(Engine::PostgreSQL, false);
            webhost::demo::copyDatabase(folder_ / "vorpix.db", db_->connect());
            connectionText = db_->connectionText();
            setStartupValues(folder_, {{"vorpix_odbc", connectionText}});
        }
        conn_ = std::make_shared<ado::Connection>();
        conn_->Open(connectionText);
        tree_ = webhost::demo::addGeneratedTree(*conn_, kSitePages);
        // The section carries a menu of its own, in which its second page is a folder (shown as
        // its first page).
        conn_->Execute("insert into VORPIX_DYNMENU_LIVE (site, lang, pageId, minLevels, maxLevels, templateId, display, "
                       "deleted, modified, extranet) values ('01', 'en', " + std::to_string(tree_.sectionId) +
                       ", 1, 1, 3, 1, 0, 0, 0)");
        for (const char* copy : {"VORPIX_PAGES_DESIGN", "VORPIX_PAGES_LIVE"})
            conn_->Execute(std::string("update ") + copy + " set Type = 'F' where nodeId = '" + tree_.section + ".02'");
    }
    void TearDown() override {
        if (conn_) conn_->Close();
        conn_.reset();
        db_.reset();
        std::error_code ec;
        fs::remove_all(folder_, ec);
    }

    // The engine's plan of a statement, a line a step. A statement with values bound to it ("$1")
    // is planned as the server plans it for any values (SQLite plans "?" unbound alike).
    std::vector<std::string> planOf(const std::string& sql) {
        if (GetParam() == Engine::SQLite) return rowsOf(conn_, "explain query plan " + sql, "detail");
        static const std::regex bound(R"(\$(\d+))");
        int values = 0;
        for (auto it = std::sregex_iterator(sql.begin(), sql.end(), bound); it != std::sregex_iterator(); ++it)
            values = std::max(values, std::stoi((*it)[1].str()));
        if (values == 0) return rowsOf(conn_, "explain " + sql, "QUERY PLAN");
        conn_->Execute("set plan_cache_mode = force_generic_plan");
        conn_->Execute("prepare road_plan as " + sql);
        std::string nulls;
        for (int i = 0; i < values; ++i) nulls += i ? ", null" : "null";
        auto plan = rowsOf(conn_, "explain execute road_plan(" + nulls + ")", "QUERY PLAN");
        conn_->Execute("deallocate road_plan");
        conn_->Execute("reset plan_cache_mode");
        return plan;
    }

    fs::path folder_;
    std::unique_ptr<vorpix::testsupport::TestDatabase> db_;
    std::shared_ptr<ado::Connection> conn_;
    webhost::demo::GeneratedTree tree_;
};

TEST_P(RoadPlans, NoStatementOfARequestReadsAPageGroupOrBodyTableWhole) {
    ASSERT_FALSE(tree_.deepPage.empty());
    std::mutex mutex;
    bool serving = false;                 // the host's own start-up is no request
    std::vector<std::string> statements;  // each once, in the order first sent
    std::set<std::string> seen;
    {
        ado::ScopedStatementObserver observe([&](const ado::StatementEvent& e) {
            std::lock_guard lock(mutex);
            if (serving && e.kind == ado::StatementEvent::Kind::Statement && seen.insert(std::string(e.sql)).second)
                statements.emplace_back(e.sql);
        });
        InProcessHost host(folder_);
        ASSERT_EQ(host.failure(), "");
        {
            std::lock_guard lock(mutex);
            serving = true;
        }
        const auto vrx = [](int id) { return "/vrx.asp?pageId=" + std::to_string(id); };
        // The home page, a page four levels deep, the section (every page shows the menu and the
        // newsflash), a secured page before and after its visitor logs in, and a search.
        Visitor ann(host.port());
        struct Case {
            std::string target;
            std::string shows;
            bool page = true;  // a page of the site's templates, with the menu and the newsflash
        } cases[] = {
            {vrx(page::home), "Welcome to the Vorpix demo"},
            {vrx(tree_.deepPageId), "Page " + std::to_string(tree_.deepPageId) + " of the archive."},
            {vrx(tree_.sectionId), "Page " + std::to_string(tree_.sectionId) + " of the archive."},
            {vrx(page::members), "name=\"vorpix_username\""},
            {"/vorpix_search/search.asp?pageId=" + std::to_string(page::search) + "&search_string=assembled",
             "href=\"/vrx.asp?pageId=1\"", false},
        };
        for (const auto& c : cases) {
            auto visit = ann.get(c.target);
            EXPECT_EQ(visit.status, 200) << c.target;
            EXPECT_TRUE(has(visit.body, c.shows)) << c.target << "\n" << visit.body;
            if (c.page) {
                EXPECT_TRUE(has(visit.body, "Menus &amp; newsflash")) << c.target << "\n" << visit.body;
            }
        }
        auto in = ann.post("/vrxLogin.asp",
                           {{"vorpix_pageId", "6"}, {"vorpix_username", "ann"}, {"vorpix_password", "demo"},
                            {"vorpix_loginTarget", "current"}},
                           "http://127.0.0.1:" + std::to_string(host.port()) + vrx(page::login));
        EXPECT_TRUE(has(in.body, "Only members of the group Members see this page.")) << in.body;
        EXPECT_TRUE(has(ann.get(vrx(page::members)).body, "Only members of the group Members see this page."));
    }

    const TableSet big(webhost::demo::PageBatch::tables().begin(), webhost::demo::PageBatch::tables().end());
    static const std::regex readOrWrite(R"(^\s*(select|insert|update|delete|with)\b)", std::regex::icase);
    int explained = 0;
    for (const auto& sql : statements) {
        if (!std::regex_search(sql, readOrWrite)) continue;
        const auto plan = planOf(sql);
        ++explained;
        const auto whole = GetParam() == Engine::PostgreSQL ? wholeReadsOnServer(plan, big)
                                                            : wholeReadsOnSqlite(plan, sql, big);
        std::ostringstream shown;
        for (const auto& line : plan) shown << "\n  " << line;
        EXPECT_TRUE(whole.empty()) << sql << shown.str();
    }
    EXPECT_GT(explained, 20) << "the road's statements were seen";
}

INSTANTIATE_TEST_SUITE_P(Engines, RoadPlans, ::testing::Values(Engine::SQLite, Engine::PostgreSQL),
                         vorpix::testsupport::engineParamName);

}  // namespace
