// Printer_test.cpp - how the printer writes lines, tags, attribute values and characters.
#include <gtest/gtest.h>

#include "RunSupport.h"
#include "cleaner/engine/Lexer.h"
#include "cleaner/engine/Printer.h"
#include "cleaner/engine/TreeOps.h"

#include <algorithm>

namespace {

using namespace cleaner_test;

// Runs small HTML documents through the whole cleaner and compares what the printer wrote with
// exact text. Most cases are rows of one table: a row's input and configuration go through
// clean(), bodyOf() cuts out the body, and the result must equal the row's last field. The single
// tests after the table look at what such a comparison can't show: the DOCTYPE, characters set on
// the request itself, the CR LF line ends of the raw text, and a tree built by hand and given
// straight to the printer.
struct BodyCase {
    const char* what;
    const char* input;
    // Lines of the form "name: value", each ended by a line feed. clean() puts them after its own
    // two settings, so an empty string means just those two.
    const char* config;
    const char* body;  // what the body holds, line ends as LF
};

class PrintedBody : public ::testing::TestWithParam<BodyCase> {};

TEST_P(PrintedBody, Matches) {
    const BodyCase& c = GetParam();
    // The counter lives outside a single run, so it is set back here; otherwise a case's result
    // could depend on which cases ran before it.
    GeneratedClassCounter() = 1;
    // bodyOf() drops the line feeds at both ends of the body. When the output has no body tag it
    // returns the whole document unchanged, which is why the hide-endtags row expects the DOCTYPE,
    // the title and the final line feed too.
    EXPECT_EQ(bodyOf(clean(c.input, c.config).output), c.body) << c.what;
}

// In the first wrap: 13 row the start tag and "aaaa bbbb" take 3 + 9 = 12 columns and stay
// together, while "cccc dddd" with the end tag takes 9 + 4 = 13, reaches the column and breaks
// after cccc. In the quote-nbsp row the byte \xA0 and the letter b stand in two literals because a
// hex escape takes in each hex digit that follows, and b is one.
const BodyCase kPrinting[] = {
    {"block siblings get an empty line between them, none after the last", "<p>a</p><p>b</p>", "",
     "<p>a</p>\n\n<p>b</p>"},
    {"wrap 0 never breaks a line",
     "<p>aaaa bbbb cccc dddd eeee ffff gggg hhhh iiii jjjj kkkk llll mmmm nnnn oooo pppp qqqq rrrr</p>", "wrap: 0\n",
     "<p>aaaa bbbb cccc dddd eeee ffff gggg hhhh iiii jjjj kkkk llll mmmm nnnn oooo pppp qqqq rrrr</p>"},
    {"a line breaks at its last break point once it reaches the column", "<p>aaaa bbbb cccc dddd</p>", "wrap: 13\n",
     "<p>aaaa bbbb\ncccc\ndddd</p>"},
    {"a custom inline element stays on the line", "x <mytag a=1>y</mytag> z", "", "x <mytag a=\"1\">y</mytag> z"},
    {"a custom element without end tag starts a line, the text goes on", "<div>x <mytag a=1> z</div>", "",
     "<div>x \n\n<mytag a=\"1\">z</div>"},
    {"the same in XHTML is closed", "<div>x <mytag a=1> z</div>", "output-xhtml: yes\n",
     "<div>x \n\n<mytag a=\"1\" />z</div>"},
    {"value-less attributes: bare on a declared element, empty value elsewhere",
     "<p flag>a <mytag flag>b</mytag> <other flag>c</other></p>", "new-inline-tags: mytag\n",
     "<p flag=\"\">a <mytag flag>b</mytag> <other flag=\"\">c</other></p>"},
    {"a boolean attribute prints bare", "<form><input type=checkbox checked></form>", "",
     "<form><input type=\"checkbox\" checked></form>"},
    {"XML output writes the name as the value", "<form><input type=checkbox checked></form>", "output-xml: yes\n",
     "<form><input type=\"checkbox\" checked=\"checked\" /></form>"},
    {"XHTML keeps the first of a repeated name on a long tag, server blocks among the names",
     "<p id=i title=t lang=en dir=ltr <% x %> style=s align=left onclick=c ondblclick=c onmousedown=c onmouseup=c "
     "onmouseover=c onmousemove=c onmouseout=c onkeypress=c class=a onkeydown=c <% y %> onkeyup=c class=b>x</p>",
     "output-xhtml: yes\nwrap: 0\n",
     "<p id=\"i\" title=\"t\" lang=\"en\" dir=\"ltr\" <% x %> style=\"s\" align=\"left\" onclick=\"c\" "
     "ondblclick=\"c\" onmousedown=\"c\" onmouseup=\"c\" onmouseover=\"c\" onmousemove=\"c\" onmouseout=\"c\" "
     "onkeypress=\"c\" class=\"a\" onkeydown=\"c\" <% y %> onkeyup=\"c\">x</p>"},
    {"comments between list items stay between them",
     "<ul><li>a</li><!--!m_start!--><li>b</li><!--!m_end!--></ul>", "",
     "<ul>\n<li>a</li>\n\n<!--!m_start!-->\n<li>b</li>\n\n<!--!m_end!--></ul>"},
    {"a preserved < is written as it is", "<p>a &lt; b</p>", "", "<p>a &lt; b</p>"},
    {"a line break in preformatted text ends no line of its own", "<pre>a<br>b<br><br>c</pre>", "",
     "<pre>\na<br>b<br><br>c\n</pre>"},
    {"ascii writes named entities", "<p>caf\xC3\xA9</p>", "", "<p>caf&eacute;</p>"},
    {"ascii with numeric entities", "<p>caf\xC3\xA9</p>", "numeric-entities: yes\n", "<p>caf&#233;</p>"},
    {"latin1 writes the byte", "<p>caf\xC3\xA9</p>", "char-encoding: latin1\n", "<p>caf\xE9</p>"},
    {"latin1 writes 128 to 159 as references", "<p>&#150;</p>", "char-encoding: latin1\n", "<p>&#150;</p>"},
    {"utf8 writes the character", "<p>caf\xC3\xA9 \xE2\x80\x9Cq\xE2\x80\x9D</p>", "char-encoding: utf8\n",
     "<p>caf\xC3\xA9 \xE2\x80\x9Cq\xE2\x80\x9D</p>"},
    {"a line that widens for a character past 255 wraps as a narrow one does, and so does the next",
     "<p>aaaa bbbb \xE2\x80\x9Cq\xE2\x80\x9D cccc dddd \xC4\x80 eeee</p>", "char-encoding: utf8\nwrap: 13\n",
     "<p>aaaa bbbb\n\xE2\x80\x9Cq\xE2\x80\x9D cccc\ndddd \xC4\x80\neeee</p>"},
    {"clean makes typographic quotes plain even under quote-marks", "<p>\xE2\x80\x9Cq\xE2\x80\x9D \xE2\x80\x93</p>",
     "clean: yes\nquote-marks: yes\n", "<p>\"q\" -</p>"},
    {"inside nobr under clean spaces are no-break", "<p><nobr>a b</nobr></p>", "clean: yes\n", "<p>a&nbsp;b</p>"},
    {"... and numeric under numeric-entities", "<p><nobr>a b</nobr></p>", "clean: yes\nnumeric-entities: yes\n",
     "<p>a&#160;b</p>"},
    {"apostrophe-quoted values keep their double quotes", "<p title='a \"b\" c'>q</p>", "",
     "<p title='a \"b\" c'>q</p>"},
    {"a double quote inside a double-quoted value", "<p title=\"x &quot;y\">q</p>", "",
     "<p title=\"x &quot;y\">q</p>"},
    {"server code in a value keeps its markup", "<p title=\"<%= a > b %>\">q</p>", "",
     "<p title=\"<%= a > b %>\">q</p>"},
    {"break-before-br", "<p>a<br>b</p>", "break-before-br: yes\n", "<p>a\n<br>\nb</p>"},
    {"uppercase tags and attributes", "<p class=x>a</p>", "uppercase-tags: yes\nuppercase-attributes: yes\n",
     "<P CLASS=\"x\">a</P>"},
    {"hide-endtags drops optional start and end tags", "<p>a<p>b", "hide-endtags: yes\n",
     "<!DOCTYPE html PUBLIC \"-//IETF//DTD HTML 2.0//EN\">\n<title></title>\n<p>a\n<p>b\n"},
    {"a comment keeps its text", "<p>a<!-- note -->b</p>", "", "<p>a<!-- note -->b</p>"},
    {"pre keeps its lines", "<pre>a  b\n  c</pre>", "", "<pre>\na  b\n  c\n</pre>"},
    {"script content is written raw", "<p>x</p><script type=\"text/javascript\">if (a < b && c) {}</script>", "",
     "<p>x</p>\n\n<script type=\"text/javascript\">\nif (a < b && c) {}\n</script>"},
    {"a no-break space in ascii", "<p>a&nbsp;b</p>", "", "<p>a&nbsp;b</p>"},
    {"a no-break space without quote-nbsp", "<p>a&nbsp;b</p>", "quote-nbsp: no\nchar-encoding: utf8\n",
     "<p>a\xC2\xA0" "b</p>"},
    {"indent-attributes puts each attribute on its own line", "<p class=a id=b>x</p>",
     "indent-attributes: yes\n", "<p\n class=\"a\"\n id=\"b\">x</p>"},
    {"xml:space on preformatted elements", "<pre>a</pre>", "output-xml: yes\nadd-xml-space: yes\n",
     "<pre xml:space=\"preserve\">\na\n</pre>"},
};

// The generated test names end in the row's index, so a row inserted in the middle renumbers those
// after it. The text in the row's first field is what identifies a failing case.
INSTANTIATE_TEST_SUITE_P(Printing, PrintedBody, ::testing::ValuesIn(kPrinting));

TEST(Printer, DocumentPieces) {
    // A DOCTYPE keeps its quotes under quote-marks; a processing instruction gets its "?" once.
    Cleaned c = clean("<!DOCTYPE html PUBLIC \"-//W3C//DTD HTML 3.2//EN\"><?xml-ish a?><?other b><p>x</p>",
                      "quote-marks: yes\n");
    // If quote-marks reached the declaration, its quotes would come out as entity references and
    // this search would fail.
    EXPECT_NE(c.output.find("<!DOCTYPE html PUBLIC \"-//W3C//DTD HTML 3.2//EN\">"), std::string::npos) << c.output;
    EXPECT_NE(c.output.find("<?xml-ish a?>"), std::string::npos) << c.output;
    EXPECT_NE(c.output.find("<?other b?>"), std::string::npos) << c.output;
}

TEST(Printer, PreservedCharactersAreWrittenAsTheyAre) {
    // clean() takes only configuration lines, and the preserved characters are set on the request.
    // The test therefore builds the request itself and repeats the two settings clean() would have
    // added.
    RunRequest request = requestFrom("quiet: yes\nnvclean-mark: no\nwrap: 10\n");
    request.preserveChars.Set(std::string_view("< "));
    Cleaned c = runOn("<p>a &lt; b c d e f g h i j</p>", request);
    // "<" stays raw and no preserved space is a break point, however long the line: the only
    // break is after the start tag.
    EXPECT_EQ(bodyOf(c.output), "<p>\na < b c d e f g h i j</p>");
}

TEST(Printer, EveryOutputLineEndsWithCarriageReturnLineFeed) {
    // The preformatted text brings a bare line feed of its own, so line ends copied from the input
    // are covered as well as those the printer adds. The check needs the raw text, because in
    // output the CR LF pairs are already LF.
    Cleaned c = clean("<p>a</p><pre>x\ny</pre>");
    // An empty document would pass through the loop below without one comparison.
    ASSERT_FALSE(c.raw.empty());
    for (std::size_t i = c.raw.find('\n'); i != std::string::npos; i = c.raw.find('\n', i + 1))
        ASSERT_EQ(c.raw[i - 1], '\r');
}

// A tree far deeper than the parser ever nests prints without touching the stack.
TEST(Printer, VeryDeepTreePrintsWithoutRecursion) {
    CleanerCore core;
    core.InitCore();
    // Nothing is parsed here, so the lexer gets neither an input nor a place for messages; it
    // supplies the node store and the context the printer needs.
    LexerState lexer(core, nullptr, nullptr);
    DocNode* root = CreateNode(lexer.store);
    root->kind = NodeKind::Root;
    DocNode* parent = root;
    const int depth = 200000;
    for (int i = 0; i < depth; ++i) {
        DocNode* div = MakeImpliedElement(lexer, i % 2 ? "div" : "span");
        InsertAtEnd(parent, div);
        // Each new element becomes the parent of the next, which makes one chain 200000 levels
        // deep instead of a row of siblings. Span and div alternate, with a span outermost.
        parent = div;
    }
    std::string text;
    OutputStream out;
    out.target.documentText = &text;
    PrettyPrinter printer(lexer, out);
    printer.EmitTree(0, 0, root);
    printer.EndLine(0);
    // Each element prints a start tag and an end tag, and the tree holds no text, so 200000
    // elements give 400000 opening brackets. The root adds none.
    EXPECT_EQ(std::count(text.begin(), text.end(), '<'), 2 * depth);
}

}  // namespace
