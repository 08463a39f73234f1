// StyleSheet_test.cpp - the document's style sheets: listing, creating, titling, adding rules,
// disabling, and the markup such a sheet leaves.
#include <gtest/gtest.h>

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
