// Links_test.cpp - the public link rewriting: "page(" and "file(" references, vrx.asp and
// frameset.asp addresses, targets, the hyperlink check and the status handler.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <vector>

#include "cms/pageserver/tests/PageServerFixture.h"

namespace vorpix::pageserver::tests {
namespace {

using platform::com::Variant;
namespace fs = std::filesystem;

// The status handler that the rewriting puts at the end of a link's tag, with a space before the
// closing bracket. The quotes follow the address: kStatus1 goes with href="..." and kStatus2 with
// href='...'. An address without quotes also gets kStatus2, as the bare mailto case further down
// shows.
const std::string kStatus1 = " onmouseover=\"window.status=top.vorpix_empty;return true;\" >";
const std::string kStatus2 = " onmouseover='window.status=top.vorpix_empty;return true;' >";

// Gives each test a document folder on disk and matching rows in the database. The two
// deliberately differ, so a test can tell which of them a reference was found by: "Gone" has a row
// but no file, and 02/other.pdf has a file but no row.
class Links : public PageServerTest {
protected:
    void SetUp() override {
        PageServerTest::SetUp();
        // A skip in the base class only returns from the base's own SetUp, so it has to be asked
        // for here before the application and the database are used.
        if (IsSkipped()) return;
        // The process id keeps test programs running side by side apart, and the fixture's own
        // address keeps apart fixtures alive in one process.
        docs_ = fs::temp_directory_path() / ("vorpix-links-" + std::to_string(::getpid()) + "-" +
                                            std::to_string(reinterpret_cast<std::uintptr_t>(this)));
        fs::create_directories(docs_ / "01");
        fs::create_directories(docs_ / "02");
        // The space in the name is needed by the tests that write it as price%20list.pdf and
        // expect it decoded.
        std::ofstream(docs_ / "01" / "price list.pdf") << "pdf";
        std::ofstream(docs_ / "02" / "other.pdf") << "pdf";
        setApp("vorpix_doc_dir", Variant(docs_.string() + "/"));
        setApp("vorpix_doc_url", Variant("/docs/"));
        // The file names are stored without their site folder; 01 comes from doc_site. The title
        // "Prices" differs from the file name, so file(Prices) can only be found through this row.
        exec("insert into VORPIX_DOCUMENTS (doc_site, doc_type, doc_title, doc_filename, doc_size, doc_fldId) values "
             "('01', 'pdf', N'Prices', N'price list.pdf', 3, ''), ('01', 'pdf', N'Gone', N'gone.pdf', 3, '')");
    }
    void TearDown() override {
        // With an error code remove_all reports a failure instead of throwing, so the base class
        // still gets its TearDown.
        std::error_code ec;
        fs::remove_all(docs_, ec);
        PageServerTest::TearDown();
    }
    // The links of `html`; a public request that takes their page reads at once gets the same.
    std::string links(const std::string& html) {
        // First way: the request's own server object, without kept reads. This is the result the
        // callers compare with their expected text.
        std::string plain = server()->buildLinks(html, "01");
        // The second way needs a request of its own, because keepReads() changes how the current
        // one reads.
        request({});
        current_->keepReads();
        auto conn = db().connect();
        std::string kept;
        {
            // The snapshot is taken on the connection the second server object uses. It is
            // declared before that object and so outlives it, and the connection outlives both.
            platform::ado::ReadSnapshot snapshot(*conn);
            auto s = std::make_unique<cServer>(current_);
            s->connect(Variant(conn));
            kept = s->buildLinks(html, "01");
        }
        // Leaves a fresh request behind, so that the next call does not go on with the one whose
        // reads are kept.
        request({});
        // Checked here once for all tests: a caller compares only the returned text, yet both ways
        // of reading are covered.
        EXPECT_EQ(kept, plain) << html;
        return plain;
    }
    fs::path docs_;
};

// An id, a quoted id and a path name the same page: page(2), page('2') and page(01.en.01) all give
// pageId=2. With frames on the link becomes a call of top.page with id and path, whose inner
// quotes are the opposite of the attribute's, or escaped for {href}. A _blank or _parent target
// gives a frameset.asp address instead, and _parent turns into _top.
TEST_P(Links, PageReferences) {
    struct Case {
        bool frames;
        // With the check off a missing page keeps its link, so page(99) becomes pageId=99; with it
        // on only the link's text is left.
        bool check;
        const char* in;
        std::string out;
    } cases[] = {
        {false, false, "<a href=\"page(01.en.01)\">x</a>", "<a href=\"/vrx.asp?pageId=2\"" + kStatus1 + "x</a>"},
        {false, false, "<A HREF='PAGE(2)#top'>x</A>", "<A HREF='/vrx.asp?pageId=2#top'" + kStatus2 + "x</a>"},
        {false, false, "<a href=\"page('2')\">x</a>", "<a href=\"/vrx.asp?pageId=2\"" + kStatus1 + "x</a>"},
        {true, false, "<a href=\"page(2)\">x</a>", "<a href=\"javascript:top.page('2','01.en.01')\"" + kStatus1 + "x</a>"},
        {true, false, "<a href='page(01.en.01)'>x</a>", "<a href='javascript:top.page(\"2\",\"01.en.01\")'" + kStatus2 + "x</a>"},
        {true, false, "<a {href}=\"page(2)\">x</a>",
         "<a href=\"javascript:top.page(\\'2\\',\\'01.en.01\\')\"" + kStatus1 + "x</a>"},
        // Other ways of writing the address's name are made plain first.
        {false, false, "<a [HREF]=\"page(2)\">x</a>", "<a href=\"/vrx.asp?pageId=2\"" + kStatus1 + "x</a>"},
        {false, false, "<a href = \"page(2)\">x</a>", "<a href=\"/vrx.asp?pageId=2\"" + kStatus1 + "x</a>"},
        {false, false, "<a title=\"href\" Href= 'page(2)'>x</a>", "<a title=\"href\" href='/vrx.asp?pageId=2'" + kStatus2 + "x</a>"},
        {true, false, "<a href=\"page(2)\" target=\"_blank\">x</a>",
         "<a href=\"/frameset.asp?pageId=2\" target=\"_blank\"" + kStatus1 + "x</a>"},
        {true, false, "<a href=\"page(2)\" target=\"_parent\">x</a>",
         "<a href=\"/frameset.asp?pageId=2\" target=_top" + kStatus1 + "x</a>"},
        {true, false, "<a target='_Parent' href=\"page(2)\">x</a>",
         "<a target=_top href=\"/frameset.asp?pageId=2\"" + kStatus1 + "x</a>"},
        {true, false, "<a class=\"my_self\" href='page(2)'>x</a>",
         "<a class=\"my_self\" href='javascript:top.page(\"2\",\"01.en.01\")'" + kStatus2 + "x</a>"},
        // The check removes links to missing or off-line pages (the text stays) and leaves areas
        // without an address; a template tag is left alone.
        {false, true, "<a href=\"page(6)\">off</a> and <a href=\"page(99)\">gone</a>", "off and gone"},
        {false, true, "<a href=\"page(01.en.01)\">path</a>, <a href=\"page(2)\">id</a> and <a href=\"page(01.en.02.01)\">off</a>",
         "<a href=\"/vrx.asp?pageId=2\"" + kStatus1 + "path</a>, <a href=\"/vrx.asp?pageId=2\"" + kStatus1 + "id</a> and off"},
        {false, true, "<a href=\"page(01.en.02.01)\">off</a> and <a href=\"page(01.en.01)\">on</a>",
         "off and <a href=\"/vrx.asp?pageId=2\"" + kStatus1 + "on</a>"},
        {false, true, "<a href=\"page(5)\">folder</a> and <a href=\"vrx.asp?pageId=5\">its address</a>", "folder and its address"},
        {true, true, "<a href=\"page(2)\">id</a> and <a href=\"vrx.asp?pageId=2\">address</a>",
         "<a href=\"javascript:top.page('2','01.en.01')\"" + kStatus1 + "id</a> and <a href=\"/frameset.asp?pageId=2\" target=_top" +
             kStatus1 + "address</a>"},
        {false, true, "<area shape=\"rect\" href=\"page(6)\">", "<area shape=\"rect\" " + kStatus1},
        {false, true, "<a href=\"page(<!--!id!-->)\">t</a>", "<a href=\"page(<!--!id!-->)\"" + kStatus1 + "t</a>"},
        {false, false, "<a href=\"page(99)\">kept</a>", "<a href=\"/vrx.asp?pageId=99\"" + kStatus1 + "kept</a>"},
    };
    for (const auto& c : cases) {
        // Both settings are written for each case, so none depends on what the case before it left
        // behind.
        setApp("vorpix_frames", Variant(c.frames));
        setApp("vorpix_hyperlink_check", Variant(c.check));
        EXPECT_EQ(links(c.in), c.out) << c.in;
    }
}

// Links to a folder are judged by the page they finally lead to, but a link that stays names the
// folder itself: page(5) becomes pageId=5, not the id of its first page.
TEST_P(Links, AFolderIsJudgedByItsFirstPage) {
    // Products' first page is Widget, System's is the folder Shop templates (whose first page is
    // Detail), and Shop is made a folder without pages.
    setApp("vorpix_hyperlink_check", Variant(true));
    // Page 7 has nothing below it to lead to, so its links f and g stay plain text in all three
    // cases.
    exec("update VORPIX_PAGES_LIVE set Type = 'F' where pageId = 7");
    // Each folder is named in more than one way: a, b and c are page 5 by id, by path in other
    // letters and by public address; d and e are page 8 by id and path; f and g are page 7.
    const std::string text =
        "<a href=\"page(5)\">a</a> <a href=\"page(01.EN.02)\">b</a> <a href=\"vrx.asp?pageId=01.en.02\">c</a> "
        "<a href=\"page(8)\">d</a> <a href=\"page(01.en.99)\">e</a> <a href=\"page(7)\">f</a> "
        "<a href=\"/vrx.asp?pageId=7\">g</a>";
    struct Case {
        // The changes add up, so the order of the cases matters. After the first, neither 5 nor 8
        // leads to a page on line. The second brings page 6 back and with it a, b and c. The third
        // brings page 10 back, which 8 reaches through a folder in between, and with it d and e.
        const char* change;
        std::string out;
    } cases[] = {
        {"update VORPIX_PAGES_LIVE set online = 0 where pageId = 10", "a b c d e f g"},
        {"update VORPIX_PAGES_LIVE set onlineTo = '' where pageId = 6",
         "<a href=\"/vrx.asp?pageId=5\"" + kStatus1 + "a</a> <a href=\"/vrx.asp?pageId=5\"" + kStatus1 +
             "b</a> <a href=\"/vrx.asp?pageId=5\"" + kStatus1 + "c</a> d e f g"},
        {"update VORPIX_PAGES_LIVE set online = 1 where pageId = 10",
         "<a href=\"/vrx.asp?pageId=5\"" + kStatus1 + "a</a> <a href=\"/vrx.asp?pageId=5\"" + kStatus1 +
             "b</a> <a href=\"/vrx.asp?pageId=5\"" + kStatus1 + "c</a> <a href=\"/vrx.asp?pageId=8\"" + kStatus1 +
             "d</a> <a href=\"/vrx.asp?pageId=8\"" + kStatus1 + "e</a> f g"},
    };
    for (const auto& c : cases) {
        exec(c.change);
        EXPECT_EQ(links(text), c.out) << c.change;
    }
}

// With the check on, an address without a page gets the default page put in front of its other
// parameters: ?lang=en becomes ?pageId=1&lang=en. A path as pageId is turned into the id.
// Switching between vrx.asp and frameset.asp, in either direction, also sets the target to _top,
// replacing a _self that was there.
TEST_P(Links, PublicAndFrameSetAddresses) {
    // A 16-bit value is what a Variant holds for a VBScript Integer, the type a small number
    // literal has there.
    setApp("vrx_default_pageId", Variant(std::int16_t(1)));
    struct Case {
        bool frames;
        bool check;
        const char* in;
        std::string out;
    } cases[] = {
        {false, false, "<a href=\"vrx.asp\">x</a>", "<a href=\"/vrx.asp\"" + kStatus1 + "x</a>"},
        {false, true, "<a href=\"vrx.asp\">x</a>", "<a href=\"/vrx.asp?pageId=1\"" + kStatus1 + "x</a>"},
        {false, true, "<a href=\"/vrx.asp?lang=en\">x</a>", "<a href=\"/vrx.asp?pageId=1&lang=en\"" + kStatus1 + "x</a>"},
        {false, true, "<a href=\"/vrx.asp?pageId=01.en.01\">x</a>", "<a href=\"/vrx.asp?pageId=2\"" + kStatus1 + "x</a>"},
        {false, true, "<a href=\"/vrx.asp?pageId=6\">off</a>", "off"},
        {true, false, "<a href=\"/vrx.asp?pageId=2\">x</a>",
         "<a href=\"/frameset.asp?pageId=2\" target=_top" + kStatus1 + "x</a>"},
        {true, false, "<a href=\"/vrx.asp?pageId=2\" target=_self>x</a>",
         "<a href=\"/frameset.asp?pageId=2\" target=_top" + kStatus1 + "x</a>"},
        {false, false, "<a href=\"frameset.asp?pageId=2\">x</a>",
         "<a href=\"/vrx.asp?pageId=2\" target=_top" + kStatus1 + "x</a>"},
    };
    for (const auto& c : cases) {
        setApp("vorpix_frames", Variant(c.frames));
        setApp("vorpix_hyperlink_check", Variant(c.check));
        EXPECT_EQ(links(c.in), c.out) << c.in;
    }
}

// A document opens through top.popup with its site and file name when the link has no target or
// _blank, and the _blank is then taken out, which leaves its space behind. With another target the
// link goes straight to the address under /docs/. A reference that finds no document loses its
// link even with the check off.
TEST_P(Links, DocumentReferences) {
    struct Case {
        // Decides only about a title whose file is missing: file(Gone) still pops up gone.pdf
        // without the check, and is reduced to its text with it.
        bool check;
        const char* in;
        std::string out;
    } cases[] = {
        {false, "<a href=\"file(price%20list.pdf)\">p</a>",
         "<a href=\"javascript:top.popup('01','price list.pdf')\"" + kStatus1 + "p</a>"},
        {false, "<a href=\"file(Prices)\" target=\"_blank\">p</a>",  // by title; _blank pops up
         "<a href=\"javascript:top.popup('01','price list.pdf')\" " + kStatus1 + "p</a>"},
        {false, "<a href=\"file(02/other.pdf)\" target=_self>o</a>",
         "<a href=\"/docs/02/other.pdf\" target=_self" + kStatus1 + "o</a>"},
        {false, "<a href=\"file(nothing.pdf)\">n</a>", "n"},            // neither a file nor a title
        {true, "<a href=\"file(Gone)\">g</a>", "g"},                    // a title whose file is missing
        {false, "<a href=\"file(Gone)\">g</a>",
         "<a href=\"javascript:top.popup('01','gone.pdf')\"" + kStatus1 + "g</a>"},
        {false, "<a href=\"file(../../etc/passwd)\">x</a>", "x"},      // outside the folder: no document
        // A target before the address, changed or taken away, moves the address.
        {false, "<a target=\"_PARENT\" href='file(Prices)'>p</a>",
         "<a target=\"_top\" href='/docs/01/price list.pdf'" + kStatus2 + "p</a>"},
        {false, "<a target=_blank href=\"file(price%20list.pdf)\">p</a>",
         "<a  href=\"javascript:top.popup('01','price list.pdf')\"" + kStatus1 + "p</a>"},
    };
    for (const auto& c : cases) {
        setApp("vorpix_hyperlink_check", Variant(c.check));
        EXPECT_EQ(links(c.in), c.out) << c.in;
    }
}

// The kind decides what happens to the target: an outside address such as https or gopher has
// _self turned into _top, while mailto keeps it. The cases with href= inside a title or data-href
// make sure that such text neither hides the real address nor is mistaken for it.
TEST_P(Links, TheKindOfALinkComesFromWhatItsAddressBegins) {
    // Any "href=" of the tag may tell the kind, in either quote and any letter case; frames are off.
    struct Case {
        const char* in;
        std::string out;
    } cases[] = {
        {"<a href='HTTPS://x/' target=_self>x</a>", "<a href='HTTPS://x/' target=_top" + kStatus2 + "x</a>"},
        {"<a href=\"gopher://x/\" target=\"_self\">x</a>", "<a href=\"gopher://x/\" target=\"_top\"" + kStatus1 + "x</a>"},
        {"<a href=\"mailto:a@b\" target=_self>m</a>", "<a href=\"mailto:a@b\" target=_self" + kStatus1 + "m</a>"},
        {"<a href=mailto:a@b target=_self>m</a>", "<a href=mailto:a@b target=_self" + kStatus2 + "m</a>"},
        {"<a title=\"href=x\" href='page(2)'>x</a>", "<a title=\"href=x\" href='/vrx.asp?pageId=2'" + kStatus2 + "x</a>"},
        {"<a data-href='x' HREF=\"File(welcome.txt)\">d</a>", "d"},  // a document, here a missing one
        {"<a href='/FRAMESET.asp?pageId=2'>f</a>", "<a href='/vrx.asp?pageId=2' target=_top" + kStatus2 + "f</a>"},
        // An address in another attribute counts too, and a public address before an outside one.
        {"<a href=\"ftp://x/\" title=\"href='vrx.asp'\">t</a>", "<a href=\"ftp://x/\" title=\"href='/vrx.asp'\"" + kStatus1 + "t</a>"},
    };
    for (const auto& c : cases) EXPECT_EQ(links(c.in), c.out) << c.in;
}

TEST_P(Links, TheWalkOverTheText) {
    // The head is left alone; template tags inside attributes do not end a tag; a link without
    // its end tag ends the link walk while areas are still rewritten.
    std::string head = "<head><a href=\"page(2)\">h</a></head>";
    // The page reference in the head comes back unchanged, although the same link in the body
    // would be rewritten.
    EXPECT_EQ(links(head + "<body>"), head + "<body>");
    // The template tag contains a closing bracket of its own; taken for the end of the link's tag,
    // it would put the status handler inside the title.
    EXPECT_EQ(links("<a href=\"page(2)\" title=\"<!--!t!-->\">x</a>"),
              "<a href=\"/vrx.asp?pageId=2\" title=\"<!--!t!-->\"" + kStatus1 + "x</a>");
    // The unclosed link keeps its raw page(2), but the area after it still gets its status
    // handler.
    EXPECT_EQ(links("<a href=\"page(2)\">open <area href=\"mailto:x@y\">"),
              "<a href=\"page(2)\">open <area href=\"mailto:x@y\"" + kStatus1);
    // A line break after the "a" instead of a space means the tag is not taken for a link, so even
    // its page reference stays as written.
    EXPECT_EQ(links("<a\nhref=\"page(2)\">x</a>"), "<a\nhref=\"page(2)\">x</a>");
    // A tag with its own onmouseover keeps it and gets no second one, but its target is still
    // rewritten.
    EXPECT_EQ(links("<a href=\"http://x/\" target=_parent onmouseover=\"f()\">x</a>"),
              "<a href=\"http://x/\" target=_top onmouseover=\"f()\">x</a>");
    EXPECT_EQ(links("<a href=\"mailto:a@b\" target=\"_parent\">m</a>"),
              "<a href=\"mailto:a@b\" target=\"_top\"" + kStatus1 + "m</a>");
    EXPECT_EQ(links(""), "");
}

TEST_P(Links, APageOrDocumentNamedAgainIsJudgedAsTheFirstTime) {
    // A page's links name the same pages and documents again and again: each of them comes out as
    // it does alone, and a page taken off line is judged anew by the next request.
    setApp("vorpix_hyperlink_check", Variant(true));
    // One of each outcome: links that stay, by id, path and public address, an off-line page, a
    // document found by title, a document whose file is missing, and an area that loses its
    // address.
    const std::vector<std::string> each = {
        "<a href=\"page(2)\">a</a>",           "<a href=\"page(01.en.01)\">b</a>", "<a href=\"page(6)\">off</a>",
        "<a href=\"/vrx.asp?pageId=2\">c</a>", "<a href=\"file(Prices)\">p</a>",   "<a href=\"file(Gone)\">g</a>",
        "<area href=\"page(99)\">"};
    std::string text, alone;
    // Three rounds put each link into the text three times, so the second and third can be
    // answered from what the first one found out. Both strings grow in the same order and with the
    // same spaces, or the comparison below would fail for the layout alone.
    for (int round = 0; round < 3; ++round)
        for (const auto& link : each) {
            text += link + " ";
            // Each link goes through a call of its own, and so through requests of its own, which
            // gives the result without any earlier mention of the page.
            alone += links(link) + " ";
        }
    EXPECT_EQ(links(text), alone);
    exec("update VORPIX_PAGES_LIVE set online = 0 where pageId = 2");
    // The call before ended by starting a new request, so nothing it learnt about page 2 may still
    // count here. Id and path are both asked, because a remembered answer could survive under one
    // of them only.
    EXPECT_EQ(links("<a href=\"page(2)\">a</a> <a href=\"page(01.en.01)\">b</a>"), "a b");
}

// Parameterized tests run only for the parameters their suite is instantiated with, so a new
// TEST_P of this fixture needs no further registration.
VORPIX_DATABASE_TEST_SUITE(Links);

}  // namespace
}  // namespace vorpix::pageserver::tests
