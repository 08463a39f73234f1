// StyleSheet_test.cpp - the document's style sheets: listing, creating, titling, adding rules,
// disabling, and the markup such a sheet leaves.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "platform/com/ComError.h"

#include "platform/dom/Document.h"
#include "platform/dom/StyleSheet.h"

using namespace platform::dom;

TEST(StyleSheet, SheetsOfTheDocumentAndOfScript) {
    auto doc = Document::create();
    doc->setDocumentHTML("<html><head><style title=Main>/* c */ P { color: red } @page x { a: b } H1{font-size:2em;}"
                         "</style><link rel=stylesheet href=site.css></head><body>x</body></html>");
    auto sheets = doc->styleSheets();
    ASSERT_EQ(sheets.size(), 2u);
    EXPECT_EQ(sheets[0]->title(), "Main");
    ASSERT_EQ(sheets[0]->rules().size(), 2u);
    EXPECT_EQ(sheets[0]->rules()[1].selectorText, "H1");
    EXPECT_EQ(sheets[0]->cssText(), "P { COLOR: red }\r\nH1 { FONT-SIZE: 2em }");
    EXPECT_EQ(sheets[1]->href(), "site.css");
    EXPECT_EQ(doc->styleSheets()[0], sheets[0]);

    auto mark = doc->createStyleSheet();
    mark->setTitle("SPAN.nvMisspelled");
    mark->addRule("SPAN.nvMisspelled", "BACKGROUND-REPEAT: repeat-x;isStyleInternal: True");
    EXPECT_EQ(mark->cssText(), "SPAN.nvMisspelled { BACKGROUND-REPEAT: repeat-x; ISSTYLEINTERNAL: True }");
    EXPECT_EQ(doc->styleSheets().size(), 3u);
    mark->setDisabled(true);
    mark->setHref("");
    EXPECT_TRUE(mark->disabled());
    EXPECT_NE(doc->head()->innerHTML().find("<STYLE disabled title=SPAN.nvMisspelled></STYLE>"), std::string::npos);
    mark->setDisabled(false);
    EXPECT_FALSE(mark->disabled());
    auto linked = doc->createStyleSheet("a.css", 0);
    EXPECT_EQ(doc->styleSheets()[0], linked);
    EXPECT_EQ(doc->head()->children()[0]->outerHTML(), "<LINK rel=stylesheet href=a.css>");
}

// Sheet texts as pages carry them, and the rules the sheet object lists.
TEST(StyleSheet, RulesOfSheetTexts) {
    struct Case {
        const char* text;
        std::vector<std::pair<std::string, std::string>> rules;
    } cases[] = {
        {"<!-- .note { Caption: Note; color: red } -->", {{".note", "CAPTION: Note; COLOR: red"}}},
        {"H1, H2 { color: red }", {{"H1", "COLOR: red"}, {"H2", "COLOR: red"}}},
        {"DIV   P.note\n{font-weight:bold}", {{"DIV P.note", "FONT-WEIGHT: bold"}}},
        {"@import url(x.css); @media print { P { color: red } } .a { b: c }", {{".a", "B: c"}}},
        {"P { content: \"}{\"; color: red } A:hover { x: y }",
         {{"P", "CONTENT: \"}{\"; COLOR: red"}, {"A:hover", "X: y"}}},
        {"/* { */ .a /* , .b */ { x: /* ; */ y }", {{".a", "X: y"}}},
        {"INPUT[type=\"a,b\"], .c { x: y }", {{"INPUT[type=\"a,b\"]", "X: y"}, {".c", "X: y"}}},
        {".open { x: y", {{".open", "X: y"}}},
        {".nothing", {}},
        {"", {}},
    };
    for (const auto& c : cases) {
        auto rules = parseStyleSheetText(c.text);
        std::vector<std::pair<std::string, std::string>> got;
        for (const auto& r : rules) got.emplace_back(r.selectorText, r.cssText);
        EXPECT_EQ(got, c.rules) << c.text;
    }
    StyleRule rule{".note", "CAPTION: Big note; VISIBLE: false"};
    EXPECT_EQ(rule.getPropertyValue("caption"), "Big note");
    EXPECT_EQ(rule.getPropertyValue("Visible"), "false");
    EXPECT_EQ(rule.getPropertyValue("LocaleRef"), "");
}

// A LINK's rules come from its file, taken against the document's base; a web address is not read.
TEST(StyleSheet, LinkedSheetsAndRemovedRules) {
    const auto dir = std::filesystem::temp_directory_path() / ("dom-sheets-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir / "css");
    std::ofstream(dir / "css" / "site.css") << ".a { color: red } .b { color: blue }";
    auto doc = Document::create();
    doc->setBaseURL("file://" + (dir / "page.html").string());
    doc->setDocumentHTML("<html><head><link rel=stylesheet href=css/site.css>"
                         "<link rel=stylesheet href=\"http://example.test/x.css\"><link rel=stylesheet href=gone.css>"
                         "<style>.s1 { x: y } .s2 { x: z }</style></head><body></body></html>");
    auto sheets = doc->styleSheets();
    ASSERT_EQ(sheets.size(), 4u);
    ASSERT_EQ(sheets[0]->rules().size(), 2u);
    EXPECT_EQ(sheets[0]->rules()[1].selectorText, ".b");
    try {
        sheets[1]->rules();
        ADD_FAILURE() << "a sheet at a web address was read";
    } catch (const platform::com::ComError& e) {
        EXPECT_EQ(e.number(), platform::com::err::AccessDenied);
    }
    EXPECT_EQ(sheets[1]->cssText(), "");
    EXPECT_TRUE(sheets[2]->rules().empty());
    // Pointed at a local copy, the same sheet reads it.
    sheets[1]->setHref((dir / "css" / "site.css").string());
    EXPECT_EQ(sheets[1]->rules().size(), 2u);

    sheets[3]->addRule(".s3", "x: w");
    sheets[3]->removeRule(0);
    sheets[3]->removeRule(1);
    ASSERT_EQ(sheets[3]->rules().size(), 1u);
    EXPECT_EQ(sheets[3]->rules()[0].selectorText, ".s2");
    EXPECT_THROW(sheets[3]->removeRule(1), platform::com::ComError);
    // The element's text is left as written; a new text brings its rules back.
    EXPECT_NE(doc->head()->innerHTML().find(".s1 { x: y }"), std::string::npos);
    sheets[3]->owningElement()->setInnerHTML(".s1 { x: y } .s2 { x: z } .s4 { a: b }");
    EXPECT_EQ(sheets[3]->rules().size(), 3u);
    // A changed file is read again.
    std::ofstream(dir / "css" / "site.css") << ".c { color: green }";
    EXPECT_EQ(sheets[0]->rules().size(), 1u);
    std::filesystem::remove_all(dir);
}

// A page read against a web address (a site's page) has its linked sheets on that site, from the
// site's root too: none is looked for on this disk, and each is left to the page to read.
TEST(StyleSheet, SheetsOfAPageOfASiteLieOnTheSite) {
    const auto dir = std::filesystem::temp_directory_path() / ("dom-site-sheets-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir / "stylesheets");
    // A file where the site's root address would name it on this disk, read only if it were taken for a path.
    std::ofstream(dir / "stylesheets" / "site.css") << ".local { color: red }";
    const std::string root = (dir / "stylesheets" / "site.css").string();
    for (const std::string& href : {std::string("/stylesheets/01/en/demo.css"), std::string("demo.css"),
                                    std::string("../demo.css"), std::string("http://example.test/x.css"), root}) {
        auto doc = Document::create();
        doc->setBaseURL("http://127.0.0.1:8080/news/page.html");
        doc->setDocumentHTML("<html><head><link rel=stylesheet href=\"" + href + "\"></head><body></body></html>");
        auto sheets = doc->styleSheets();
        ASSERT_EQ(sheets.size(), 1u) << href;
        try {
            sheets[0]->rules();
            ADD_FAILURE() << href << " was read from this disk";
        } catch (const platform::com::ComError& e) {
            EXPECT_EQ(e.number(), platform::com::err::AccessDenied) << href;
        }
        EXPECT_EQ(sheets[0]->href(), href);
    }
    // Against a folder of this disk, an address from the root is a path of this disk, as before.
    auto doc = Document::create();
    doc->setBaseURL("file://" + (dir / "page.html").string());
    doc->setDocumentHTML("<html><head><link rel=stylesheet href=\"" + root + "\"></head><body></body></html>");
    EXPECT_EQ(doc->styleSheets().at(0)->rules().size(), 1u);
    std::filesystem::remove_all(dir);
}
