// WordFilter_test.cpp - Word list paragraphs into lists and Word pictures' saved styles, on a
// document body.
#include <gtest/gtest.h>

#include "editor/cleaning/WordFilter.h"
#include "platform/dom/Document.h"

using namespace scrivane;

namespace {

// A Word 2000 list paragraph: level, list id, the number or bullet markup, the text.
std::string Item(int level, int id, const std::string& number, const std::string& text) {
    // Every item names the same list l0, so only the level and the lfo number tell one item from
    // another. The number sits in a supportLists section together with its spacing span, and the
    // closing o:p is why the expected items end in an empty o:p pair.
    return "<p class=MsoNormal style='margin-left:.5in;text-indent:-.25in;mso-list:l0 level" + std::to_string(level) +
           " lfo" + std::to_string(id) + ";tab-stops:list .5in'><![if !supportLists]>" + number +
           "<span style='font:7.0pt \"Times New Roman\"'>&nbsp;&nbsp;&nbsp; </span><![endif]>" + text +
           "<o:p></o:p></p>";
}

// Character 183 in the Symbol font. Passed to Item in place of a number, it leads the filter to
// build a UL, where "1." leads to an OL.
const std::string kBullet = "<span style='font-family:Symbol'>&#183;</span>";

// Runs the whole filter on a body of its own and gives back the serialized result. Parsing and
// serializing also leave traces, such as upper-case names for HTML tags, so the expected strings
// hold those as well as the filter's changes.
std::string Filtered(const std::string& body) {
    auto doc = platform::dom::Document::create();
    doc->body()->setInnerHTML(body);
    modWordFilter::FilterWordBody(*doc->body());
    return doc->body()->innerHTML();
}

}  // namespace

// The list type comes from the number's own text: "1." gives type=1 and "a." gives type=a. Level
// and list id then decide where an item goes: the same id and level adds to the open list, a
// deeper level opens a list inside it, and another id starts afresh.
TEST(WordFilter, ListParagraphsBecomeLists) {
    struct Case {
        const char* name;
        // A std::string, because most bodies are put together from Item calls at run time.
        std::string body;
        // The paragraph's class and style are absent from the items. In the nested case the inner
        // OL is a child of the outer OL, standing after the LI and not inside it, so "Back"
        // follows the inner list directly in the outer one.
        std::string expected;
    } cases[] = {
        {"three numbered paragraphs: one OL of type 1 where the first stood, numbers gone",
         "<p>Before</p>" + Item(1, 1, "1.", "One") + Item(1, 1, "2.", "Two") + Item(1, 1, "3.", "Three") + "<p>After</p>",
         "<P>Before</P><OL type=1><LI>One<o:p></o:p></LI><LI>Two<o:p></o:p></LI><LI>Three<o:p></o:p></LI></OL>"
         "<P>After</P>"},
        {"a Symbol bullet: an item of a UL without the bullet",
         Item(1, 1, kBullet, "Dot"), "<UL><LI>Dot<o:p></o:p></LI></UL>"},
        {"level 2 after level 1 nests in the outer list; level 1 again adds to the outer list",
         Item(1, 1, "1.", "Outer") + Item(2, 1, "a.", "Inner") + Item(1, 1, "2.", "Back"),
         "<OL type=1><LI>Outer<o:p></o:p></LI><OL type=a><LI>Inner<o:p></o:p></LI></OL>"
         "<LI>Back<o:p></o:p></LI></OL>"},
        {"another list id closes the list and starts a new one",
         Item(1, 1, "1.", "First") + Item(1, 2, "1.", "Other"),
         "<OL type=1><LI>First<o:p></o:p></LI></OL><OL type=1><LI>Other<o:p></o:p></LI></OL>"},
        {"a list id of two digits is read as its first digit",
         Item(1, 1, "1.", "A") + Item(1, 12, "2.", "B"),
         "<OL type=1><LI>A<o:p></o:p></LI><LI>B<o:p></o:p></LI></OL>"},
        {"a run that is the first content of its parent goes at the parent's start",
         "<div>" + Item(1, 1, "1.", "Only") + "<p>Then</p></div>",
         "<DIV><OL type=1><LI>Only<o:p></o:p></LI></OL><P>Then</P></DIV>"},
        {"a list that begins at level 2 keeps its items side by side",
         Item(2, 1, "a.", "One") + Item(2, 1, "b.", "Two"),
         "<OL type=a><LI>One<o:p></o:p></LI><LI>Two<o:p></o:p></LI></OL>"},
        {"a number in a span of its own (later Word): the item keeps its whole text",
         "<p style='mso-list:l0 level1 lfo1'><span style='mso-list:Ignore'>1.<span>&nbsp; </span></span>Kept "
         "<b>all</b></p>",
         "<OL type=1><LI>Kept <B>all</B></LI></OL>"},
        {"a list item of Word's own loses only its style",
         "<ul><li style='mso-list:l0 level1 lfo1'>Item</li></ul>", "<UL><LI>Item</LI></UL>"},
        {"a paragraph without mso-list is left alone", "<p style='color:red'>Plain</p>",
         "<P style=\"color:red\">Plain</P>"},
    };
    // Each case is filtered in a new document, so an open list cannot carry over from one case to
    // the next. EXPECT_EQ goes on after a mismatch, and the name tells which case failed.
    for (const auto& c : cases) EXPECT_EQ(Filtered(c.body), c.expected) << c.name;
}

// The filter puts the style into a tempStyleForWordFiltering attribute on the picture itself. A
// shape loses its style this way but keeps its alternative text, which the picture receives as a
// copy; an IMG keeps its style beside the new attribute.
TEST(WordFilter, PicturesKeepTheirSavedStyle) {
    struct Case {
        const char* name;
        std::string body;
        // The comparison is exact, quotes included: in these results the alt=Chart that the filter
        // adds has none, while the alt="Chart" read from the input keeps its own.
        std::string expected;
    } cases[] = {
        {"IMAGEDATA in a SHAPE: the shape's style and alternative text move to the picture",
         "<p><v:shape style='width:120pt;height:80pt' alt='Chart'><v:imagedata src='a.png'></v:imagedata></v:shape></p>",
         "<P><v:shape alt=\"Chart\"><v:imagedata src=\"a.png\" alt=Chart "
         "tempStyleForWordFiltering=\"width:120pt;height:80pt\"></v:imagedata></v:shape></P>"},
        {"an IMG directly in a paragraph keeps its style and carries it too",
         "<p><img src='b.gif' style='width:10px'></p>",
         "<P><IMG src=\"b.gif\" style=\"width:10px\" tempStyleForWordFiltering=width:10px></P>"},
        {"an IMG without a style is left alone", "<p><img src='c.gif'></p>", "<P><IMG src=\"c.gif\"></P>"},
    };
    for (const auto& c : cases) EXPECT_EQ(Filtered(c.body), c.expected) << c.name;
}

// What the list pass leaves of Word's list numbers for browsers without list support (a list that
// comes from the paragraph's class): the section goes with its bullet or number, and the
// paragraphs of Word's bullet style become list items; other sections (a footnote's number) and
// the text after the section stay.
TEST(WordFilter, ListNumberSectionsGoWithTheirBullets) {
    const struct {
        const char* name;
        // These paragraphs have no mso-list style, so the class alone makes the list item: "West"
        // becomes one without any section. A plain paragraph that loses its section stays a
        // paragraph.
        std::string body;
        // In the nested case the first end closes the inner section, so "a", "b" and "c" go and
        // only "d" is left. In the first case the line break between the two bullet paragraphs
        // ends up after the list, since the second paragraph moves up into it.
        std::string expected;
    } cases[] = {
        {"paragraphs of Word's bullet style: one list, a paragraph between them begins another",
         "<p class=MsoListBullet style='margin-left:18.0pt'><![if !supportLists]><span style='font-family:Symbol'>&middot;"
         "<span style='font:7.0pt \"Times New Roman\"'>&nbsp;&nbsp;</span></span><![endif]>North</p>\n"
         "<p class=MsoListBullet><![if !supportLists]>&middot;<![endif]>South <b>coast</b></p><p>Then</p>"
         "<p class=MsoListBullet>West</p>",
         "<UL><LI>North</LI><LI>South <B>coast</B></LI></UL>\n<P>Then</P><UL><LI>West</LI></UL>"},
        {"the comment form, a number", "<p><!--[if !supportLists]-->2.&nbsp; <!--[endif]-->Rest</p>", "<P>Rest</P>"},
        {"a section inside it, closed by its own end", "<p><![if !supportLists]>a<![if x]>b<![endif]>c<![endif]>d</p>",
         "<P>d</P>"},
        {"a footnote's number stays", "<p>Note<![if !supportFootnotes]>[1]<![endif]></p>",
         "<P>Note<![if !supportFootnotes]>[1]<![endif]></P>"},
        {"an end on another level does not close it: the rest of the level goes",
         "<p><span>kept</span><![if !supportLists]>&#183;<span><![endif]></span> more</p>", "<P><SPAN>kept</SPAN></P>"},
    };
    // Calls the section pass by itself, not FilterWordBody, so the results show the work of this
    // pass alone.
    for (const auto& c : cases) {
        auto doc = platform::dom::Document::create();
        doc->body()->setInnerHTML(c.body);
        modWordFilter::DropListNumberSections(*doc->body());
        EXPECT_EQ(doc->body()->innerHTML(), c.expected) << c.name;
    }
}
