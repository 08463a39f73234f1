// publish.cpp - cascading publish of a 1,000-page subtree on SQLite, through the manager as the
// administration calls it: the unit of work, the audit entries and the static page mirror.
//
// The subtree 01.en.04 of the test installation holds 27 sections of 36 pages (1,000 pages with
// its folder), each page with two bodies, a visitor group and two metadata values. Every
// iteration approves the whole subtree again (untimed) and publishes it; "first" removes the
// live rows first, so every live row is created, "again" republishes over existing live rows.
// Counters: pages per second, statements per page inside the publishing transaction, and all
// statements per page (audit entries and mirror files included).
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include "cms/core/GlobalAsa.h"
#include "cms/core/Registration.h"
#include "cms/core/Schema.h"
#include "cms/core/Setup.h"
#include "cms/core/cManager.h"
#include "platform/ado/Connection.h"
#include "platform/ado/StatementObserver.h"
#include "platform/asp/ObjectContext.h"

namespace {

namespace ado = platform::ado;
namespace asp = platform::asp;
namespace fs = std::filesystem;
using platform::com::Variant;

constexpr int kSections = 27;
constexpr int kPagesPerSection = 36;
// With the folder itself this is 1 + 27 + 27 * 36 = 1000. cascade() compares this total with the
// manager's answer and divides its counters by it, and the constructor loops over the same
// constants, so changing a constant keeps the three in step.
constexpr int kPages = 1 + kSections + kSections * kPagesPerSection;

// Pads to the two digits of a node id's part: 7 gives "07", 12 gives "12". Both section and item
// counts must stay below 100, because the page lambda finds the parent by cutting three
// characters; "01.en.04.100" would yield "01.en.04." instead of "01.en.04".
std::string two(int n) { return (n < 10 ? "0" : "") + std::to_string(n); }

// Builds the whole environment in its constructor and takes it down in its destructor: a seeded
// database in a temporary folder, then the application, session and request objects, then a
// logged-in session. The steps depend on each other, so their order matters.
struct Installation {
    Installation() {
        // The process id keeps simultaneous runs apart. Within one run the name repeats for each
        // Installation, so the folder is emptied first and only one may exist at a time.
        folder = fs::temp_directory_path() / ("vorpix-bench-publish-" + std::to_string(getpid()));
        fs::remove_all(folder);
        fs::create_directories(folder);
        const std::string testdata = std::string(VORPIX_SOURCE_DIR) + "/testdata/";
        const std::string database = "sqlite:" + (folder / "bench.db").string();
        {
            ado::Connection c;
            c.Open(database, "", "", ado::OpenMode::CreateIfMissing);
            vorpix::Schema::create(c);
            std::ifstream in(testdata + "seed.sql");
            std::ostringstream seed;
            seed << in.rdbuf();
            c.Execute(seed.str());
            c.Execute("insert into VORPIX_EDIT_RIGHTS (roleId, site, lang, onOff, move, edit, approve, publish, scope) "
                      "values (1, '01', 'en', 1, 1, 1, 1, 1, '')");
            // No ids are given here; the page lambda refers to these two rows as metadata ids 1
            // and 2, in this order.
            c.Execute("insert into VORPIX_METADATA (metaData_site, metaData_name, metaData_description, lock) values "
                      "('01', N'keywords', N'', ''), ('01', N'description', N'', '')");
            // One transaction around some 4,000 inserts, since SQLite would otherwise commit each
            // statement on its own.
            c.BeginTrans();
            int id = 100;
            auto page = [&](const std::string& node, const char* type, const std::string& title) {
                // Drops the last dot and two digits: "01.en.04.07" has the parent "01.en.04". The
                // last two characters also become orderId, written unquoted, so "07" is stored as
                // the number 7.
                const std::string parent = node.substr(0, node.size() - 3);
                // The page id is chosen here rather than by the database, so the rows for bodies,
                // group and metadata below can use it without reading it back. That is why
                // identity_insert is switched on around this insert.
                c.Execute("set identity_insert VORPIX_PAGES_DESIGN on; insert into VORPIX_PAGES_DESIGN (pageId, site, "
                          "lang, nodeId, Parent, orderId, Type, Title, baseTemplate, template, stylesheet, application, "
                          "app_param_public, app_param_admin, app_system_folder, navigation, previous, Next, up, "
                          "onlineFrom, onlineTo, editStatus, lockStatus, deleteStatus, approveStatus, editor, "
                          "editingDate, breadcrumb, dynMenu, loginPage, Heraldon) values (" + std::to_string(id) +
                          ", '01', 'en', '" + node + "', '" + parent + "', " + node.substr(node.size() - 2) + ", '" +
                          type + "', N'" + title + "', 0, 0, 0, -1, '', '', -1, 'A', -1, -1, -1, '', '', 'M', 0, 0, 1, "
                          "2, '2024-03-01 09:00:00', 1, 1, -1, 1); set identity_insert VORPIX_PAGES_DESIGN off");
                const std::string pid = std::to_string(id);
                c.Execute("insert into VORPIX_BODIES_DESIGN (pageId, bodyId, bodyType, feedId, bodyText) values (" + pid +
                          ", 1, 1, 0, N'<p>Body one of " + title + " with a paragraph of text.</p>'), (" + pid +
                          ", 2, 1, 0, N'<p>Body two.</p>')");
                c.Execute("insert into VORPIX_PAGES_GROUPS_DESIGN (pageId, groupId) values (" + pid + ", 0)");
                c.Execute("insert into VORPIX_PAGES_METADATA_DESIGN (metaData_pageId, metaData_id, metaData_inherited, "
                          "metaData_value) values (" + pid + ", 1, 0, N'widgets, " + title + "'), (" + pid + ", 2, 1, N'')");
                // Raised only after all four inserts have used the id; the 1,000 pages get 100 to
                // 1099.
                ++id;
            };
            page("01.en.04", "F", "Catalogue");
            for (int s = 1; s <= kSections; ++s) {
                const std::string section = "01.en.04." + two(s);
                page(section, "P", "Section " + std::to_string(s));
                for (int p = 1; p <= kPagesPerSection; ++p)
                    page(section + "." + two(p), "P", "Item " + std::to_string(s) + "-" + std::to_string(p));
            }
            c.CommitTrans();
        }
        application = std::make_shared<asp::MemoryApplication>();
        for (const auto& setting : vorpix::readGlobalAsa(testdata + "global.asa"))
            application->SetValue(setting.key, setting.value);
        // Must follow the loop above, which would otherwise put the start-up file's own data
        // source back over the benchmark's database.
        application->SetValue("vorpix_odbc", Variant(database));
        application->SetValue("vorpix_install_path", Variant(testdata));
        session = std::make_shared<asp::MemorySession>("BENCH-SESSION");
        asp::RequestData request;
        request.path = "/vorpix/admin.asp";
        request.headers = {{"Host", "www.example.com"}, {"User-Agent", "Mozilla/4.0 (compatible; MSIE 6.0)"}};
        context = std::make_shared<asp::ObjectContext>(session, application, std::make_shared<asp::MemoryRequest>(request),
                                                       std::make_shared<asp::MemoryResponse>(session),
                                                       std::make_shared<asp::MemoryServer>(testdata + "wwwroot"));
        scope = std::make_unique<asp::ObjectContext::Scope>(context);
        vorpix::Setup(context).initApplication();
        vorpix::Setup(context).initSession();
        // The mirror goes to the benchmark's own folder; templates stay those of testdata/.
        application->SetValue("vorpix_install_path", Variant(folder.string() + "/"));
        // Signs login 2 in by hand, without a login page. The update at the end of the constructor
        // stores the session's id, the one given to MemorySession above, with the same login, so
        // the session values and the database row agree.
        session->SetValue("vorpix_loginId", Variant(std::int16_t(2)));
        session->SetValue("vorpix_username", Variant("ann"));
        session->SetValue("vorpix_fullname", Variant("Ann Editor"));
        connection = std::make_shared<ado::Connection>();
        connection->Open(database);
        connection->Execute("update VORPIX_LOGINS set sessionId = 'BENCH-SESSION' where loginId = 2");
    }
    // The connection is released before the folder that holds its database file is removed. The
    // error_code overload is used because an exception leaving a destructor would end the program.
    ~Installation() {
        connection.reset();
        scope.reset();
        std::error_code ec;
        fs::remove_all(folder, ec);
    }
    fs::path folder;
    std::shared_ptr<asp::MemoryApplication> application;
    std::shared_ptr<asp::MemorySession> session;
    std::shared_ptr<asp::ObjectContext> context;
    std::unique_ptr<asp::ObjectContext::Scope> scope;
    std::shared_ptr<ado::Connection> connection;
};

// Runs one benchmark: each iteration prepares the subtree with the timer stopped, times the single
// publish call, and checks its answer with the timer stopped again. The installation is built anew
// on every call, outside the timed loop.
void cascade(benchmark::State& state, bool firstPublish) {
    Installation site;
    // inUnit is the part of all that ran inside a transaction, so it can't exceed it. Both add up
    // over every iteration, as published does.
    long inUnit = 0, all = 0;
    long long published = 0;
    for (auto _ : state) {
        state.PauseTiming();
        site.connection->Execute("update VORPIX_PAGES_DESIGN set approveStatus = 1, editStatus = 'M' "
                                 "where nodeId like '01.en.04%'");
        if (firstPublish) site.connection->Execute("delete from VORPIX_PAGES_LIVE where nodeId like '01.en.04%'");
        // The manager's connection is opened while the observer counts, so its reads count too.
        ado::ScopedStatementObserver observer([&](const ado::StatementEvent& e) {
            if (e.kind != ado::StatementEvent::Kind::Statement) return;
            ++all;
            if (e.inTransaction) ++inUnit;
            // Setting HIST to anything, even to nothing, lists the first 60 characters of each
            // counted statement on stderr. The printing happens inside the timed call too, so
            // times taken with it are not comparable.
            if (std::getenv("HIST")) fprintf(stderr, "SQL %.60s\n", std::string(e.sql).c_str());
        });
        // A new connection and manager for each iteration, so none starts with what an earlier
        // manager has read. Opening them is counted in statements but not in time.
        auto own = std::make_shared<ado::Connection>();
        own->Open(Variant(site.application->Value("vorpix_odbc")).asString());
        vorpix::cManager manager(site.context);
        manager.connect(Variant(own));
        state.ResumeTiming();
        const std::string count = manager.publishPageCascading("01.en.04");
        state.PauseTiming();
        // The answer is text, so it is compared with "1000"; any other count marks the run as
        // failed instead of reporting a rate for pages that were not published.
        if (count != std::to_string(kPages)) state.SkipWithError(("published " + count).c_str());
        published += kPages;
        own.reset();
        state.ResumeTiming();
    }
    // kIsRate divides by the measured time, which is wall-clock time because of UseRealTime below.
    // The two statement counters are plain averages: 5,000 statements over 1,000 pages would show
    // as 5.
    state.counters["pages/s"] = benchmark::Counter(static_cast<double>(published), benchmark::Counter::kIsRate);
    state.counters["unit statements/page"] = static_cast<double>(inUnit) / static_cast<double>(published);
    state.counters["all statements/page"] = static_cast<double>(all) / static_cast<double>(published);
}

void BM_CascadeFirstPublish(benchmark::State& state) { cascade(state, true); }
void BM_CascadeRepublish(benchmark::State& state) { cascade(state, false); }

}  // namespace

// Wall-clock time includes waiting for the disk, which processor time would leave out. MinTime
// repeats the publish until two seconds have been timed.
BENCHMARK(BM_CascadeFirstPublish)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);
BENCHMARK(BM_CascadeRepublish)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);

BENCHMARK_MAIN();
