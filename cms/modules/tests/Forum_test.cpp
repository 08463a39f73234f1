// Forum_test.cpp - the forum list, the reaction tree of a topic and forum publishing.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>

#include <unistd.h>

#include "cms/core/HTMLTemplate.h"
#include "cms/core/VariantTable.h"
#include "cms/modules/Forum.h"
#include "cms/modules/tests/ModuleTestSupport.h"
#include "platform/com/ComError.h"

using namespace vorpix;
using platform::com::Variant;

namespace {

// Checks the forum module against a test database by planting rows with the fixture's helpers,
// calling the module and comparing its HTML, tables, result codes or the rows left behind. Forums
// exist in a design and a live table, and several cases give the two different contents to prove
// which one is read or changed. The administration script is filled in as a page would do it and
// then executed by a JavaScript engine found on the search path. A temporary folder serves as the
// website's root and holds the tree image and that script.
const std::string kForumColumns =
    "forum_id, forum_site, forum_lang, forum_reference, forum_name, forum_desc, forum_hotPeriod, "
    "forum_reactionsOnline, forum_archiveAfter, forum_archiveVisible, forum_sendEmail, forum_emailFrom, "
    "forum_emailSubject, forum_pageSize";

// The JavaScript engine the generated scripts run in (scripts/install-deps installs nodejs): the
// first of its program names on the search path; empty when there is none.
std::string javaScriptEngine() {
    const char* path = std::getenv("PATH");
    std::string dirs = path ? path : "/usr/local/bin:/usr/bin:/bin";
    // The whole path is searched for node before nodejs gets its turn.
    for (const char* name : {"node", "nodejs"}) {
        std::size_t start = 0;
        for (;;) {
            const std::size_t end = dirs.find(':', start);
            // An empty entry, as in /a::/b, means the current directory by POSIX custom, hence the
            // dot.
            const std::string dir = dirs.substr(start, end == std::string::npos ? std::string::npos : end - start);
            const std::filesystem::path candidate = std::filesystem::path(dir.empty() ? "." : dir) / name;
            if (::access(candidate.c_str(), X_OK) == 0) return candidate.string();
            if (end == std::string::npos) break;
            start = end + 1;
        }
    }
    return "";
}

}  // namespace

// The helpers write straight to the tables, so a case can set up its own mix of marks, dates and
// copies. When the base class skips a case, root_ stays empty, and TearDown checks that before
// deleting.
class ForumTest : public testsupport::ModuleTest {
protected:
    void SetUp() override {
        ModuleTest::SetUp();
        if (IsSkipped()) return;
        // The site's tree images: a GIF header of 16 x 22 pixels is all the tree reads.
        // One folder per process: the engines' cases run side by side.
        root_ = std::filesystem::temp_directory_path() / ("vorpix-forum-" + std::to_string(::getpid()));
        std::filesystem::create_directories(root_ / "vorpix_forum/images");
        std::ofstream gif(root_ / "vorpix_forum/images/tree_blank.gif", std::ios::binary);
        // GIF stores sizes low byte first: 16, 0 is the width and 22, 0 the height, which return
        // as width='16' height='22' in the expected tree.
        const unsigned char header[] = {'G', 'I', 'F', '8', '9', 'a', 16, 0, 22, 0, 0, 0, 0};
        gif.write(reinterpret_cast<const char*>(header), sizeof header);
        gif.close();
        application().SetValue("vorpix_root_path", Variant(root_.string() + "/"));
    }
    void TearDown() override {
        // The error_code overload reports a failed removal without throwing, so the base class
        // still gets its TearDown.
        std::error_code ignored;
        if (!root_.empty()) std::filesystem::remove_all(root_, ignored);
        ModuleTest::TearDown();
    }
    // The design row is entered with forum_modified 1; live adds a second row with the same values
    // and no marks. An empty name becomes, for id 3, Forum 3.
    void forum(int id, const std::string& site, int hotPeriod, bool live, int deleted = 0, const std::string& name = "") {
        const std::string values = std::to_string(id) + ", '" + site + "', 'de', '', N'" +
                                   (name.empty() ? "Forum " + std::to_string(id) : name) + "', N'', " +
                                   std::to_string(hotPeriod) + ", '1', 0, 0, 0, N'', N'', 10";
        // SQL Server accepts explicit identity values only while this is on, and for one table at
        // a time per session, so it is switched off straight after.
        exec("set identity_insert VORPIX_FORUM_DESIGN on");
        exec("insert into VORPIX_FORUM_DESIGN (" + kForumColumns + ", forum_modified, forum_deleted) values (" + values +
             ", 1, " + std::to_string(deleted) + ")");
        exec("set identity_insert VORPIX_FORUM_DESIGN off");
        if (live) exec("insert into VORPIX_FORUM_LIVE (" + kForumColumns + ") values (" + values + ")");
    }
    // Topic ids repeat between forums in these cases, so a topic is identified by forum and id
    // together.
    void topic(int forumId, int id, const std::string& title, const std::string& day) {
        exec("insert into VORPIX_FORUM_TOPICS (topic_forumId, topic_id, topic_title, topic_text, topic_name, topic_email, "
             "topic_send, topic_online, topic_dateCreation, topic_dateLastReaction) values (" +
             std::to_string(forumId) + ", " + std::to_string(id) + ", N'" + title + "', N'', N'', N'', 0, 0, '" + day +
             "', '')");
    }
    // The dotted reference places a reaction, 01.02 being the second answer to 01, while
    // reaction_parent stays empty. Each title ends in characters that HTML must escape, so a
    // missed escape shows up.
    void reaction(int id, int forumId, int topicId, const std::string& reference, const std::string& day, int online = 1) {
        exec("set identity_insert VORPIX_FORUM_REACTIONS on");
        exec("insert into VORPIX_FORUM_REACTIONS (reaction_id, reaction_forumId, reaction_topicId, reaction_reference, "
             "reaction_title, reaction_text, reaction_name, reaction_email, reaction_send, reaction_online, "
             "reaction_date, reaction_parent, reaction_emailSent) values (" +
             std::to_string(id) + ", " + std::to_string(forumId) + ", " + std::to_string(topicId) + ", '" + reference +
             "', N'Re " + reference + " <&>', N'', N'', N'', 0, " + std::to_string(online) + ", '" + day + "', '', 0)");
        exec("set identity_insert VORPIX_FORUM_REACTIONS off");
    }
    std::filesystem::path root_;
};

TEST_P(ForumTest, ReactionTreeDrawsEachReactionUnderItsParent) {
    forum(1, "01", 3, true);
    // Only the design copy changes; the live one keeps 3 days, so the two copies must lead to
    // different new icons.
    exec("update VORPIX_FORUM_DESIGN set forum_hotPeriod = 0");
    topic(1, 1, "Hello & welcome", "20240315");
    reaction(11, 1, 1, "01", "20240312");  // exactly the hot period ago: still new
    reaction(12, 1, 1, "01.01", "20240311");
    reaction(13, 1, 1, "01.02", "20240315");
    reaction(14, 1, 1, "02", "20240314");
    reaction(15, 1, 1, "03", "20240314", 0);  // off line
    auto f = module<Forum>();
    // 13 is the reaction to highlight, the one with reference 01.02.
    const std::string tree = f->getReactionTree(1, 1, 13);

    auto img = [](const char* name) { return "<img src='images/" + std::string(name) + ".gif' width='16' height='22'>"; };
    std::vector<std::string> nodes;
    const std::regex cell("<td nowrap>(.*?)</td>");
    for (auto it = std::sregex_iterator(tree.begin(), tree.end(), cell); it != std::sregex_iterator(); ++it)
        nodes.push_back((*it)[1]);
    // Reaction 02 gets the closing tree_lastnode because 03 is off line and must not count as a
    // sibling. The two answers to 01 carry a vertical line first, since 02 still follows below.
    EXPECT_EQ(nodes, (std::vector<std::string>{img("tree_node"), img("tree_vertline") + img("tree_node"),
                                               img("tree_vertline") + img("tree_lastnode"), img("tree_lastnode")}));
    const std::string head = "<table class=\"forum_bgcolor\" cellpadding=\"0\" cellspacing=\"0\" border=\"0\" "
                             "width=\"100%\"><tr><td><table cellpadding=\"0\" cellspacing=\"0\" border=\"0\"><tr><td "
                             "colspan=\"2\" nowrap><a href=\"javascript:view(1,1,0)\" class=\"forum_topicTitle\" "
                             "onmouseover=\"status='';return true\" nowrap>Hello &amp; welcome</a><span "
                             "class=\"forum_topicDate\"> - 15/03/2024 </span>&nbsp;<img src=\"images/new.gif\"></td></tr></table>";
    EXPECT_EQ(tree.substr(0, head.size()), head);
    EXPECT_NE(tree.find(",13)\" class=\"forum_reactionTitle_hl\" onmouseover=\"status='';return true\" nowrap>Re 01.02 "
                        "&lt;&amp;&gt;</a><span class=\"forum_reactionDate_hl\"> - 15/03/2024 </span>&nbsp;<img "),
              std::string::npos);
    EXPECT_NE(tree.find("nowrap>Re 01 &lt;&amp;&gt;</a><span class=\"forum_reactionDate\"> - 12/03/2024 </span>&nbsp;<img"),
              std::string::npos);
    // The closing cell right after the date means no icon: with 15 March as today, 11 March is
    // four days back and the live limit is three.
    EXPECT_NE(tree.find("- 11/03/2024 </span></td>"), std::string::npos);  // older than the hot period
    EXPECT_EQ(tree.find("Re 03"), std::string::npos);
    EXPECT_EQ(tree.find("_hl", tree.find("Re 02")), std::string::npos);

    // Any mode but "L" reads the design copy's hot period: 0 days leaves only today's entries new.
    const std::string design = f->getReactionTree(1, 1, 0, " L");
    // The reaction of 12 March loses its icon once 0 days apply. The mode passed has a leading
    // space and is not taken for "L".
    EXPECT_NE(design.find("- 12/03/2024 </span></td>"), std::string::npos);
    EXPECT_EQ(design.find("_hl"), std::string::npos);

    struct Case {
        std::int16_t forumId, topicId;
    };
    // An unknown forum and an unknown topic both give an empty string, not an error.
    for (const Case c : {Case{9, 1}, Case{1, 9}}) EXPECT_EQ(f->getReactionTree(c.forumId, c.topicId), "");
    exec("update VORPIX_FORUM_REACTIONS set reaction_online = 0");
    EXPECT_EQ(f->getReactionTree(1, 1), "");  // the topic alone is not shown

    // All reactions are still off line, yet the call must now fail instead of returning an empty
    // string: the icon is needed either way.
    std::filesystem::remove(root_ / "vorpix_forum/images/tree_blank.gif");
    try {
        f->getReactionTree(1, 1);
        FAIL();
    } catch (const platform::com::ComError& e) {
        // rfind at position 0 tests for a prefix. Each function adds its own line, the outermost
        // first.
        EXPECT_EQ(e.description().rfind("Error in function getReactionTree !\r\nError in function iconDimensions !\r\n", 0),
                  0u);
    }
}

// Alpha is added second, is marked deleted and has no live row, yet all three modes tried must
// list it, and ahead of Zebra.
TEST_P(ForumTest, ForumList) {
    forum(1, "01", 3, true, 0, "Zebra");
    forum(2, "01", 3, false, 1, "Alpha");
    auto f = module<Forum>();
    struct Case {
        const char* mode;
        std::size_t columns;
    };
    for (const Case c : {Case{"", 3}, Case{" l ", 3}, Case{"D", 4}}) {
        const Variant list = f->getForumList(" 01 ", "DE", c.mode);
        ASSERT_EQ(tableRows(list), 2u) << c.mode;
        EXPECT_EQ(tableColumns(list), c.columns) << c.mode;
        // Cells are addressed by column, then row, so this is the name in the first row.
        EXPECT_EQ(platform::vb::TextOf(tableAt(list, 1, 0)), "Alpha");
        EXPECT_TRUE(tableAt(list, c.columns - 1, 1).isEmpty());
    }
    EXPECT_EQ(platform::vb::TextOf(tableAt(f->getForumList("01", "de", "D"), 2, 0)), "1");
    EXPECT_EQ(platform::vb::TextOf(f->getForumList("02", "de")), "");
}

TEST_P(ForumTest, PublishingForums) {
    forum(1, "01", 3, false);
    forum(2, "01", 3, true, 1);
    forum(3, "02", 3, true);
    topic(2, 1, "Old", "20240101");
    reaction(21, 2, 1, "01", "20240101");
    topic(3, 1, "Kept", "20240101");
    auto f = module<Forum>();
    // Three refusals come before any success: no login gives -10, logIn(3) gives -3, and a forum
    // that does not match the website gives -2.
    EXPECT_EQ(f->publish(1, "01", "de"), "-10");
    logIn(3);
    EXPECT_EQ(f->publish(1, "01", "de"), "-3");
    logIn(2);
    EXPECT_EQ(f->publish(3, "01", "de"), "-2");  // forum 3 belongs to another website
    EXPECT_EQ(f->publish(1, " 01 ", "DE"), "");
    EXPECT_EQ(rows("select forum_id from VORPIX_FORUM_LIVE order by forum_id"),
              (std::vector<std::string>{"1", "2", "3"}));
    exec("update VORPIX_FORUM_DESIGN set forum_name = N'Renamed' where forum_id = 1");
    EXPECT_EQ(f->publish(1, "01", "de"), "");
    EXPECT_EQ(rows("select forum_name from VORPIX_FORUM_LIVE where forum_id = 1"), std::vector<std::string>{"Renamed"});
    EXPECT_EQ(rows("select forum_modified from VORPIX_FORUM_DESIGN where forum_id = 1"), std::vector<std::string>{"0"});

    EXPECT_EQ(f->publish(2, "01", "de"), "");  // marked deleted: gone with its topics and reactions
    // Asked again, the forum is no longer there to find, hence -2.
    EXPECT_EQ(f->publish(2, "01", "de"), "-2");
    EXPECT_TRUE(rows("select topic_id from VORPIX_FORUM_TOPICS where topic_forumId = 2").empty());
    EXPECT_TRUE(rows("select reaction_id from VORPIX_FORUM_REACTIONS where reaction_forumId = 2").empty());
    EXPECT_TRUE(rows("select forum_id from VORPIX_FORUM_LIVE where forum_id = 2").empty());

    // The whole website: live equals design, other websites untouched.
    forum(4, "01", 5, false, 1);
    topic(4, 1, "Doomed", "20240101");
    // Forum 4 exists only in design and is marked deleted, while forum 1 now differs from its live
    // row: forum id 0 has to settle both in one call.
    exec("update VORPIX_FORUM_DESIGN set forum_hotPeriod = 9 where forum_id = 1");
    EXPECT_EQ(f->publish(0, "01", "de"), "");
    const std::string q = "select " + kForumColumns + " from VORPIX_FORUM_";
    EXPECT_EQ(rows(q + "LIVE where forum_site = '01' order by forum_id"),
              rows(q + "DESIGN where forum_site = '01' order by forum_id"));
    EXPECT_EQ(rows("select forum_id from VORPIX_FORUM_DESIGN where forum_site = '01'"), std::vector<std::string>{"1"});
    EXPECT_TRUE(rows("select topic_id from VORPIX_FORUM_TOPICS where topic_forumId = 4").empty());
    EXPECT_EQ(rows("select topic_title from VORPIX_FORUM_TOPICS where topic_forumId = 3"), std::vector<std::string>{"Kept"});
    // Forum 3 still has its modified mark, so publishing one website did not touch the other.
    EXPECT_EQ(rows("select forum_modified from VORPIX_FORUM_DESIGN where forum_id = 3"), std::vector<std::string>{"1"});
}

TEST_P(ForumTest, AdministrationTreeScriptIsOneLineOfValidScript) {
    // The labels carry characters that could break HTML or a script string; the doubled
    // apostrophes are SQL for a single one.
    exec("insert into VORPIX_INTERFACE_VOCAB (id, lang_label, lang_vocab1, lang_vocab3) values "
         "(90, 2577, N'Topic <&> it''s \"x\"', N''), (91, 2579, N'Wait \\ it''s', N''), (92, 2175, N'Edit', N'')");
    session().SetValue("vorpix_current_interface", Variant("en"));
    const std::string script = module<Forum>()->getScript();
    EXPECT_EQ(script.find_first_of("\r\n"), std::string::npos);
    EXPECT_EQ(script.rfind(" function Folder(", 0), 0u);
    // This label is HTML inside a script string, so it needs both kinds of escaping. The status
    // text checked next is plain script, where the backslash and the apostrophe matter.
    EXPECT_NE(script.find("'<u>Topic &lt;&amp;&gt; it\\'s &quot;x&quot; <!--!topicName!--></u>'"), std::string::npos);
    EXPECT_NE(script.find("window.status = 'Wait \\\\ it\\'s';"), std::string::npos);

    // The page's part: the tags filled and one line per reaction, 01 with an answer below it.
    HTMLTemplate page(context());
    page.setStrVal(script);
    for (const auto& [tag, value] : std::vector<std::pair<const char*, const char*>>{
             {"vorpix_pageId", "5"}, {"forum", "Talk"}, {"forumId", "1"}, {"topicId", "2"}, {"id", "0"}, {"ua", "0"},
             {"topicName", "Hello"}, {"winHeight", "400"}, {"vorpix_site", "01"}, {"vorpix_lang", "en"}})
        page.replaceTag(tag, value);
    // Taken after the common tags are filled, so both line layouts already carry the page's
    // values, and before the total block is replaced.
    const std::string mainLine = page.extractBlock("mainReaction"), subLine = page.extractBlock("reaction");
    // An entry with answers below it uses insFld and gFld, as r1 does for r2; one without uses
    // insDoc and gLnk.
    struct Line {
        const std::string* layout;
        const char *name, *parent, *id1, *id2, *reference, *image, *onOff;
    };
    std::string lines;
    for (const Line& l : {Line{&mainLine, "r1", "", "insFld", "gFld", "01", "new", "1"},
                          Line{&subLine, "r2", "r1", "insDoc", "gLnk", "01.01", "", "0"},
                          Line{&mainLine, "r3", "", "insDoc", "gLnk", "02", "", "1"}}) {
        HTMLTemplate line(context());
        line.setStrVal(*l.layout);
        for (const auto& [tag, value] : std::vector<std::pair<const char*, const char*>>{
                 {"name", l.name}, {"parent", l.parent}, {"id1", l.id1}, {"id2", l.id2}, {"value", "0"},
                 {"reactionTitle", "Re"}, {"reactionDate", "15/03/2024"}, {"reactionTotal", "0"},
                 {"reactionOffline", "0"}, {"reference", l.reference}, {"image", l.image}, {"onOff", l.onOff}})
            line.replaceTag(tag, value);
        lines += line.strVal();
    }
    page.replaceBlock("total", lines);
    ASSERT_EQ(page.strVal().find("<!--!"), std::string::npos) << page.strVal();

    // Run it over a document that records what is written. Without an engine the script goes
    // unchecked, which is a failure: scripts/install-deps installs one.
    const std::string engine = javaScriptEngine();
    ASSERT_FALSE(engine.empty()) << "no JavaScript engine (node or nodejs) on the search path; run scripts/install-deps";
    const auto file = root_ / "tree.js";
    // The script expects a browser, so document, window, top and screen are replaced by minimal
    // objects, and write collects the output. The temporary stream is destroyed at the semicolon,
    // which closes the file before the engine opens it.
    std::ofstream(file) << "var written = ''; var document = { write: function (t) { written += t; }, images: [] };\n"
                        << "var window = {}; var top = {}; var screen = {};\n"
                        << page.strVal() << "\ninitializeDocument();\n"
                        << "console.log(nEntries + ' ' + count + ' ' + (written.indexOf(\"delItem('01.01')\") > 0));\n";
    const auto out = root_ / "tree.out";
    // Error output joins tree.out, so a failing run shows the engine's message in the test report.
    ASSERT_EQ(std::system(("'" + engine + "' '" + file.string() + "' > '" + out.string() + "' 2>&1").c_str()), 0)
        << std::ifstream(out).rdbuf();
    std::string answer;
    std::getline(std::ifstream(out) >> std::ws, answer);
    EXPECT_EQ(answer, "4 1 true");  // the root and three reactions; one top-level item
}

VORPIX_DATABASE_TEST_SUITE(ForumTest);
