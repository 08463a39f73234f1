// HTMLTemplate_test.cpp - the template engine over a fixture file, its browser blocks, files and
// error page, and its page lookups over the test installation.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <random>
#include <fstream>
#include <sstream>

#include "cms/core/HTMLTemplate.h"
#include "cms/testsupport/TestInstallation.h"
#include "platform/com/ComError.h"
#include "platform/vb/Conversions.h"

using namespace vorpix;
using platform::com::Variant;
namespace asp = platform::asp;
namespace vb = platform::vb;

namespace {

// Drives the template engine through in-memory request contexts: a test picks a user agent, gives
// the engine a text or a fixture file, calls its members and compares the text that results.
// contextFor builds that context and can hand back the response, so that the error page can be
// read. Two tests take the plain functions of vorpix::markup as the measure and apply the same
// edits to a string beside the engine. The page lookup tests at the end use the context and the
// connection of the test installation instead, and call connect before they look up a page.
std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// A caller that passes response gets the same object the context writes to, and can read body,
// content type and charset after the call under test has thrown. With the default null the output
// is simply not handed back.
std::shared_ptr<asp::ObjectContext> contextFor(const std::string& userAgent,
                                               std::shared_ptr<asp::MemoryResponse>* response = nullptr) {
    asp::RequestData data;
    data.headers = {{"User-Agent", userAgent}};
    auto session = std::make_shared<asp::MemorySession>("S");
    auto app = std::make_shared<asp::MemoryApplication>();
    // The error page test expects this value twice, in the page's meta element and as the
    // response's CharSet.
    app->SetValue("vorpix_interface_charset", Variant("iso-8859-1"));
    auto out = std::make_shared<asp::MemoryResponse>(session);
    if (response) *response = out;
    return std::make_shared<asp::ObjectContext>(session, app, std::make_shared<asp::MemoryRequest>(data), out,
                                                std::make_shared<asp::MemoryServer>());
}

const std::string kData = VORPIX_TEST_DATA;

}  // namespace

// The steps run in the order a page would use them, on one text. The outcome is compared as a
// whole with the expected file, byte for byte, since readFile opens it in binary mode and line
// ends count too.
TEST(HTMLTemplate, FillsTheFixtureTemplate) {
    HTMLTemplate t(contextFor("Mozilla/4.0 (compatible; MSIE 6.0)"));
    ASSERT_TRUE(t.load(kData + "/markup.html"));
    t.replaceTag("title", "welcome &amp; more", "u");
    t.replaceAllBlocks("nav_i", "<b>nav</b>");
    // The block's inner text has to be taken out before replaceBlock below puts the finished list
    // in its place. Each row is filled in a template of its own, so the name tag in the page's own
    // copy of the block stays untouched until then.
    std::string item = t.extractBlock("item");
    std::string list;
    for (const char* name : {"A", "B"}) {
        HTMLTemplate row(contextFor(""));
        row.setStrVal(item);
        row.replaceTag("name", name);
        list += row.strVal();
    }
    t.replaceBlock("item", list);
    // The argument is evaluated before the call, so the extract still reads the old text, and the
    // block ends up as its own content in square brackets.
    t.replaceCustomBlock("from", "to", "[" + t.extractCustomBlock("from", "to") + "]");
    t.emailToLinks();
    EXPECT_EQ(t.strVal(), readFile(kData + "/markup.expected.html"));
    EXPECT_EQ(t.browser(), "IE");
}

// Loading keeps the block of the browser's family and drops the other one. An agent that is empty
// or names no known browser counts as IE: "curl/8.0" keeps "IE only" and loses "NS only", while
// the Firefox agent does the reverse.
TEST(HTMLTemplate, BrowserFamilyFromTheUserAgent) {
    struct Case {
        const char* agent;
        const char* family;
        bool keepsIE;
    } cases[] = {
        {"Mozilla/4.0 (compatible; MSIE 5.5; Windows 98)", "IE", true},
        {"Mozilla/5.0 (X11; Linux x86_64) Firefox/115.0", "NS", false},
        {"", "IE", true},
        {"curl/8.0", "IE", true},
    };
    for (const auto& c : cases) {
        HTMLTemplate t(contextFor(c.agent));
        EXPECT_EQ(t.browser(), c.family) << c.agent;
        ASSERT_TRUE(t.load(kData + "/markup.html"));
        EXPECT_EQ(t.strVal().find("IE only") != std::string::npos, c.keepsIE) << c.agent;
        EXPECT_EQ(t.strVal().find("NS only") != std::string::npos, !c.keepsIE) << c.agent;
        EXPECT_EQ(t.blockExists(c.keepsIE ? "IE" : "NS"), true) << "the kept family's markers stay";
    }
}

TEST(HTMLTemplate, AnswersFollowEveryChangeOfTheText) {
    // Each case asks about markers, changes the text, and asks again: the second answers must come
    // from the changed text.
    const std::string text = "<!--!p_start!-->1<!--!p_end!--><!--!q_start!-->2<!--!q_end!--><!--!t!-->x<!--!T!-->";
    // The flags p, q and t say whether the block or tag is still found after the change. Names
    // match in any letter case, which decides several rows: replaceTag on t removes both t and T,
    // so t is false, but with a count of 1 the second marker T remains and t is true. The custom
    // block from q_start to t takes q_end with it, so q is gone while T survives.
    struct Case {
        const char* what;
        std::function<void(HTMLTemplate&)> change;
        bool p, q, t;
        const char* q_inner;  // extractBlock("q") when q stays
    } cases[] = {
        {"replaceBlock", [](HTMLTemplate& h) { h.replaceBlock("p", "a longer text than before"); }, false, true, true, "2"},
        {"replaceAllBlocks", [](HTMLTemplate& h) { h.replaceAllBlocks("P", ""); }, false, true, true, "2"},
        {"replaceTag", [](HTMLTemplate& h) { h.replaceTag("t", "<!--!p_start!-->"); }, true, true, false, "2"},
        {"replaceTag once", [](HTMLTemplate& h) { h.replaceTag("t", "", "", 1); }, true, true, true, "2"},
        {"replaceCustomBlock", [](HTMLTemplate& h) { h.replaceCustomBlock("q_start", "t", ""); }, true, false, true, ""},
        {"removeTags", [](HTMLTemplate& h) { h.removeTags(); }, false, false, false, ""},
        {"setStrVal", [](HTMLTemplate& h) { h.setStrVal("<!--!q_start!-->new<!--!q_end!-->"); }, false, true, false, "new"},
        {"load", [](HTMLTemplate& h) { h.load(kData + "/markup.html"); }, false, false, false, ""},
    };
    for (const auto& c : cases) {
        HTMLTemplate h(contextFor(""));
        h.setStrVal(text);
        // These questions come first on purpose: they make the engine search the original text, so
        // an answer kept from then would show up as wrong after the change.
        EXPECT_TRUE(h.blockExists("p") && h.blockExists("q") && h.tagExists("t")) << c.what;
        EXPECT_EQ(h.extractBlock("q"), "2") << c.what;
        c.change(h);
        EXPECT_EQ(h.blockExists("p"), c.p) << c.what;
        EXPECT_EQ(h.tagExists("t"), c.t) << c.what;
        EXPECT_EQ(h.blockExists("q"), c.q) << c.what;
        // Extracting a block that is absent ends the response with an exception, so the inner text
        // is asked for just where q is expected to stay.
        if (c.q) {
            EXPECT_EQ(h.extractBlock("q"), c.q_inner) << c.what;
        }
    }
    // Markers that a replacement makes at its seams, before it and after it.
    struct Seam {
        // In each row the pieces around the replaced part join into the marker u. In the second,
        // "<!-" replaces the tag t and meets "-!u!-->", which gives "<!--!u!-->"; in the fifth, an
        // empty replacement brings "<!--!u" and "!-->" together.
        const char* text;
        std::function<void(HTMLTemplate&)> change;
    } seams[] = {
        {"<!--<!--!t!-->!u!-->", [](HTMLTemplate& h) { h.replaceTag("t", ""); }},
        {"<!--!t!-->-!u!-->", [](HTMLTemplate& h) { h.replaceTag("t", "<!-"); }},
        {"<!<!--!b_start!-->x<!--!b_end!-->-!u!-->", [](HTMLTemplate& h) { h.replaceBlock("b", "-"); }},
        {"<!--<!--!b_start!-->x<!--!b_end!-->!u!-->", [](HTMLTemplate& h) { h.replaceAllBlocks("b", ""); }},
        {"<!--!u<!--!t!-->!-->", [](HTMLTemplate& h) { h.replaceTag("t", ""); }},
        {"<!--!u<!--!b_start!--><!--!b_end!-->!-->", [](HTMLTemplate& h) { h.replaceBlock("b", ""); }},
    };
    for (const auto& c : seams) {
        HTMLTemplate h(contextFor(""));
        h.setStrVal(c.text);
        // Asked before the edit so that a "not found" is already known to the engine; the same
        // question must turn true once the seam has made the marker.
        EXPECT_FALSE(h.tagExists("u")) << c.text;
        c.change(h);
        EXPECT_EQ(h.strVal(), "<!--!u!-->") << c.text;
        EXPECT_TRUE(h.tagExists("u")) << c.text;
    }
    // A tag found first and then replaced: the replacement starts where the tag was found.
    HTMLTemplate h(contextFor(""));
    h.setStrVal("a<!--!t!-->b<!--!T!-->c");
    ASSERT_TRUE(h.tagExists("t"));
    // The tag was found as t and is replaced as T, so the found position has to serve for the
    // other letter case as well. The mode "u" puts the replacement in upper case and leaves the
    // text around it alone: x becomes X, while a, b and c stay small.
    h.replaceTag("T", "x", "u");
    EXPECT_EQ(h.strVal(), "aXbXc");
}

TEST(HTMLTemplate, AnswersAsThePlainMarkupOverRandomEdits) {
    // The engine keeps its last search and an index of the text's markers; over random texts and
    // edits (markers made and broken at the seams of replacements, letter case, characters outside
    // ASCII that fold to a marker's letters) it must answer and edit exactly as the plain functions.
    namespace markup = vorpix::markup;
    const std::vector<std::string> pieces = {"<!--!", "!-->", "<!--", "<!-", "<!", "-!", "!", "-", "<", "a", "A", "b",
                                             "i", "\xC4\xB0",
                                             "_start", "_end", "_1", "_2", "x", "\xC3\xA9", "<!--!a!-->",
                                             "<!--!b_start!-->", "<!--!b_end!-->", "<!--!a_1!-->",
                                             // names of a word's length and about the longest the index
                                             // hashes, and longer
                                             "<!--!kkkkkkkk!-->", "<!--!" + std::string(64, 'm') + "!-->",
                                             std::string(40, 'm'), "M", "\xE2\x84\xAA"};
    const std::vector<std::string> names = {"a", "A", "b", "i", "a_1", "b_i", "x", "KKKKKKKK",
                                            std::string(64, 'm'), std::string(65, 'M'), std::string(80, 'm'),
                                            "\xE2\x84\xAA" "kkkkkkk"};
    // The seed is fixed and the draws use a plain remainder, not a library distribution, so the
    // same sequence of texts and edits comes up on every run and a failure can be repeated.
    std::mt19937 random(30);
    auto pick = [&](const std::vector<std::string>& from) { return from[random() % from.size()]; };
    auto textOf = [&](int n) {
        std::string t;
        for (int k = 0; k < n; ++k) t += pick(pieces);
        return t;
    };
    for (int round = 0; round < 1000; ++round) {
        std::string plain = textOf(24);
        // One engine object lives through the 25 steps of a round, so what it remembers from one
        // step is carried into the next. A new object for each step would leave the kept search
        // and index untested.
        HTMLTemplate h(contextFor(""));
        h.setStrVal(plain);
        for (int step = 0; step < 25; ++step) {
            const std::string name = pick(names);
            // Between zero and three pieces, so a replacement may be empty or may itself bring in
            // markers or parts of them.
            const std::string with = textOf(static_cast<int>(random() % 4));
            // By the time an assertion fails, plain may have been edited already; this copy shows
            // the text the step started from.
            const std::string before = plain;
            switch (random() % 6) {
            case 0: ASSERT_EQ(h.blockExists(name), markup::blockExists(plain, name)) << before << " / " << name; break;
            case 1: ASSERT_EQ(h.tagExists(name), markup::tagExists(plain, name)) << before << " / " << name; break;
            case 2: ASSERT_EQ(h.iTagExists(name), markup::iTagExists(plain, name)) << before << " / " << name; break;
            case 3: {
                // Gives -1, 0 or 1. Both sides get the same count, so the limit on replacements is
                // compared as well as the text.
                const int count = static_cast<int>(random() % 3) - 1;
                h.replaceTag(name, with, "", static_cast<std::int16_t>(count));
                markup::replaceTag(plain, name, with, count);
                break;
            }
            case 4:
                // The guard is needed because a missing block makes the engine write its error
                // page and throw, which would end the test instead of comparing an edit.
                if (markup::blockExists(plain, name)) {
                    ASSERT_EQ(h.extractBlock(name), plain.substr(markup::findBlock(plain, name)->innerBegin,
                                                                 markup::findBlock(plain, name)->innerEnd -
                                                                     markup::findBlock(plain, name)->innerBegin));
                    h.replaceBlock(name, with);
                    markup::replaceBlock(plain, name, with);
                }
                break;
            // Drawn for the value 5. It needs no guard: replacing all blocks of a name that is
            // absent has to return normally here, with the text equal on both sides.
            default:
                h.replaceAllBlocks(name, with);
                markup::replaceAllBlocks(plain, name, with);
            }
            // Checked after questions as well as edits, so a lookup that altered the text would
            // fail at its own step.
            ASSERT_EQ(h.strVal(), plain) << before << " / " << name << " / " << with;
        }
    }
}

TEST(HTMLTemplate, AnswersFollowAnEditInsideAMarkersName) {
    // A replacement inside the text after a head (a marker's name, its close, the head itself)
    // changes what that head starts, up to the longest name away from it.
    namespace markup = vorpix::markup;
    // The name is 55 characters long and "<!--!x" adds 6, so the first head is followed by 61
    // characters before the first close. Removing the tag x then leaves a marker with the
    // 55-character name, and the edit lies 55 characters behind the head it affects.
    const std::string longName = "a" + std::string(54, 'b');  // with "<!--!x" after it, still hashed
    // The tag is replaced by with, and the change falls inside or beside another marker. In the
    // third row "<!--!a!-" and "->" meet once x is removed and form the marker a; in the last row
    // the marker ab turns into "<!--!a", which has no close and so names no tag.
    struct Case {
        std::string text, tag, with;
    } cases[] = {
        {"<!--!a<!--!x!-->!-->", "x", ""},                     // the name shortened to a marker's
        {"<!--!ab<!--!x!-->", "x", "!-->"},                    // a close given to a head without one
        {"<!--!a!-<!--!x!-->->", "x", ""},                      // a close put together at the seam
        {"<!-<!--!x!-->-!y!-->", "x", ""},                      // a head put together at the seam
        {"<!--!" + longName + "<!--!x!-->!-->", "x", ""},     // the longest name away
        {"<!--!A<!--!x!-->b!-->", "x", "B"},                   // letters of another case
        {"<!--!ab!-->", "ab", "<!--!a"},                        // a head left without a close
    };
    const std::string names[] = {"a", "ab", "y", "x", longName, "b"};
    for (const auto& c : cases) {
        HTMLTemplate h(contextFor(""));
        h.setStrVal(c.text);
        ASSERT_TRUE(h.tagExists(c.tag)) << c.text;  // the index made before the edit
        h.replaceTag(c.tag, c.with);
        std::string plain = c.text;
        markup::replaceTag(plain, c.tag, c.with);
        ASSERT_EQ(h.strVal(), plain);
        // No answers are written out by hand: the plain functions give them for the edited text.
        // Asking for several names also catches a marker that the edit should have removed but the
        // engine still finds.
        for (const auto& name : names) {
            EXPECT_EQ(h.tagExists(name), markup::tagExists(plain, name)) << plain << " / " << name;
            EXPECT_EQ(h.iTagExists(name), markup::iTagExists(plain, name)) << plain << " / " << name;
        }
    }
}

// Extracting or replacing a missing block writes the error page to the response and throws
// ResponseEnd, so nothing after the call runs. A custom block is named in the message by both its
// ends, as "a...b".
TEST(HTMLTemplate, AMissingBlockWritesTheErrorPageAndEndsTheResponse) {
    struct Case {
        std::function<void(HTMLTemplate&)> call;
        const char* what;
    } cases[] = {
        {[](HTMLTemplate& t) { t.extractBlock("missing"); }, "Block \"missing\" not found"},
        {[](HTMLTemplate& t) { t.replaceBlock("missing", "x"); }, "Block \"missing\" not found"},
        {[](HTMLTemplate& t) { t.extractCustomBlock("a", "b"); }, "Custom block \"a...b\" not found"},
        {[](HTMLTemplate& t) { t.replaceCustomBlock("a", "b", "x"); }, "Custom block \"a...b\" not found"},
    };
    for (const auto& c : cases) {
        std::shared_ptr<asp::MemoryResponse> response;
        HTMLTemplate t(contextFor("", &response));
        // Marker a is present but b is not, so the custom block from a to b has a beginning
        // without an end and counts as missing.
        t.setStrVal("<!--!a!--> no end");
        EXPECT_THROW(c.call(t), platform::com::ResponseEnd);
        EXPECT_EQ(response->Body(),
                  std::string("<html><head><meta http-equiv=\"Content-Type\" content=\"text/html; charset=iso-8859-1\">"
                              "</head><body><div align=center><font size=2 color=#ff0000 face=Arial><br><br><br><b>") +
                      c.what + " !</b></font></div></body></html>");
        EXPECT_EQ(response->ContentType(), "text/html");
        EXPECT_EQ(response->CharSet(), "iso-8859-1");
        // The failed call leaves the template's text as it was; the error page goes to the
        // response alone.
        EXPECT_EQ(t.strVal(), "<!--!a!--> no end");
    }
}

TEST(HTMLTemplate, FilesMissingSavedAndLoadedAgain) {
    HTMLTemplate t(contextFor(""));
    t.setStrVal("left over");
    // A failed load returns false and also empties the text, so that "left over" cannot be taken
    // for the content of the file asked for.
    EXPECT_FALSE(t.load(kData + "/no-such-template.html"));
    EXPECT_EQ(t.strVal(), "");

    // The process id in the name keeps test processes running at the same time out of each other's
    // folder.
    auto folder = std::filesystem::temp_directory_path() / ("vorpix-tpl-" + std::to_string(getpid()));
    std::filesystem::create_directories(folder);
    for (bool unicode : {false, true}) {
        t.setStrVal("caf\xC3\xA9 \xE2\x82\xAC <!--!x!-->");
        std::string name = (folder / (unicode ? "u.html" : "a.html")).string();
        ASSERT_TRUE(t.save(name, unicode));
        // The format given to load has to fit the way the file was saved: -1 for the Unicode file,
        // -2 for the other. Both must bring back the accented letter and the euro sign, and the
        // saved file ends with a line break that was not in the text, hence the "\r\n" expected
        // below.
        ASSERT_TRUE(t.load(name, unicode ? -1 : -2));
        EXPECT_EQ(t.strVal(), "caf\xC3\xA9 \xE2\x82\xAC <!--!x!-->\r\n");
    }
    // Saving does not create missing folders; it reports the failure by returning false.
    EXPECT_FALSE(t.save((folder / "no" / "such" / "folder.html").string()));
    std::filesystem::remove_all(folder);
}

TEST(HTMLTemplate, AFileRewrittenAtOnceWithTheSameSizeIsReadAgain) {
    // An administrator's edit shows at the next view, however soon and whatever its size.
    auto folder = std::filesystem::temp_directory_path() / ("vorpix-tpl-again-" + std::to_string(getpid()));
    std::filesystem::create_directories(folder);
    const std::string name = (folder / "page.html").string();
    // The three texts have the same length, so the file's size does not tell one from the next.
    // The IE agent makes load drop the NS block, which leaves the first 10 characters, such as
    // "<p>one</p>".
    for (const char* text : {"<p>one</p><!--!NS_start!-->n<!--!NS_end!-->", "<p>two</p><!--!NS_start!-->n<!--!NS_end!-->",
                             "<p>six</p><!--!NS_start!-->n<!--!NS_end!-->"}) {
        // The stream is a temporary that closes at the end of this statement, so the text is in
        // the file before the first load opens it.
        std::ofstream(name, std::ios::binary | std::ios::trunc) << text;
        // The second view uses a new template on an unchanged file and must give the same text as
        // the first.
        for (int view = 0; view < 2; ++view) {
            HTMLTemplate t(contextFor("MSIE 6.0"));
            ASSERT_TRUE(t.load(name));
            EXPECT_EQ(t.strVal(), std::string(text, 10));
                    }
    }
    std::filesystem::remove_all(folder);
}

TEST(HTMLTemplate, MemberErrorTextsAndNoContext) {
    HTMLTemplate t(contextFor(""));
    t.setStrVal("<!--!n_70000!-->");
    try {
        // The marker n_70000 carries a number too large for the member's conversion. The error
        // comes out with the member's name put before its own text, "Overflow".
        t.iTagExists("n");
        FAIL();
    } catch (const platform::com::ComError& e) {
        EXPECT_EQ(e.number(), 40000);
        EXPECT_EQ(e.description(), "Error in function iTagExists !\r\nOverflow");
    }
    // The input is a\'b" and each of the backslash, the single quote and the double quote gets a
    // backslash before it, giving a\\\'b\".
    EXPECT_EQ(t.jsEncode("a\\'b\""), "a\\\\\\'b\\\"");
    // While this scope lasts there is no current context, and the constructor without arguments,
    // which depends on one, has to throw.
    asp::ObjectContext::Scope none(nullptr);
    EXPECT_THROW(HTMLTemplate{}, platform::com::ComError);
}

// Adds nothing to the base, but gives these tests a suite name of their own; the macro at the end
// of the file needs it to instantiate them, and TEST_P tests do not run without that.
class HTMLTemplateDb : public testsupport::InstallationTest {};

// The result is the id of the sub page whose template was loaded, or -1. The page may be given by
// id or by tree path in any letter case, and the title matches whatever its case and outer blanks:
// " detail " finds page 10 as "Detail" does.
TEST_P(HTMLTemplateDb, ApplicationSubPageTemplates) {
    struct Case {
        const char* ident;
        const char* title;
        const char* mode;
        double want;
        const char* marker;  // text of the template loaded
    } cases[] = {
        {"7", "Detail", "L", 10, "class=\"detail\""},
        {"01.EN.03", " detail ", "d", 10, "class=\"detail\""},
        {"7", "Summary", "L", 11, "class=\"content\""},  // template inherited from the root
        {"7", "Nothing", "L", -1, nullptr},
        {"1", "Detail", "L", -1, nullptr},  // the root has no system folder
        {"0", "Detail", "L", -1, nullptr},
        {"01.en.77", "Detail", "L", -1, nullptr},
    };
    // One template serves the whole table, so the row "Nothing", which follows a successful load,
    // also proves that a failed lookup clears the earlier text.
    HTMLTemplate t(context());
    t.connect(connVar());
    for (const auto& c : cases) {
        EXPECT_EQ(t.loadAppTpl(c.ident, c.title, c.mode), c.want) << c.ident << " " << c.title;
        if (c.marker)
            EXPECT_NE(t.strVal().find(c.marker), std::string::npos) << c.title;
        else
            EXPECT_EQ(t.strVal(), "");
    }
    exec("update VORPIX_PAGES_LIVE set template = -1 where pageId = 10");
    // The mode is left out here, and a change to the live row alters the result, so the default
    // reads the live copy.
    EXPECT_EQ(t.loadAppTpl("7", "Detail"), -1);
    // Gives page 10 its template back, so that the next -1 comes from the missing file and not
    // from the page row.
    exec("update VORPIX_PAGES_LIVE set template = 2 where pageId = 10");
    exec("update VORPIX_TEMPLATES set tpl_filename = N'gone.html' where tpl_id = 2");
    EXPECT_EQ(t.loadAppTpl("7", "Detail"), -1);
    EXPECT_EQ(t.strVal(), "");
    // A stored name that leads out of the templates' folder names no template, though the file it
    // leads to is there.
    const std::string startup = "../../../global.asa";
    // Without this check a -1 below might mean no more than that the file is absent. The path
    // climbs from the site and language folder, 01/en, to the start-up file.
    ASSERT_TRUE(std::filesystem::exists(vb::TextOf(application().Value("vorpix_contentTemplates_dir")) + "01/en/" + startup));
    // The same start-up file is named once by a relative path and once by its full path; both are
    // refused.
    for (const std::string& name : {startup, testsupport::testInstallationFolder() + "global.asa"}) {
        exec("update VORPIX_TEMPLATES set tpl_filename = N'" + name + "' where tpl_id = 2");
        EXPECT_EQ(t.loadAppTpl("7", "Detail"), -1) << name;
        EXPECT_EQ(t.strVal(), "") << name;
    }
}

TEST_P(HTMLTemplateDb, SyncFramesAndPageIdentity) {
    HTMLTemplate t(context());
    t.connect(connVar());
    EXPECT_EQ(t.getNodeId(3), "01.en.01.01");
    EXPECT_EQ(t.getPageId("01.en.01.01"), 3);
    // Two closing tags in different letter case show that the script goes in before each of them,
    // and that the closing tag is written back in small letters.
    const std::string page = "<body>a</body><BODY>b</BODY>";
    t.setStrVal(page);
    t.syncFrames("3");
    EXPECT_EQ(t.strVal(), page);  // frames are off in the test installation
    application().SetValue("vorpix_frames", Variant(true));
    // With frames switched on, a path that names no page still leaves the text alone.
    t.syncFrames("01.en.99.01.77");
    EXPECT_EQ(t.strVal(), page);
    // The blanks and capitals are gone in the script, which carries the page's id, 3, and its path
    // 01.en.01.01.
    t.syncFrames(" 01.EN.01.01 ");
    const std::string script =
        "<script language=\"JavaScript\">if (window.top.navigation) {window.top.navigation('3','01.en.01.01')}</script>"
        "</body>";
    EXPECT_EQ(t.strVal(), "<body>a" + script + "<BODY>b" + script);
}

VORPIX_DATABASE_TEST_SUITE(HTMLTemplateDb);
