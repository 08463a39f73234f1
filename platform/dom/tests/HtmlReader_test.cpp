// HtmlReader_test.cpp - markup read into the body and written back: lenient reading, the
// writer's forms, bad input.
#include <gtest/gtest.h>

#include <algorithm>

#include "platform/dom/Document.h"
#include "platform/dom/HtmlReader.h"
#include "platform/vb/Utf8.h"

using namespace platform::dom;

namespace {

// Checks how markup becomes a tree and how the tree is written back, mainly by comparing text.
// Small fragments run from a table of these cases through the body's setInnerHTML and innerHTML,
// while whole pages go through setDocumentHTML and documentHTML. The other tests cover cleaning of
// raw bytes, input that lives in the tree being replaced, the nesting limit, stability of written
// markup and a large input. Each test builds its own documents, so their order does not matter.
struct Case {
    // Becomes the last part of the test's name, so it must be unique in the table and hold only
    // letters, digits and underscores.
    const char* name;
    // A std::string with its own length, because one case carries a NUL: "a\0b\xFF" is built with
    // length 4 and would end after "a" as a plain C string.
    std::string input;
    std::string body;  // body innerHTML expected
};

class ReadBody : public ::testing::TestWithParam<Case> {};

TEST_P(ReadBody, WritesBack) {
    auto doc = Document::create();
    doc->body()->setInnerHTML(GetParam().input);
    EXPECT_EQ(doc->body()->innerHTML(), GetParam().body);
}

// The expected text is the writer's form, not the input: known tags turn upper case, unquoted
// values stay bare unless unsafe (100% gains quotes), and single quotes become double. In
// Entities, &#128; comes out as the euro sign and the unknown &bogus; has its ampersand escaped.
INSTANTIATE_TEST_SUITE_P(
    Cases, ReadBody,
    ::testing::Values(
        Case{"UpperCaseKnownTags", "<p><b>x</b></p>", "<P><B>x</B></P>"},
        Case{"CustomTagKeepsItsCase", "<Cms:Field Name=x>y</Cms:Field>", "<Cms:Field Name=x>y</Cms:Field>"},
        Case{"AttributesInTheirOrder", "<a href=\"#top\" id=\"up\" class=\"skip\">w</a>",
             "<A href=\"#top\" id=\"up\" class=\"skip\">w</A>"},
        Case{"QuotingKept", "<a href=x.htm title='a b' name=n>t</a>", "<A href=x.htm title=\"a b\" name=n>t</A>"},
        Case{"UnsafeUnquotedGetsQuotes", "<td width=100%>c</td>", "<TD width=\"100%\">c</TD>"},
        Case{"BareAttribute", "<td nowrap>c</td>", "<TD nowrap>c</TD>"},
        Case{"FirstOfTwoAttributesWins", "<p align=left align=right>x</p>", "<P align=left>x</P>"},
        Case{"ImpliedParagraphEnd", "<p>a<p>b<div>c</div>", "<P>a</P><P>b</P><DIV>c</DIV>"},
        Case{"ListItems", "<ul><li>a<li>b</ul>", "<UL><LI>a</LI><LI>b</LI></UL>"},
        Case{"StrayKnownEndTagDropped", "a</b>b", "ab"},
        Case{"StrayUnknownEndTagKept", "a</x:y>b", "a</x:y>b"},
        Case{"ServerBlockInText", "a<% if x > 1 then %>b", "a<% if x > 1 then %>b"},
        Case{"ScriptKeptAsWritten", "<script>if (a<b && c>d) x();</script>",
             "<SCRIPT>if (a<b && c>d) x();</SCRIPT>"},
        Case{"CommentKept", "a<!-- note <b> -->b", "a<!-- note <b> -->b"},
        Case{"UnclosedCommentRunsToTheEnd", "a<!-- open", "a<!-- open-->"},
        Case{"CutOffTagKeptAsText", "a<b class=\"x", "a&lt;b class=\"x"},
        Case{"CutOffServerBlockKeptAsText", "a<% open</p>", "a&lt;% open&lt;/p&gt;"},
        Case{"ServerBlockStartWithoutEndInAValue", "<a b=\"&lt;%x\" c='<%= y %>'>z</a>",
             "<A b=\"&lt;%x\" c=\"<%= y %>\">z</A>"},
        Case{"LoneLessThan", "3 < 4 <> 5", "3 &lt; 4 &lt;&gt; 5"},
        Case{"Entities", "&eacute;&#233;&#xE9;&amp;&nbsp;&bogus;&#128;",
             "\xC3\xA9\xC3\xA9\xC3\xA9&amp;&nbsp;&amp;bogus;\xE2\x82\xAC"},
        Case{"NulAndInvalidUtf8", std::string("a\0b\xFF", 4), "a\xEF\xBF\xBD" "b\xEF\xBF\xBD"},
        Case{"EmptyUnknownElement", "<x:y a=1/>z", "<x:y a=1 />z"},
        Case{"TableBodyLeftOutStaysOut", "<table><tr><td>1</table>", "<TABLE><TR><TD>1</TD></TR></TABLE>"},
        Case{"TableBodyWrittenStaysWritten", "<table><tbody><tr><td>1</table>", "<TABLE><TBODY><TR><TD>1</TD></TR></TBODY></TABLE>"},
        Case{"MarkersBetweenListItemsStay", "<ul><li>a</li><!--!m_start!--><li>b</li><!--!m_end!--></ul>",
             "<UL><LI>a</LI><!--!m_start!--><LI>b</LI><!--!m_end!--></UL>"},
        Case{"MarkersBetweenItemsWithoutEndTags", "<ul><li>a<!--!m!--><li>b</ul>", "<UL><LI>a<!--!m!--></LI><LI>b</LI></UL>"},
        Case{"TemplateMarkersInTheTitleStay", "<title><!--!host_title!--> - Demo &amp; more</title>",
             "<TITLE><!--!host_title!--> - Demo &amp; more</TITLE>"}),
    [](const auto& info) { return std::string(info.param.name); });

// A long text is cleaned as a short one is: characters of every length across any point of the
// text, and a bad byte, a NUL or a cut-off character far into it, each as the first rule has it
// (every malformed byte and every NUL becomes U+FFFD).
TEST(HtmlReader, ALongTextIsCleanedAsAWhole) {
    // The reference answer, worked out in the simplest way: sanitize the whole text at once, then
    // swap each NUL for the three bytes of U+FFFD.
    auto plainly = [](const std::string& text) {
        std::string out;
        for (char c : platform::vb::utf8::sanitize(text)) out += c == '\0' ? std::string("\xEF\xBF\xBD") : std::string(1, c);
        return out;
    };
    // Each round adds 1 + 2 + 3 + 4 = 10 bytes, so the text ends at exactly 70000. Offsets 50000
    // and 50001 lie between characters, before and after an "a", so the cases below insert a byte
    // without splitting one. A cut at 16384 would fall inside the three-byte character.
    std::string mixed;
    while (mixed.size() < 70000) mixed += "a\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80";
    struct Case {
        const char* what;
        std::string text;
    } cases[] = {
        {"whole characters of one to four bytes", mixed},
        {"a bad byte far in", mixed.substr(0, 50001) + "\xFF" + mixed.substr(50001)},
        {"a NUL far in", mixed.substr(0, 50000) + std::string(1, '\0') + mixed.substr(50000)},
        {"a character cut off at the end", mixed + "\xE2\x82"},
        {"a long run of bytes that start no character", "a" + std::string(40000, '\x80') + "b"},
    };
    for (const auto& c : cases) {
        const std::string cleaned = HtmlReader::cleanInput(c.text);
        // Compared inside EXPECT_TRUE, so a failure prints the case's label and not two texts of
        // 70000 bytes or more.
        EXPECT_TRUE(cleaned == plainly(c.text)) << c.what;
        EXPECT_TRUE(platform::vb::utf8::isValid(cleaned)) << c.what;
    }
    // Valid text must come back byte for byte; this check does not lean on the reference above.
    EXPECT_EQ(HtmlReader::cleanInput(mixed), mixed);
}

TEST(HtmlReader, MarkupThatIsTheContentsOwnTextIsReadWhole) {
    // The markup read is a text node's data in the content it replaces.
    std::string markup, want;
    // The textarea decodes the entities, so its text node holds real tags such as <p>paragraph
    // 0</p>, which the second reading turns into elements.
    for (int i = 0; i < 200; ++i) {
        markup += "&lt;p&gt;paragraph " + std::to_string(i) + "&lt;/p&gt;";
        want += "<P>paragraph " + std::to_string(i) + "</P>";
    }
    const std::string page = "<body><textarea>" + markup + "</textarea></body>";
    // The reference return type matters: with a deduced type the lambda would return a copy, and
    // the argument would no longer be the string inside the tree. The cast is unchecked and relies
    // on the textarea being the body's first child.
    auto own = [](Document& doc) -> const std::string& {
        return static_cast<Text*>(doc.body()->firstChild()->firstChild())->data();
    };
    auto doc = Document::create();
    doc->setDocumentHTML(page);
    doc->body()->setInnerHTML(own(*doc));
    EXPECT_EQ(doc->body()->innerHTML(), want);
    // The page is loaded again because the body now starts with a paragraph; own() would give just
    // "paragraph 0".
    doc->setDocumentHTML(page);
    doc->setDocumentHTML(own(*doc));
    EXPECT_EQ(doc->body()->innerHTML(), want);
}

// One document takes three loads, each replacing the last. A title without a head lands in HEAD
// and loose text in BODY, empty input still gives both elements, and a comment after the closing
// html tag ends up last in the body.
TEST(HtmlReader, DocumentAlwaysHasHeadAndBody) {
    auto doc = Document::create();
    doc->setDocumentHTML("<title>T</title>text");
    EXPECT_EQ(doc->documentHTML(), "<HTML><HEAD><TITLE>T</TITLE></HEAD><BODY>text</BODY></HTML>");
    EXPECT_EQ(doc->title(), "T");
    doc->setDocumentHTML("");
    EXPECT_EQ(doc->documentHTML(), "<HTML><HEAD></HEAD><BODY></BODY></HTML>");
    doc->setDocumentHTML("<html><body bgcolor=red>a</body></html><!-- after -->");
    EXPECT_EQ(doc->body()->attribute("bgcolor"), "red");
    EXPECT_EQ(doc->body()->innerHTML(), "a<!-- after -->");
}

TEST(HtmlReader, DeepNestingStaysWithinTheLimit) {
    std::string html;
    for (int i = 0; i < 20000; ++i) html += "<div>";
    html += "x";
    auto doc = Document::create();
    doc->body()->setInnerHTML(html);
    std::size_t depth = 0;
    // Follows first children down from the body, counting the steps below it.
    for (Node* n = doc->body(); n->firstChild(); n = n->firstChild()) ++depth;
    EXPECT_LE(depth, 520u);
    // No element is lost at the limit: all 20000 are in the tree, though the chain above is at
    // most 520 long.
    EXPECT_EQ(doc->body()->getElementsByTagName("div").size(), 20000u);
    EXPECT_EQ(doc->body()->innerText(), "x");
}

std::string repeated(const std::string& part, int times) {
    std::string out;
    for (int i = 0; i < times; ++i) out += part;
    return out;
}

// What the writer gives is read back to the same tree: written again, it is the same text.
TEST(HtmlReader, WrittenMarkupReadsBackTheSame) {
    // Taken from the reader's own limit, so the cases pass it even if it changes. Cases that open
    // two or three elements a round divide by 2 or 3 to reach about the same depth.
    const int deep = static_cast<int>(HtmlReader::kMaxDepth) + 40;
    struct Case {
        const char* name;
        std::string html;
    } cases[] = {
        {"an attribute ending in slashes", "<p a//>x</p>"},
        {"a slash after a bare attribute", "<x:y a/ b>z</x:y><p c/>d"},
        {"a slash before an empty element's end", "<x:y a/ />z"},
        // Written as it stood, the value's "<%" opened a server block that ran past its quote to
        // the end of the page, all of which then read as text.
        {"a quoted value holding \"<%\" without an end", "<a b=\"&lt;%x=\" c='<%= y %>'>z</a><p>w</p>"},
        {"deep inline elements", repeated("<b>", deep) + "x" + repeated("</b>", deep) + "y"},
        {"deep list items", repeated("<ul><li>", deep / 2) + "<li>a<li>b" + repeated("</ul>", deep / 2) + "c"},
        {"deep paragraphs and blocks", repeated("<div>", deep) + "<p>a<div>b</p>c" + repeated("</div>", 3) + "d"},
        {"deep table cells", repeated("<table><tr><td>", deep / 3) + "<td>a<tr>b</table>c" + repeated("</table>", 5)},
        {"end tags of held elements past the limit", repeated("<div>", deep) + "<span>a</div></div>b</span>c"},
        {"deep form fields and scripts", repeated("<i>", deep) + "<select><option>a<option>b</select><script>x</i></script>"},
        {"deep unknown and void elements", repeated("<o:p>", deep) + "<br><img src=a><x:y/>" + repeated("</o:p>", deep)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto first = Document::create();
        first->setDocumentHTML(c.html);
        // The first writing is the yardstick, not the input, which may be written differently;
        // only the second writing has to match it.
        const std::string written = first->documentHTML();
        auto again = Document::create();
        again->setDocumentHTML(written);
        const std::string back = again->documentHTML();
        // Finds the first differing byte, or the end of the shorter text. That offset lies within
        // both strings, so the substr calls below cannot throw.
        auto at = std::mismatch(back.begin(), back.end(), written.begin(), written.end());
        const std::size_t from = static_cast<std::size_t>(at.first - back.begin());
        EXPECT_EQ(back.size(), written.size());
        // Shows only the surroundings of a difference: one at byte 1000 compares bytes 960 to
        // 1079. When the texts agree, it compares their last 40 bytes.
        EXPECT_EQ(back.substr(from > 40 ? from - 40 : 0, 120), written.substr(from > 40 ? from - 40 : 0, 120));
        std::size_t depth = 0;
        // Visits the whole tree, since the deepest node need not lie on the chain of first
        // children. Depth is counted in parents up to the document, which is itself at 0.
        for (Node* n = again.get(); n; n = n->nextInTree(again.get())) {
            std::size_t d = 0;
            for (Node* p = n; p->parentNode(); p = p->parentNode()) ++d;
            depth = std::max(depth, d);
        }
        EXPECT_LE(depth, HtmlReader::kMaxDepth + 2);
    }
}

TEST(HtmlReader, LargeDocumentReadsAndWritesBack) {
    std::string row = "<p class=x>Some text &amp; <b>bold</b> words</p>\n";
    std::string html;
    while (html.size() < 5 * 1024 * 1024) html += row;
    auto doc = Document::create();
    doc->body()->setInnerHTML(html);
    std::string back = doc->body()->innerHTML();
    // Sizes can be compared because this row keeps its length: the tags only change case, and the
    // bare class value, &amp; and line breaks are written as they came.
    EXPECT_EQ(back.size(), html.size());
    EXPECT_TRUE(platform::vb::utf8::isValid(back));
}

}  // namespace
