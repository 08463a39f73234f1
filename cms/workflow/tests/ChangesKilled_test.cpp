// ChangesKilled_test.cpp - a page moved, pasted or removed by a process that is killed (SIGKILL)
// at every step of its work, on each engine: once the work it left due is taken up, the rows, the search
// copies and what the site search finds are exactly those of the change undone (killed before
// its commit) or done whole (killed after it). Moving is also shown without any fault: the moved
// pages are found at their new place.
#include "WorkflowFixture.h"

#include <regex>

#include "cms/search/Search.h"
#include "cms/testsupport/KilledRun.h"
#include "platform/asp/Request.h"
#include "platform/asp/Server.h"
#include "platform/win32/WorkFile.h"

using vorpix::testing::WorkflowTest;
using vorpix::testsupport::ChildWork;
using vorpix::testsupport::RunEvent;
namespace fs = std::filesystem;
using platform::com::Variant;

namespace {

class ChangesKilledTest : public WorkflowTest {
protected:
    void SetUp() override {
        WorkflowTest::SetUp();
        if (IsSkipped()) return;
        prepare();
    }
    // A search page (20) over the website, About (2) and its Team (3) live with a word each in
    // their bodies, and the mirror and catalog of every live page. The results' links are read
    // as the search writes them ("page(2)"), or as a site's link rewriting turns them.
    void prepare() {
        application().SetValue("vorpix_doc_dir", Variant(install_.string() + "/wwwroot/docs/"));
        fs::create_directories(install_ / "wwwroot/docs");
        addSearchPage();
        exec("insert into VORPIX_BODIES_LIVE (pageId, bodyId, bodyType, feedId, bodyText) values "
             "(2, 1, 1, 0, N'the aardvark story'), (3, 1, 1, 0, N'the bittern story')");
        // Team is open to every visitor, as About is, so that a visitor's search finds both.
        exec("delete from VORPIX_PAGES_GROUPS_LIVE where pageId = 3");
        vorpix::Search search(context());
        search.connect(connVar());
        ASSERT_EQ(search.initializePages(""), "0");
    }

    // The rows a move or a paste writes, and every file below the installation folder but the
    // catalog's, with its bytes.
    std::string state() {
        std::string all;
        for (const char* t : {"VORPIX_PAGES_DESIGN", "VORPIX_PAGES_LIVE", "VORPIX_BODIES_DESIGN", "VORPIX_BODIES_LIVE",
                              "VORPIX_PAGES_GROUPS_DESIGN", "VORPIX_PAGES_METADATA_DESIGN", "VORPIX_LOGGING",
                              "VORPIX_SEARCH", "VORPIX_EDIT_RIGHTS", "VORPIX_DUE_WORK"})
            all += std::string("== ") + t + "\n" + table(t);
        for (const auto& [name, bytes] : files())
            if (name.rfind("search/catalog", 0) != 0) all += "== " + name + "\n" + bytes + "\n";
        return all;
    }

    // The pages the site search finds for a word, by their ids, as a visitor searches.
    std::vector<std::string> found(const std::string& word) {
        platform::asp::RequestData data;
        data.path = "/vorpix_search/results.asp";
        data.query = "search_string=" + word;
        data.headers = {{"Host", "www.example.com"}};
        auto visitor = std::make_shared<platform::asp::MemorySession>("VISITOR");
        auto request = std::make_shared<platform::asp::ObjectContext>(
            visitor, context()->application(), std::make_shared<platform::asp::MemoryRequest>(data),
            std::make_shared<platform::asp::MemoryResponse>(visitor), std::make_shared<platform::asp::MemoryServer>());
        vorpix::Search s(request);
        s.connect(connVar());
        const std::string html = s.loadResults(
            "20", "",
            "<!--!vorpix_application_start!--><!--!search_result_start!-->[<!--!search_link!-->]"
            "<!--!search_result_end!--><!--!vorpix_application_end!-->");
        std::vector<std::string> ids;
        static const std::regex link("(?:pageId=|page\\()([0-9]+)");
        for (auto it = std::sregex_iterator(html.begin(), html.end(), link); it != std::sregex_iterator(); ++it)
            ids.push_back((*it)[1]);
        return ids;
    }

    // Runs the change killed at every step (and once at a state the test sees, `seen`), each time
    // over the installation made anew (and `arrange`d); after each kill the work left due is
    // taken up, and the installation is then exactly as before the change or exactly as after it.
    // `check` looks at what the site search finds in either state.
    void killEverywhere(const std::function<void()>& arrange, const ChildWork& change, const std::function<bool()>& seen,
                        const std::function<void()>& check) {
        arrange();
        const std::string before = state();
        const auto events = vorpix::testsupport::eventsOf(change);
        ASSERT_FALSE(events.empty());
        const std::string after = state();
        ASSERT_NE(after, before);
        check();
        int commit = 0;
        while (commit < static_cast<int>(events.size()) && events[commit].kind != RunEvent::Kind::Commit) ++commit;
        ++commit;  // the event number of the unit's commit
        std::vector<int> points = vorpix::testsupport::killPoints(events);
        points.push_back(0);  // 0: killed at the state the test sees
        for (int point : points) {
            SCOPED_TRACE(point ? "killed before event " + std::to_string(point) + ": " + events[point - 1 < static_cast<int>(events.size()) ? point - 1 : 0].sql
                               : std::string("killed at the state seen"));
            TearDown();
            SetUp();
            arrange();
            ASSERT_EQ(state(), before);
            const bool killed = point ? vorpix::testsupport::runKilledAt(point, change)
                                      : vorpix::testsupport::runKilledWhen(seen, change);
            // Every run comes as far as the run without a kill: each point is reached.
            if (point) {
                EXPECT_EQ(killed, point <= static_cast<int>(events.size()));
            }
            const bool committed =
                !killed || (point ? point > commit : count("VORPIX_PAGES_DESIGN", "pageId > 20") + count("VORPIX_DUE_WORK") > 0 ||
                                                         state() != before);
            manager()->followDueWork();
            const std::string now = state();
            if (point) {
                EXPECT_EQ(now, committed ? after : before);
            }
            else EXPECT_TRUE(now == after || now == before) << now;
            check();
        }
    }
};

}  // namespace

TEST_P(ChangesKilledTest, AMovedPageIsFoundAtItsNewPlace) {
    EXPECT_EQ(found("aardvark"), std::vector<std::string>{"2"});
    ASSERT_EQ(manager()->movePage("2", "5"), "01.en.02.02");
    // Found by its word at once, through the copy under its new path; none under the old one.
    EXPECT_EQ(found("aardvark"), std::vector<std::string>{"2"});
    EXPECT_EQ(found("bittern"), std::vector<std::string>{"3"});
    EXPECT_FALSE(fs::exists(mirrorFile("01.en.01")));
    EXPECT_FALSE(fs::exists(mirrorFile("01.en.01.01")));
    EXPECT_NE(mirrorText("01.en.02.02").find("the aardvark story"), std::string::npos);
    EXPECT_NE(mirrorText("01.en.02.02.01").find("the bittern story"), std::string::npos);
    EXPECT_EQ(count("VORPIX_DUE_WORK"), 0);
    // A page put at the old path later takes none of the moved page's hits.
    addDesignPage(30, "01.en.01", "P", "Newcomer", "M", 1);
    ASSERT_EQ(manager()->publishPage("30"), "1");
    EXPECT_EQ(found("aardvark"), std::vector<std::string>{"2"});
}

TEST_P(ChangesKilledTest, AMoveKilledAnywhere) {
    killEverywhere(
        [] {}, managerChange([](vorpix::cManager& m) { return m.movePage("2", "5") == "01.en.02.02"; }),
        [this] { return fs::exists(mirrorFile("01.en.02.02")); },
        [this] {
            EXPECT_EQ(found("aardvark"), std::vector<std::string>{"2"});
            EXPECT_EQ(found("bittern"), std::vector<std::string>{"3"});
        });
}

TEST_P(ChangesKilledTest, APasteKilledAnywhere) {
    killEverywhere(
        [this] {
            // Copies that an earlier fault left at the paths the paste takes: they must not stay.
            writeMirror("01.en.02.02", "a stale copy");
            writeMirror("01.en.02.02.01", "a stale copy");
        },
        managerChange([](vorpix::cManager& m) { return m.pastePage("D", "2", "5", 1) == "01.en.02.02"; }),
        [this] { return !fs::exists(mirrorFile("01.en.02.02")); },
        [this] {
            EXPECT_EQ(found("aardvark"), std::vector<std::string>{"2"});
            EXPECT_EQ(found("bittern"), std::vector<std::string>{"3"});
        });
}

TEST_P(ChangesKilledTest, ARemovalKilledAnywhere) {
    // About is marked for deletion: publishing it removes it with its subtree, copies and all.
    killEverywhere(
        [this] { exec("update VORPIX_PAGES_DESIGN set deleteStatus = 1, approveStatus = 1 where pageId = 2"); },
        managerChange([](vorpix::cManager& m) { return m.publishPage("2") == "0"; }),
        [this] { return !fs::exists(mirrorFile("01.en.01.01")); },
        [this] {
            const bool live = count("VORPIX_PAGES_LIVE", "pageId = 2") > 0;
            EXPECT_EQ(found("aardvark"), live ? std::vector<std::string>{"2"} : std::vector<std::string>{});
            EXPECT_EQ(found("bittern"), live ? std::vector<std::string>{"3"} : std::vector<std::string>{});
        });
}

VORPIX_DATABASE_TEST_SUITE(ChangesKilledTest);
