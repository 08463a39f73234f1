// HideHTML_test.cpp - the splitter's cuts and join, and the off-screen document's body.
#include <gtest/gtest.h>

#include "editor/cleaning/HTMLDocument.h"
#include "editor/cleaning/HideHTML.h"

using namespace scrivane;

// Checks that CHideHTML can cut an HTML document into the content above the body, the body's start
// tag, its end tag and a footer, and later join an edited body back between those pieces.
// RemoveContentAboveBodyAndFoot runs first and leaves the body tags in the text, which
// ParseBodyFromDoc then takes off. The pieces live in the object between calls, so each case gets
// a fresh one. The last test sends a fragment through CHTMLDocument and back.
TEST(HideHTML, CutsAndJoins) {
    struct Case {
        const char* name;
        std::string text;
        std::string cut;  // after RemoveContentAboveBodyAndFoot and ParseBodyFromDoc, storing
        std::string above, start, end, footer;
    } cases[] = {
        {"a whole document", "<html><head></head><BODY class=x>\r\n\r\n<p>a</p></Body></html>\r\n", "<p>a</p>",
         "<html><head></head>", "<BODY class=x>", "</Body>", "</html>\r\n"},
        {"no body: only the footer cut applies", "<p>a</p></body>tail", "<p>a</p>", "", "", "</body>", "tail"},
        {"a longer tag name is not the body", "<bodyguard>x</bodyguard>", "<bodyguard>x</bodyguard>", "", "", "", ""},
        {"a text longer than 32,767 characters above its body",
         std::string(40000, 'h') + "<body>b</body>", "b", std::string(40000, 'h'), "<body>", "</body>", ""},
    };
    for (const auto& c : cases) {
        CHideHTML hide;
        std::string text = c.text;
        // In the first case the two line breaks after the body tag end up in neither the text nor
        // a stored piece.
        hide.RemoveContentAboveBodyAndFoot(text, true);
        hide.ParseBodyFromDoc(text, true);
        EXPECT_EQ(text, c.cut) << c.name;
        EXPECT_EQ(hide.ContentAboveBody(), c.above) << c.name;
        EXPECT_EQ(hide.BodyStart(), c.start) << c.name;
        EXPECT_EQ(hide.BodyEnd(), c.end) << c.name;
        EXPECT_EQ(hide.Footer(), c.footer) << c.name;
    }
}

TEST(HideHTML, StoresOnlyWhenToldAndJoinsWithOneLineBreak) {
    CHideHTML hide;
    std::string doc = "<html><body><p>a</p></body></html>";
    hide.RemoveContentAboveBodyAndFoot(doc, true);
    hide.ParseBodyFromDoc(doc, true);
    // Without storing, the pieces stay; a text under 7 characters keeps the footer even so.
    std::string other = "<x><body>y</body>z";
    hide.RemoveContentAboveBodyAndFoot(other, false);
    EXPECT_EQ(other, "<body>y</body>");
    std::string tiny = "<b>b";
    hide.RemoveFooter(tiny, true);
    EXPECT_EQ(hide.Footer(), "</html>");
    std::string body = "edited";
    // The pieces still come from the first document, so the join puts "<html><body>" and a line
    // break before "edited", and "</body></html>" after it.
    hide.RestoreDoc(body);
    EXPECT_EQ(body, "<html><body>\r\nedited</body></html>");
}

TEST(HTMLDocument, RelativeAddressesComeBackAsTheyWent) {
    CHTMLDocument doc;
    doc.InsertBodyHTML("<p><img src=\"pics/a.gif\"><a href=\"page.htm\">x</a></p>");
    std::string back;
    doc.RetrieveBodyHTML(back);
    // Tag names come back in upper case, but both addresses must stay relative, with no base put
    // in front.
    EXPECT_EQ(back, "<P><IMG src=\"pics/a.gif\"><A href=\"page.htm\">x</A></P>");
    EXPECT_TRUE(doc.WaitReady("loaded", 7));
}
