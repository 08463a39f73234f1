// StyleBlock_test.cpp - STYLE elements gathered from the head into the body's style block and
// moved back into the head, compared as text.
#include <gtest/gtest.h>

#include "editor/cleaning/StyleBlock.h"

using namespace scrivane;

namespace {

// Runs literal HTML strings through CStyleBlock and compares the text that comes back. One test
// calls styleBlock twice on the same object, since the first call may wrap the body's content in a
// DIV and the second must not. The other test goes the opposite way, from the body into the head,
// with a single call. Both tables end with documents that lack a tag the move depends on. Spacing,
// tag case and the order of the sheets all count, because the comparisons are exact.
const std::string kStyle = "<STYLE>.a { color: red }</STYLE>";
// Expected to vanish when it stands beside a sheet that is gathered, yet to stay in place when the
// head holds nothing else to gather.
const std::string kSpell = "<STYLE disabled title=SPAN.nvMisspelled></STYLE>";

}  // namespace

TEST(StyleBlock, GathersTheHeadsStyles) {
    struct Case {
        const char* name;
        // With false the sheets stay in the head but close up at the last one's place: kStyle,
        // META, .b becomes META, kStyle, .b.
        bool inBody;
        // Results of the first and the second call, both given the same doc. They differ just by
        // the DIV, and are equal where nothing is gathered.
        std::string doc, first, second;
    } cases[] = {
        {"into the body, the wrapper only the first time", true,
         "<HTML><HEAD><TITLE>t</TITLE>" + kStyle + "</HEAD><BODY class=x><P>a</P></BODY></HTML>",
         "<HTML><HEAD><TITLE>t</TITLE></HEAD><BODY class=x>\r\n" + kStyle + "\r\n<DIV ID=\"news\"><P>a</P></DIV>\r\n</BODY></HTML>",
         "<HTML><HEAD><TITLE>t</TITLE></HEAD><BODY class=x>\r\n" + kStyle + "\r\n<P>a</P>\r\n</BODY></HTML>"},
        {"together where the last stood", false,
         "<HTML><HEAD>" + kStyle + "<META name=a><STYLE>.b{}</STYLE></HEAD><BODY>x</BODY></HTML>",
         "<HTML><HEAD><META name=a>" + kStyle + "<STYLE>.b{}</STYLE></HEAD><BODY><DIV ID=\"news\">x</DIV></BODY></HTML>",
         "<HTML><HEAD><META name=a>" + kStyle + "<STYLE>.b{}</STYLE></HEAD><BODY>x</BODY></HTML>"},
        {"the spell checker's sheet and an empty one dropped", true,
         "<HTML><HEAD>" + kStyle + kSpell + "<STYLE></STYLE></HEAD><BODY>x</BODY></HTML>",
         "<HTML><HEAD></HEAD><BODY>\r\n" + kStyle + "\r\n<DIV ID=\"news\">x</DIV>\r\n</BODY></HTML>",
         "<HTML><HEAD></HEAD><BODY>\r\n" + kStyle + "\r\nx\r\n</BODY></HTML>"},
        {"text between the head and the body kept", false,
         "<HTML><HEAD>" + kStyle + "</HEAD>\r\n<!-- kept -->\r\n<BODY>x</BODY></HTML>",
         "<HTML><HEAD>" + kStyle + "</HEAD>\r\n<!-- kept -->\r\n<BODY><DIV ID=\"news\">x</DIV></BODY></HTML>",
         "<HTML><HEAD>" + kStyle + "</HEAD>\r\n<!-- kept -->\r\n<BODY>x</BODY></HTML>"},
        {"only dropped sheets: unchanged", true, "<HTML><HEAD>" + kSpell + "</HEAD><BODY>x</BODY></HTML>",
         "<HTML><HEAD>" + kSpell + "</HEAD><BODY>x</BODY></HTML>", "<HTML><HEAD>" + kSpell + "</HEAD><BODY>x</BODY></HTML>"},
        {"no head: unchanged", true, "<HTML><BODY>" + kStyle + "</BODY></HTML>", "<HTML><BODY>" + kStyle + "</BODY></HTML>",
         "<HTML><BODY>" + kStyle + "</BODY></HTML>"},
        {"no head end: unchanged", true, "<HTML><HEAD>" + kStyle + "<BODY>x</BODY></HTML>",
         "<HTML><HEAD>" + kStyle + "<BODY>x</BODY></HTML>", "<HTML><HEAD>" + kStyle + "<BODY>x</BODY></HTML>"},
        {"no body start tag: empty", true, "<HTML><HEAD>" + kStyle + "</HEAD></HTML>", "", ""},
    };
    // Each case needs a new block: the wrapper's "already done" state lives in the object, so a
    // shared one would lose the DIV from the second case on.
    for (const auto& c : cases) {
        CStyleBlock block;
        block.StyleBlockID("news");
        block.StyleInBody(c.inBody);
        EXPECT_EQ(block.styleBlock(c.doc), c.first) << c.name;
        // Gets c.doc again, not the first result, so a missing DIV here can come only from what
        // the block remembers.
        EXPECT_EQ(block.styleBlock(c.doc), c.second) << c.name;
    }
}

TEST(StyleBlock, MovesTheBodysStylesIntoTheHead) {
    struct Case {
        const char* name;
        // Text before the HTML tag and after the body's end must survive. Without a head end or a
        // body end, the result is the input itself.
        std::string doc, result;
    } cases[] = {
        {"two in a row, in their order",
         "<!DOCTYPE html><HTML><HEAD><TITLE>t</TITLE></HEAD><BODY>" + kStyle + "<STYLE>.b{}</STYLE><P>x</P></BODY>\r\nafter",
         "<!DOCTYPE html><HTML><HEAD><TITLE>t</TITLE>" + kStyle + "<STYLE>.b{}</STYLE></HEAD><BODY><P>x</P></BODY>\r\nafter"},
        {"none in the body", "<HTML><HEAD></HEAD><BODY>x</BODY></HTML>", "<HTML><HEAD></HEAD><BODY>x</BODY></HTML>"},
        {"no head end", "<HTML><BODY>" + kStyle + "</BODY></HTML>", "<HTML><BODY>" + kStyle + "</BODY></HTML>"},
        {"no body end", "<HTML><HEAD></HEAD><BODY>" + kStyle, "<HTML><HEAD></HEAD><BODY>" + kStyle},
    };
    for (const auto& c : cases) {
        CStyleBlock block;
        EXPECT_EQ(block.CopyStyleBlockInHead(c.doc), c.result) << c.name;
    }
}
