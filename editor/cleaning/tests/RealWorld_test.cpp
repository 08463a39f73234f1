// RealWorld_test.cpp - documents as people bring them, cleaned in the editor control (headless)
// by the command "cmdclean" as its toolbar sends it: Word 2000 and later HTML, a page from
// another editor; undo after a clean, Word HTML and plain text pasted, a clean that fails.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "editor/cleaning/CleanHtml.h"
#include "editor/cleaning/tests/CleanRig.h"
#include "editor/commands/Standard.h"
#include "editor/control/DhtmlEdit.h"
#include "editor/control/tests/ScrivaneFixture.h"
#include "editor/foundation/ContextMenu.h"
#include "editor/foundation/DOMFilterService.h"
#include "editor/foundation/Framework.h"
#include "platform/dom/Clipboard.h"
#include "platform/vb/Strings.h"

using namespace scrivane;
using namespace scrivane::testing;
namespace fs = std::filesystem;

namespace {

std::string Read(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// Lower case, without line breaks: what the expectations compare with.
std::string Flat(std::string s) {
    s = platform::vb::LCase(s);
    std::erase(s, '\r');
    std::erase(s, '\n');
    return s;
}

// One editor control over the tests' configuration with `features` added to its features.
struct CleaningEditor {
    ScrivanePage page{true, registerCommandFeatures};
    fs::path config = fs::temp_directory_path() /
                      ("clean-config-" + std::to_string(::getpid()) + "-" +
                       ::testing::UnitTest::GetInstance()->current_test_info()->name() + ".xml");
    Scrivane* control = nullptr;

    // `features` goes into the configuration's features element, `standard` into its standard
    // feature; with `customTags` the editor protects custom tags through that collection.
    explicit CleaningEditor(const std::string& document, const std::string& features = {},
                            const std::string& standard = {}, std::shared_ptr<ICustomTagsColl> customTags = nullptr,
                            const std::string& standardAttributes = {}) {
        registerCleaning(CEditorClasses::Instance());
        CEditorClasses::Instance().CustomTags = nullptr;
        if (customTags) CEditorClasses::Instance().CustomTags = [customTags](CFramework&) { return customTags; };
        std::string xml = Read(fs::path(VORPIX_TEST_DATA) / "editor.xml");
        xml.replace(xml.find("</standard>"), 11, standard + "</standard>");
        xml.replace(xml.find("<standard>"), 10, "<standard " + standardAttributes + ">");
        xml.replace(xml.find("</features>"), 11, features + "</features>");
        std::ofstream(config) << xml;
        platform::ui::PropertyBag bag;
        bag.WriteProperty("Config", config.string());
        control = &page.create(&bag);
        control->setDocument(document);
        control->Show();
        page.run([&] { return control->ReadySignalled(); });
    }
    ~CleaningEditor() {
        page.form.reset();
        CEditorClasses::Instance().CustomTags = nullptr;
        std::error_code ec;
        fs::remove(config, ec);
    }
    CDhtmlEdit& surface() { return *control->Framework()->Editor(); }
    // The document in the window, as the editing component holds it.
    std::string live() { return surface().RawDocument(); }
    // The same with its custom tags given back.
    std::string unprotected() {
        std::string doc = live();
        if (CDOMFilterService* filter = control->Framework()->SurfaceFace().DOMFilter()) filter->UnprotectHtml(doc);
        return doc;
    }
    platform::dom::EditingComponent& component() { return *control->EditingHost()->Component(); }
};

}  // namespace

TEST(RealWorld, DocumentsCleanedInTheEditor) {
    struct Case {
        const char* name;
        const char* file;
        const char* features;
        const char* standard;
        bool customTags;
        std::vector<std::string> present, absent;  // in the lower-cased document (absent: its body) after the clean
    } cases[] = {
        {"Word 2000: lists from list paragraphs, its head kept, Word's classes and properties taken out, its other "
         "styles kept as configured",
         "word2000.html", "", "", false,
         {"<title>quarterly report</title>", "<ol type=\"1\"><li>north</li><li>south <ol type=\"a\"><li>coast</li></ol></li>"
          "<li>west</li></ol>", "<ul><li>travel <span style=\"color:red\">down</span></li><li>office</li></ul>",
          "report_files/image002.gif", "<p>&nbsp;</p>"},
         {"mso-", "msonormal", "<o:p>", "supportlists", "supportemptyparas", "&#183;", "7.0pt"}},
        {"Word 2000 with its classes and styles removed", "word2000.html", "",
         "<style preservewordstyles=\"no\" preservewordclasses=\"no\"/>", false,
         {"<ol type=\"1\"><li>north</li>", "<body lang=\"en-us\">", "<p>sales rose in <b>every</b> region.</p>",
          "<span>down</span>"},
         {"class=\"msonormal\"", "style=\"", "style='", "<o:p>"}},
        {"later Word: numbers in spans of their own, items keep all their text, Word's language spans go",
         "word2003.html", "", "", false,
         {"<ol type=\"1\"><li>open the <b>lid</b></li><li>close it</li></ol>", "<p>done.</p>"},
         {"mso-", "msonormal", "[if !supportlists]", "<o:p>", "<span"}},
        {"a word processor's lists as its clipboard gives them: bullets of three fonts nested, numbers, a list in "
         "a table's cell; every marker and bullet character goes, the footnote stays",
         "word-lists.html", "", "", false,
         {"<ul><li>boots <ul><li>dry socks <ul><li>wool ones</li></ul></li></ul></li><li>a map</li></ul>",
          "<ol type=\"1\"><li>walk <b>north</b></li><li>rest</li></ol>", "<ul><li>tea</li></ul>", "for two days."},
         {"supportlists", "mso-list", "\xc2\xb7", "&#183;", "&middot;", "\xc2\xa7", "&#167;", "&sect;", ">o<", "7.0pt",
          "<o:p>", "ignore"}},
        {"another editor's page: tags reduced, custom tags, server blocks and its own processing untouched",
         "othereditor.html", "<clean reducetags=\"yes\"/>", "", true,
         {"<title>offers</title>", "<?php include \"header.php\"; ?>", "<font face=\"arial\"><b>today</b> only</font></p>",
          "<p>price: <cms:field name=\"price\"/></p>", "<% if session(\"member\") then %><p>members save more.</p><% end if %>",
          "width=\"120\"", "<!-- served by the site -->"},
         {"<b>today <b>", "<span></span>", "<font></font>", "scrvph"}},
    };
    for (const auto& c : cases) {
        CleaningEditor e(Read(fs::path(VORPIX_TEST_DATA) / c.file), c.features, c.standard,
                 c.customTags ? std::make_shared<PlaceholderTags>() : nullptr);
        e.control->ExecCommand("cmdclean", "", 1);
        const std::string doc = Flat(e.unprotected());
        // The head is the document's own and stays as it came (a Word page's style sheet too).
        const std::string body = doc.substr(std::min(doc.find("<body"), doc.size()));
        for (const auto& p : c.present) EXPECT_NE(doc.find(p), std::string::npos) << c.name << ": " << p << "\n" << doc;
        for (const auto& a : c.absent) EXPECT_EQ(body.find(a), std::string::npos) << c.name << ": " << a << "\n" << doc;
    }
}

TEST(RealWorld, TheToolbarsCleanIsTheConfiguredPublishForm) {
    const std::string page = "<html><head><title>Page</title></head><body><P>One<BR>two</P></body></html>";
    struct Case {
        const char* publish;
        bool cleaned;
        const char* present;  // in the lower-cased document after the clean
    } cases[] = {
        {"publish=\"xhtml\"", true, "xhtml 1.0 transitional"},
        {"publish=\"cleanhtml\"", true, "html 4.01 transitional"},
        {"publish=\"minimal\"", true, "<title>page</title>"},
        {"publish=\"raw\"", false, "<title>page</title>"},
    };
    for (const auto& c : cases) {
        CleaningEditor e(page, "", "", nullptr, c.publish);
        const std::string before = e.live();
        e.control->ExecCommand("cmdclean", "", 0);
        const std::string doc = Flat(e.live());
        EXPECT_NE(doc.find(c.present), std::string::npos) << c.publish << "\n" << doc;
        // A form that names no clean leaves the document as it was and says nothing is complete.
        if (!c.cleaned) {
            EXPECT_EQ(e.live(), before) << c.publish;
        }
        EXPECT_EQ(e.page.prompt->shown().size(), c.cleaned ? 1u : 0u) << c.publish;
    }
}

TEST(RealWorld, CleanedFromTheContextMenuAndUndone) {
    CleaningEditor e(Read(fs::path(VORPIX_TEST_DATA) / "word2000.html"));
    const std::string before = e.live();
    e.component().contextMenu(10, 10);
    std::vector<std::string> entries;
    CContextMenu* menu = e.control->Features()->ContextMenu();
    for (long i = 1; i <= menu->Count(); ++i) entries.push_back(e.control->Features()->ContextCommand(static_cast<std::int32_t>(i)));
    ASSERT_NE(std::find(entries.begin(), entries.end(), "__cmdclean"), entries.end());
    // The entry chosen in the popup reaches the control as the toolbar control's command.
    std::string command = "__cmdclean", text;
    std::int32_t data = 0;
    e.control->ToolbarControl()->ToolbarCommand.raise(command, text, data);
    ASSERT_NE(e.live(), before);
    ASSERT_EQ(e.page.prompt->shown().size(), 1u);  // the clean is complete
    EXPECT_EQ(e.page.prompt->shown()[0].style & 0xF0, 64);
    e.control->ExecCommand("cmdundo", "", 0);
    EXPECT_EQ(e.live(), before);
}

TEST(RealWorld, PastedWordHtmlIsCleanedAndPlainTextIsNot) {
    const std::string word = Read(fs::path(VORPIX_TEST_DATA) / "word2003.html");
    CleaningEditor e("<html><head><title>Page</title></head><body><p class=Note>Intro</p></body></html>");
    e.page.prompt->answer(platform::ui::button::Yes);
    // Ctrl+V as the editing view reports it: the clipboard's HTML pasted, then the keys.
    platform::dom::Clipboard::instance().set(word, "Do this");
    e.component().ExecCommand(platform::dom::decmd::Paste);
    platform::dom::KeyEvent v{86, false, true, false};
    e.component().pressKey(v);
    ASSERT_EQ(e.page.prompt->shown().size(), 1u);
    EXPECT_EQ(e.page.prompt->shown()[0].title, "Clean HTML Code");
    std::string doc = Flat(e.live());
    EXPECT_NE(doc.find("<ol type=\"1\">"), std::string::npos) << doc;
    EXPECT_EQ(doc.find("mso-list"), std::string::npos) << doc;
    EXPECT_NE(doc.find("<title>page</title>"), std::string::npos) << doc;

    // Plain text through the toolbar's paste: no question, nothing cleaned.
    CleaningEditor plain("<html><head><title>Page</title></head><body><p class=Note>Intro</p></body></html>");
    const std::string before = plain.live();
    platform::dom::Clipboard::instance().set("", "typed <b>as text</b>");
    plain.control->ExecCommand("cmdpaste", "", 0);
    EXPECT_TRUE(plain.page.prompt->shown().empty());
    EXPECT_NE(plain.live().find("typed &lt;b&gt;as text&lt;/b&gt;"), std::string::npos) << plain.live();
    EXPECT_NE(plain.live().find("<P class=Note>"), std::string::npos) << plain.live();
    platform::dom::Clipboard::instance().clear();
}

// Every Word page the tree has, pasted into a page of its own: Yes to the question takes Word's
// markers out of what came in, and the page's own classes, styles and language marks stay.
TEST(RealWorld, PastedWordPagesCleanedThroughTheQuestionKeepNoWordMarkup) {
    const char* const fixtures[] = {"editor/cleaning/tests/data/word2000.html", "editor/cleaning/tests/data/word2003.html",
                                    "editor/cleaning/tests/data/word-lists.html",
                                    "cleaner/tests/data/golden/word2000.in.html", "platform/dom/tests/data/word2000.in.html"};
    for (const char* fixture : fixtures) {
        SCOPED_TRACE(fixture);
        CleaningEditor e("<html><head><title>Page</title></head><body><p class=Note>Intro <span lang=fr>bonjour</span> "
                         "<span style=\"color:red\">red</span></p></body></html>");
        e.page.prompt->answer(platform::ui::button::Yes);
        platform::dom::Clipboard::instance().set(Read(fs::path(VORPIX_SOURCE_DIR) / fixture), "Word");
        e.component().ExecCommand(platform::dom::decmd::Paste);
        platform::dom::KeyEvent v{86, false, true, false};
        e.component().pressKey(v);
        ASSERT_EQ(e.page.prompt->shown().size(), 1u);
        // The live document as the component holds it, and the one saved: quoted values or not.
        for (std::string doc : {Flat(e.live()), Flat(e.control->getDocument())}) {
            std::erase(doc, '"');
            EXPECT_EQ(doc.find("mso-"), std::string::npos) << doc;
            EXPECT_EQ(doc.find("class=mso"), std::string::npos) << doc;
            EXPECT_EQ(doc.find("lang=en"), std::string::npos) << doc;
            // Paragraphs of Word's bullet style are the items of a list.
            if (std::string(fixture).find("golden") != std::string::npos) {
                EXPECT_NE(doc.find("<ul><li>north</li><li>south</li></ul>"), std::string::npos) << doc;
            }
            // Nor the markers around its list numbers and bullets, nor the bullets.
            for (const char* gone : {"supportlists", "\xc2\xb7", "&#183;", "&middot;", "\xc2\xa7", "&#167;", "<o:p>"})
                EXPECT_EQ(doc.find(gone), std::string::npos) << gone << "\n" << doc;
            EXPECT_NE(doc.find("<p class=note>intro <span lang=fr>bonjour</span> <span style=color:red>red</span></p>"),
                      std::string::npos)
                << doc;
        }
    }
    platform::dom::Clipboard::instance().clear();
}

TEST(RealWorld, ACleanThatFailsLeavesTheDocumentAsItWas) {
    CleaningEditor e(
        "<html><head><title>Frames</title></head><frameset cols=\"50%,50%\"><frame src=a.htm><frame src=b.htm>"
        "</frameset><frameset><frame src=c.htm></frameset></html>");
    const std::string before = e.live();
    e.control->ExecCommand("cmdclean", "", 0);
    EXPECT_EQ(e.live(), before);
    ASSERT_EQ(e.page.prompt->shown().size(), 1u);  // the errors, and no "complete" message
    EXPECT_EQ(e.page.prompt->shown()[0].prompt.rfind(
                  "Scrivane cannot clean the document until these errors are fixed:\r\n\r\n", 0),
              0u);
}
