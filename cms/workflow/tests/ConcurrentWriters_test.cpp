// ConcurrentWriters_test.cpp - two administrators adding pages under one parent at the same moment,
// each on a connection of his own: every page gets a path, a position and a title of its own.
#include <algorithm>
#include <thread>

#include "WorkflowFixture.h"

using namespace vorpix;
using vorpix::testing::WorkflowTest;
using platform::com::Variant;

namespace {

constexpr int kEach = 8;                 // pages each administrator adds of each kind
constexpr const char* kParent = "01.en.02";  // Products, with Widget below it

class ConcurrentWriters : public WorkflowTest {
protected:
    void SetUp() override {
        WorkflowTest::SetUp();
        if (IsSkipped()) return;
        // Bob may do what Ann may.
        exec("insert into VORPIX_EDIT_RIGHTS (roleId, site, lang, onOff, move, edit, approve, publish, scope) "
             "values (2, '01', 'en', 1, 1, 1, 1, 1, '')");
        // What each of them pastes and moves: pages of their own below two folders.
        addDesignPage(100, "01.en.04", "F", "Pages of Ann");
        addDesignPage(200, "01.en.05", "F", "Pages of Bob");
        for (int i = 1; i <= 2 * kEach; ++i) {
            const std::string two = (i < 10 ? "0" : "") + std::to_string(i);
            addDesignPage(100 + i, "01.en.04." + two, "P", "Ann " + two);
            addDesignPage(200 + i, "01.en.05." + two, "P", "Bob " + two);
        }
    }

    // Runs work(manager, k) for k = 0 .. kEach-1 as Ann and as Bob at once, each in a request
    // of his own over a connection of his own; answers every answer (a failure raised as
    // "raised " and its text).
    std::vector<std::string> bothAtOnce(const std::function<std::string(cManager&, const std::string& who, int k)>& work) {
        std::vector<std::string> answers[2];
        std::vector<std::thread> threads;
        for (int who = 0; who < 2; ++who) {
            auto ctx = others_.emplace_back(otherVisitor(who ? "BOB-SESSION" : "ANN-SESSION"));
            logIn(who ? kBob : kAnn, *ctx->session());
            auto conn = db().connect();
            threads.emplace_back([&, who, ctx, conn] {
                platform::asp::ObjectContext::Scope scope(ctx);
                cManager m(ctx);
                m.connect(Variant(conn));
                for (int k = 0; k < kEach; ++k) {
                    try {
                        answers[who].push_back(work(m, who ? "Bob" : "Ann", k));
                    } catch (const platform::com::ComError& e) {
                        answers[who].push_back("raised " + e.description());
                    }
                }
            });
        }
        for (auto& t : threads) t.join();
        answers[0].insert(answers[0].end(), answers[1].begin(), answers[1].end());
        return answers[0];
    }

    // Every child of the parent: its path, position and title each its own.
    void expectChildrenApart(std::size_t expected) {
        for (const char* column : {"nodeId", "orderId", "Title"}) {
            platform::ado::Recordset rs;
            rs.Open(std::string("select ") + column + " from VORPIX_PAGES_DESIGN where Parent = '" + kParent + "'",
                    connVar());
            std::set<std::string> seen;
            std::size_t rows = 0;
            for (; !rs.Eof(); rs.MoveNext(), ++rows)
                EXPECT_TRUE(seen.insert(platform::vb::LCase(platform::vb::CStr(rs.Fields(0).Value()))).second)
                    << column << " twice: " << platform::vb::CStr(rs.Fields(0).Value());
            EXPECT_EQ(rows, expected) << column;
        }
    }
};

}  // namespace

TEST_P(ConcurrentWriters, PastesMovesAndNewPagesUnderOneParentEachGetAPlaceOfTheirOwn) {
    auto two = [](int k) { return std::string(k + 1 < 10 ? "0" : "") + std::to_string(k + 1); };
    struct Case {
        const char* what;
        std::function<std::string(cManager&, const std::string&, int)> work;
    } cases[] = {
        {"pastes",
         [&](cManager& m, const std::string& who, int k) {
             return m.pastePage("D", (who == "Ann" ? "01.en.04." : "01.en.05.") + two(k), kParent, 0);
         }},
        {"moves",
         [&](cManager& m, const std::string& who, int k) {
             return m.movePage((who == "Ann" ? "01.en.04." : "01.en.05.") + two(kEach + k), kParent);
         }},
        {"new pages",
         [&](cManager& m, const std::string& who, int k) {
             pageRecord(m, "New by " + who + " " + two(k));
             return m.saveNewPageSetup("01", "en", kParent, "");
         }},
    };
    std::size_t children = 1;  // Widget
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const auto answers = bothAtOnce(c.work);
        std::set<std::string> paths;
        for (const auto& a : answers) {
            EXPECT_EQ(a.rfind(std::string(kParent) + ".", 0), 0u) << "answered " << a;
            EXPECT_TRUE(paths.insert(a).second) << a << " answered twice";
        }
        children += answers.size();
        expectChildrenApart(children);
    }
}

// Both publish the same new pages at once: each page is published once and has one live row; the
// later publish finds it published already (no longer approved).
TEST_P(ConcurrentWriters, TwoPublishesOfOneNewPageMakeOneLiveRow) {
    auto m = manager();
    ASSERT_EQ(m->publishPage("100"), "3");  // the folder, live first
    const auto answers = bothAtOnce([](cManager& m, const std::string&, int k) { return m.publishPage(std::to_string(101 + k)); });
    EXPECT_EQ(std::count(answers.begin(), answers.end(), "1"), kEach);
    EXPECT_EQ(std::count(answers.begin(), answers.end(), "-2"), kEach);
    EXPECT_EQ(count("VORPIX_PAGES_LIVE", "pageId > 100 and pageId < 200"), kEach);
    EXPECT_EQ(number("select count(distinct pageId) from VORPIX_PAGES_LIVE where pageId > 100 and pageId < 200"), kEach);
}

VORPIX_DATABASE_TEST_SUITE(ConcurrentWriters);
