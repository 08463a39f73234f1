// WritersRace_test.cpp - every member that reads rows to decide and then writes, raced against
// itself and against the members that decide from the same rows, by two administrators at the
// same moment on two connections: each race ends as one of the two runs one after the other
// would (the same answers, the same rows), and the trees stay whole.
//
// The table names each member with its arguments and what it holds while it decides. A race
// starts both members at one barrier, from a starting state restored before every run; the two
// runs one after the other, from the same state, give the outcomes a race may end in.
#include <fstream>
#include <functional>
#include <latch>
#include <optional>
#include <thread>

#include "WorkflowFixture.h"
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
    bool takesAway = false;  // it moves pages away or deletes a folder
};

// One neighbourhood: members that decide from the same rows, and the states they are raced from.
struct Neighbourhood {
    const char* what;
    std::vector<Member> members;
    std::vector<std::pair<const char*, std::string>> states;  // name, statements that make it
};

std::string yesNo(bool b) { return b ? "true" : "false"; }

// The tables the members write, as the snapshots compare and the restores put back.
const char* const kRestored[] = {
    "VORPIX_PAGES_DESIGN",          "VORPIX_PAGES_LIVE",           "VORPIX_BODIES_DESIGN",
    "VORPIX_BODIES_LIVE",           "VORPIX_PAGES_GROUPS_DESIGN",  "VORPIX_PAGES_GROUPS_LIVE",
    "VORPIX_PAGES_METADATA_DESIGN", "VORPIX_PAGES_METADATA_LIVE", "VORPIX_LOGGING",
    "VORPIX_EDIT_RIGHTS",           "VORPIX_DOCUMENTS_FOLDERS",    "VORPIX_FOLDERS_GROUPS",
    "VORPIX_DOCUMENTS"};

class WritersRace : public WorkflowTest {
protected:
    void SetUp() override {
        WorkflowTest::SetUp();
        if (IsSkipped()) return;
        // Bob may do what Ann may.
        exec("insert into VORPIX_EDIT_RIGHTS (roleId, site, lang, onOff, move, edit, approve, publish, scope) "
             "values (2, '01', 'en', 1, 1, 1, 1, 1, '')");
        application().SetValue("vorpix_doc_dir", Variant(install_.string() + "/docs/"));
        // Document folder 001 "Reports" with 001001 "2024" and a document filed in it.
        exec("insert into VORPIX_DOCUMENTS_FOLDERS (fld_site, fld_id, fld_name, fld_level, fld_parent) values "
             "('01', '001', N'Reports', 1, ''), ('01', '001001', N'2024', 2, '001')");
        exec("insert into VORPIX_DOCUMENTS (doc_site, doc_type, doc_title, doc_filename, doc_size, doc_fldId) values "
             "('01', 'pdf', N'Old plan', N'001/001/old.pdf', 1, '001001')");
        for (std::size_t i = 0; i < std::size(kRestored); ++i) {
            exec("create table RACE_" + std::to_string(i) + " as select * from " + kRestored[i]);
            // The columns as rows are given them (an engine's own row key left out).
            platform::ado::Recordset rs;
            rs.Open(std::string("select * from ") + kRestored[i] + " where 1 = 0", connVar());
            for (std::size_t f = 0; f < rs.FieldCount(); ++f)
                columns_[i] += (f ? ", " : "") + rs.Fields(f).Name();
        }
        for (int who = 0; who < 2; ++who) {
            contexts_[who] = others_.emplace_back(otherVisitor(who ? "BOB-SESSION" : "ANN-SESSION"));
            logIn(who ? kBob : kAnn, *contexts_[who]->session());
            connections_[who] = db().connect();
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
        exec("update VORPIX_LOGINS set currentSite = '', siteLock = ''");
        if (!statements.empty()) exec(statements);
        fs::create_directories(install_ / "docs/01/001");
        std::ofstream(install_ / "docs/01/001/plan.pdf", std::ios::binary) << "plan";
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
        for (const char* t : kRestored)
            all += std::string("== ") + t + "\n" +
                   (std::string(t) == "VORPIX_DOCUMENTS"
                        ? table(t, "doc_site, doc_type, doc_title, doc_filename, doc_size, doc_fldId")
                        : table(t));
        return all + "== logins\n" + table("VORPIX_LOGINS", "loginId, currentSite, siteLock");
    }

    // Ann's call (who 0) or Bob's (who 1) in a request of his own on his own connection.
    std::string callAs(int who, const Member& member, std::latch* start) {
        platform::asp::ObjectContext::Scope scope(contexts_[who]);
        cManager m(contexts_[who]);
        m.connect(Variant(connections_[who]));
        if (start) start->arrive_and_wait();
        try {
            return member.call(m);
        } catch (const platform::com::ComError& e) {
            return "raised " + e.description();
        }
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

    // No page without its parent in either copy, no folder without its parent, no document
    // filed in a folder below one that is gone.
    void expectWholeTrees() {
        for (const char* copy : {"VORPIX_PAGES_DESIGN", "VORPIX_PAGES_LIVE"})
            EXPECT_EQ(number(std::string("select count(*) from ") + copy + " a where a.Parent <> '' and not exists "
                             "(select 1 from " + copy + " b where b.nodeId = a.Parent)"),
                      0)
                << copy;
        EXPECT_EQ(number("select count(*) from VORPIX_DOCUMENTS_FOLDERS a where a.fld_parent <> '' and not exists "
                         "(select 1 from VORPIX_DOCUMENTS_FOLDERS b where b.fld_site = a.fld_site and "
                         "b.fld_id = a.fld_parent)"),
                  0);
        EXPECT_EQ(number("select count(*) from VORPIX_DOCUMENTS d where length(d.doc_fldId) > 3 and not exists "
                         "(select 1 from VORPIX_DOCUMENTS_FOLDERS f where f.fld_site = d.doc_site and "
                         "f.fld_id = substr(d.doc_fldId, 1, length(d.doc_fldId) - 3))"),
                  0);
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
                                                          : ", rows of neither order")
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

const char* const kTree = "page tree 01.en";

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
                {"savePageSetup", "\"6\" (title Gadget)", kTree,
                 [](cManager& m) {
                     m.getPage("6", "D");
                     m.setPgTitle("Gadget");
                     return m.savePageSetup("6");
                 },
                 "-99"},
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

// Document folder 001 with 001001 below it: the folders' members and a document registered in it.
Neighbourhood oneFolder() {
    const char* held = "VORPIX_DOCUMENTS_FOLDERS";
    return {"document folder 001",
            {
                {"addFolder", "\"01\", \"001\", \"New folder\", \"documents\"", held,
                 [](cManager& m) { return m.addFolder("01", "001", "New folder", "documents"); }},
                {"addFolder", "\"01\", \"001001\", \"New folder\", \"documents\"", held,
                 [](cManager& m) { return m.addFolder("01", "001001", "New folder", "documents"); }},
                {"deleteFolder", "\"01\", \"001\", \"documents\"", held,
                 [](cManager& m) { return yesNo(m.deleteFolder("01", "001", "documents")); }, nullptr, true},
                {"saveFile", "\"01\", \"001\", \"documents\", \"plan.pdf\", \"Plan\"", held,
                 [](cManager& m) { return m.saveFile("01", "001", "documents", "plan.pdf", "Plan"); }, "-99"},
            },
            {{"as made", ""}}};
}

}  // namespace

// The table itself: every member named once with what it holds.
TEST_P(WritersRace, EveryWriterOfTheTableRacesItselfAndItsNeighboursToOneWinner) {
    for (const auto& n : {onePage(), oneFolder()}) {
        for (std::size_t i = 0; i < n.members.size(); ++i) {
            for (std::size_t j = i; j < n.members.size(); ++j) {
                SCOPED_TRACE(std::string(n.members[i].name) + "(" + n.members[i].arguments + ") holding \"" +
                             n.members[i].holds + "\" against " + n.members[j].name + "(" + n.members[j].arguments +
                             ") holding \"" + n.members[j].holds + "\"");
                race(n, n.members[i], n.members[j], i == j ? 4 : 2);
                if (HasFailure()) return;
            }
        }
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

VORPIX_DATABASE_TEST_SUITE(WritersRace);
