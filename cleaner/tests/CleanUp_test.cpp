// CleanUp_test.cpp - the clean-up steps: emphasis, loose lists, presentational markup to style
// rules and classes, Word 2000 markup.
#include <gtest/gtest.h>

#include "RunSupport.h"
#include "cleaner/engine/Lexer.h"
#include "cleaner/engine/TreeOps.h"

namespace {

using namespace cleaner_test;

// One row of a clean-up table. The Always, Presentational and Word2000 suites share it, but the
// Word2000 rows leave input empty and take their document from kWordBodies instead.
struct CleanCase {
    const char* what;
    const char* input;
    const char* config;
    // Compared character for character with what bodyOf returns, so the line breaks the printer
    // puts between blocks are part of the expectation.
    const char* body;
};

class CleanedBody : public ::testing::TestWithParam<CleanCase> {};

TEST_P(CleanedBody, Matches) {
    const CleanCase& c = GetParam();
    // The counter outlives a run, as ClassNumbersContinueAcrossRuns shows. Without this reset the
    // numbers in c1 and c2 would depend on which tests ran earlier in the same process.
    GeneratedClassCounter() = 1;
    EXPECT_EQ(bodyOf(clean(c.input, c.config).output), c.body) << c.what;
}

// All rows but the last run with an empty configuration, so these repairs happen without any
// option. Emphasis collapses when the same element is the direct child, which is why the i inside
// b inside i survives. Each list level without items adds 2em, and two levels give one div with
// 4em rather than two nested divs.
const CleanCase kAlways[] = {
    {"nested b collapses", "<b><b>x</b></b>", "", "<b>x</b>"},
    {"i in b in i stays", "<i><b><i>x</i></b></i>", "", "<i><b><i>x</i></b></i>"},
    {"loose text in a list is an indented div", "<ul>text</ul>", "", "<div style=\"margin-left: 2em\">text</div>"},
    {"a list in such a list indents twice", "<ul><ul>in</ul></ul>", "", "<div style=\"margin-left: 4em\">in</div>"},
    {"logical emphasis", "<p><i>a</i> <b>b</b></p>", "logical-emphasis: yes\n", "<p><em>a</em> <strong>b</strong></p>"},
};
INSTANTIATE_TEST_SUITE_P(Always, CleanedBody, ::testing::ValuesIn(kAlways));

// Class numbers are handed out per pair of element and declarations. Two centred p elements
// therefore share c1, while a centred div and a centred p become c1 and c2. These rows show only
// the class left in the body; the rule behind it is checked in RulesOfTheStyleElement.
const CleanCase kPresentational[] = {
    {"center under clean", "<center>x</center>", "clean: yes\n", "<div class=\"c1\">x</div>"},
    {"align and bold child, declarations sorted", "<p align=\"RIGHT\"><b>x</b></p>", "clean: yes\n",
     "<p class=\"c1\">x</p>"},
    {"font size 6 in p is h1", "<p><font size=\"6\">Big</font></p>", "clean: yes\n", "<h1>Big</h1>"},
    {"font with siblings becomes a span", "<p><font color=\"red\" face=\"Arial\">x</font> y</p>", "clean: yes\n",
     "<p><span class=\"c1\">x</span> y</p>"},
    {"same declarations, same element: one class", "<p align=center>a</p><p align=center>b</p>", "clean: yes\n",
     "<p class=\"c1\">a</p>\n\n<p class=\"c1\">b</p>"},
    {"same declarations on div and p: two classes", "<div align=center>a</div><p align=center>b</p>", "clean: yes\n",
     "<div class=\"c1\">a</div>\n\n<p class=\"c2\">b</p>"},
    {"an existing class gets the generated one added", "<p class=intro align=left>a</p>", "clean: yes\n",
     "<p class=\"intro c1\">a</p>"},
    {"drop-font-tags alone: fonts go, center is content and br, styles stay inline",
     "<center>x</center><p><font color=red>y</font> z</p><p align=right>w</p>", "drop-font-tags: yes\n",
     "x<br>\n<p>y z</p>\n\n<p style=\"text-align: right\">w</p>"},
    {"drop-font-tags keeps what follows an emptied font", "<p>a<font color=red>b</font><center>c</center></p>",
     "drop-font-tags: yes\n", "<p>ab</p>\n\nc<br>"},
    {"Word's nested lists nest under the previous item",
     "<ul><li>a</li></ul><ul><li><ul><li>b</li></ul></li></ul>", "clean: yes\n",
     "<ul>\n<li>a\n\n<ul>\n<li>b</li>\n</ul>\n</li>\n</ul>"},
    {"an item holding more than the nested list is left alone",
     "<ul><li><ul><li>b</li></ul>tail</li></ul>", "clean: yes\n",
     "<ul>\n<li>\n<ul>\n<li>b</li>\n</ul>\n\ntail</li>\n</ul>"},
    {"nested divs merge", "<div><div>x</div></div>", "clean: yes\n", "<div>x</div>"},
};
// A second instantiation of the same CleanedBody suite. googletest tells the two apart by the
// first argument, so that prefix must stay unique within the suite.
INSTANTIATE_TEST_SUITE_P(Presentational, CleanedBody, ::testing::ValuesIn(kPresentational));

// A tag with many attributes: the attributes the clean-up looks for (align, style, class) are found
// wherever they stand among the others, and what is not there is not found. "@" in a case stands
// for the others: a0=v0 ... in the input, a0="v0" ... in the body.
TEST(Presentational, TheAttributesLookedForAreFoundAmongMany) {
    struct Case {
        const char* what;
        const char* input;
        const char* config;
        const char* body;
    };
    const Case cases[] = {
        {"align first of many", "<p align=center @>x</p>", "drop-font-tags: yes\n",
         "<p @ style=\"text-align: center\">x</p>"},
        {"align last of many", "<p @ align=center>x</p>", "drop-font-tags: yes\n",
         "<p @ style=\"text-align: center\">x</p>"},
        {"align first, style last", "<p align=center @ style=\"color: red\">x</p>", "drop-font-tags: yes\n",
         "<p @ style=\"color: red; text-align: center\">x</p>"},
        {"style first becomes a class where it stands", "<p style=\"color: red\" @>x</p>", "clean: yes\n",
         "<p class=\"c1\" @>x</p>"},
        {"style and a class far apart", "<p class=intro @ style=\"color: red\">x</p>", "clean: yes\n",
         "<p class=\"intro c1\" @>x</p>"},
        {"a server block among them", "<p align=left <% x %> @>x</p>", "drop-font-tags: yes\n",
         "<p <% x %> @ style=\"text-align: left\">x</p>"},
        {"none of them", "<p @>x</p>", "clean: yes\n", "<p @>x</p>"},
    };
    // The same expectations must hold at each size, from a handful of attributes, over the steps
    // around sixteen, up to hundreds.
    for (int others : {3, 15, 16, 17, 300}) {
        std::string in, out;
        for (int i = 0; i < others; ++i) {
            in += (i ? " a" : "a") + std::to_string(i) + "=v" + std::to_string(i);
            out += (i ? " a" : "a") + std::to_string(i) + "=\"v" + std::to_string(i) + "\"";
        }
        for (const Case& c : cases) {
            // The text is taken by value, so the table row stays as it is for the next size. Each
            // input and body must hold an "@": without one, find gives npos and replace throws
            // std::out_of_range.
            auto expand = [](std::string text, const std::string& by) { return text.replace(text.find('@'), 1, by); };
            // Reset inside the inner loop, because each row that yields a class expects it to be
            // c1.
            GeneratedClassCounter() = 1;
            // The expected start tag stands on one line even with 300 attributes, hence wrap: 0.
            // The configuration in a row must end with a newline, or this option would run into
            // the one before it.
            EXPECT_EQ(bodyOf(clean(expand(c.input, in), std::string(c.config) + "wrap: 0\n").output), expand(c.body, out))
                << c.what << ", " << others << " others";
        }
    }
}

// Cuts the rules out of the printed document, from just after the start tag's line break up to the
// end tag. A document without the element gives an empty string, which is how a row can expect
// that no rules were written.
std::string styleOf(const std::string& output) {
    std::size_t open = output.find("<style type=\"text/css\">\n");
    if (open == std::string::npos) return "";
    // 24 is the length of the text searched for above: 23 characters of start tag and the newline.
    // Both must change together.
    open += 24;
    // If the end tag were not found, the length would be huge and substr would return everything
    // up to the end of the output, so the comparison would show it.
    return output.substr(open, output.find("</style>", open) - open);
}

// Declarations come out sorted by property name: the bold of the inner b precedes the alignment of
// the outer p. Where both levels set the same property the outer one wins, so a red p around a
// blue font stays red. Attributes of body turn into a body rule and a :link rule instead of a
// numbered class.
TEST(Presentational, RulesOfTheStyleElement) {
    struct Case {
        const char* input;
        const char* style;
    } cases[] = {
        {"<center>x</center>", " div.c1 {text-align: center}\n"},
        {"<p align=\"RIGHT\"><b>x</b></p>", " p.c1 {font-weight: bold; text-align: right}\n"},
        {"<p><font color=\"red\" face=\"Arial\">x</font> y</p>", " span.c1 {color: red; font-family: Arial}\n"},
        {"<table summary=s><tr><td><font size=\"-2\">x</font></td></tr></table>", " td.c1 {font-size: 64%}\n"},
        {"<p style=\"color: red\"><font color=\"blue\">x</font></p>", " p.c1 {color: red}\n"},
        {"<body bgcolor=\"white\" link=\"blue\"><p>x</p></body>",
         " body {\n  background-color: white;\n }\n :link { color: blue }\n"},
        {"<p>a</p>", ""},
    };
    for (const Case& c : cases) {
        GeneratedClassCounter() = 1;
        Cleaned out = clean(c.input, "clean: yes\n");
        EXPECT_EQ(styleOf(out.output), c.style) << c.input;
    }
    // The body loses the attributes the style element took.
    GeneratedClassCounter() = 1;
    EXPECT_NE(clean("<body bgcolor=\"white\" link=\"blue\"><p>x</p></body>", "clean: yes\n").output.find("<body>\n"),
              std::string::npos);
}

// A signed size scales 100% by 0.8 or 1.2 for each step and drops the fraction: -3 is 51.2,
// written 51%, and +3 is 172.8, written 172%. Steps out of range fall back to smaller or larger.
// An unsigned digit is an absolute size, where 3 gives no value at all, and x3 is read like +3.
TEST(Presentational, FontSizes) {
    struct Case {
        const char* size;
        const char* value;
    } cases[] = {{"0", "60%"},  {"2", "80%"},   {"3", ""},       {"33", ""},       {"4", "120%"},   {"6", "200%"},
                 {"-0", "100%"}, {"-2", "64%"}, {"-3", "51%"},   {"-6", "26%"},    {"-x", "smaller"}, {"+1", "120%"},
                 {"+3", "172%"}, {"x3", "172%"}, {"+6", "298%"}, {"+9", "larger"}, {"7", "larger"}, {"", ""}};
    for (const Case& c : cases) EXPECT_EQ(FontSizeValue(c.size), c.value) << c.size;
}

TEST(Presentational, MergingDeclarations) {
    // The result is ordered by property name, not by argument order.
    EXPECT_EQ(MergeDeclarations("text-align: right", "font-weight: bold"), "font-weight: bold; text-align: right");
    // When both arguments set a property, the first argument's value stays and the second's is
    // dropped, so red survives here.
    EXPECT_EQ(MergeDeclarations("color: red", "color: blue; margin: 0"), "color: red; margin: 0");
    // Blanks before a name and before a value are removed and one space is written after the
    // colon, but blanks after a name or a value are kept.
    EXPECT_EQ(MergeDeclarations("  a:1;b :  2 ", ""), "a: 1; b : 2 ");
    // A piece without a colon is no declaration and disappears from the result.
    EXPECT_EQ(MergeDeclarations("no colon here", "x: y"), "x: y");
}

// There is no reset between the two runs on purpose. The first takes c1 for the div and c2 for the
// p; the second finds the same centred div but has no memory of the first run's rules, so it gets
// c3. Fragments cleaned one after another thus don't share a class name.
TEST(Presentational, ClassNumbersContinueAcrossRuns) {
    GeneratedClassCounter() = 1;
    Cleaned first = clean("<center>a</center><p align=left>b</p>", "clean: yes\n");
    Cleaned second = clean("<center>a</center>", "clean: yes\n");
    EXPECT_NE(first.output.find("div.c1"), std::string::npos);
    EXPECT_NE(first.output.find("p.c2"), std::string::npos);
    EXPECT_NE(second.output.find("div.c3"), std::string::npos) << second.output;
}

// The text of a style attribute moves into the style element, where an HTML reader ends the
// element at the first end tag it meets. The slash is therefore written as <\/, and the
// attribute's own text stays inside the rule.
TEST(Presentational, StyleTextCannotEndTheStyleElement) {
    GeneratedClassCounter() = 1;
    Cleaned out = clean("<p style=\"color: red</style><script>x()</script>\">a</p>", "clean: yes\n");
    EXPECT_EQ(out.output.find("</style><script>"), std::string::npos) << out.output;
    EXPECT_NE(out.output.find("p.c1 {color: red<\\/style>"), std::string::npos) << out.output;
}

// Word 2000

const char* kWordHead = "<html xmlns:o=\"urn:schemas-microsoft-com:office:office\"><body>";

// Wraps a body in an html element that declares the Office namespace. That declaration is what
// makes the Word steps act; OnlyWordDocumentsAreTouched runs similar markup without it.
std::string word(const std::string& body) { return kWordHead + body + "</body></html>"; }

// Row i belongs to entry i of kWordBodies. A new case has to be added at the same place in both
// arrays.
const CleanCase kWord[] = {
    {"conditional bullet text goes", "", "word-2000: yes\n", "<p>Item</p>"},
    {"nested conditional sections go whole", "", "word-2000: yes\n", "<p>w</p>"},
    {"consecutive bullet paragraphs are one list", "", "word-2000: yes\n",
     "<ul>\n<li>a</li>\n\n<li>b</li>\n\n<li>c</li>\n</ul>"},
    {"a normal paragraph splits the list", "", "word-2000: yes\n",
     "<ul>\n<li>a</li>\n</ul>\n\n<p>n</p>\n\n<ul>\n<li>b</li>\n</ul>"},
    {"code paragraphs are one pre, no-break spaces are spaces", "", "word-2000: yes\n",
     "<pre>\na  b\nc\n</pre>"},
    {"cell attributes of Word go, align stays", "", "word-2000: yes\n",
     "<table summary=\"s\">\n<tr>\n<td>x</td>\n<td align=\"left\">y</td>\n</tr>\n</table>"},
    {"a span leaves its text", "", "word-2000: yes\n", "<p>text</p>"},
    {"the file list link goes, a style sheet link stays", "", "word-2000: yes\n", "<p>x</p>"},
};

// The two bytes in the first entry are the UTF-8 form of the middle dot, the bullet text that
// stands inside the conditional section and goes with it.
const char* const kWordBodies[] = {
    "<p><![if !supportLists]>\xC2\xB7<![endif]>Item</p>",
    "<p><![if a]>x<![if b]>y<![endif]>z<![endif]>w</p>",
    "<p class=MsoListBullet>a</p><p class=MsoListBullet>b</p><p class=MsoListBullet>c</p>",
    "<p class=MsoListBullet>a</p><p>n</p><p class=MsoListBullet>b</p>",
    "<p class=Code>a&nbsp;&nbsp;b</p><p class=Code>c</p>",
    "<table summary=s><tr><td width=50 height=20 style=\"x\" class=MsoNormal>x</td><td align=left>y</td></tr></table>",
    "<p><span lang=EN-US>text</span></p>",
    "<p>x</p>",
};

// The parameter is an index instead of a CleanCase, because a test needs both the expectation and
// the document at that position.
class WordBody : public ::testing::TestWithParam<int> {};

TEST_P(WordBody, Matches) {
    const CleanCase& c = kWord[GetParam()];
    EXPECT_EQ(bodyOf(clean(word(kWordBodies[GetParam()]), c.config).output), c.body) << c.what;
}
// Range leaves out its end, so the last index is the size of kWord less one. kWordBodies must be
// at least as long, since it is indexed with the same numbers and no check.
INSTANTIATE_TEST_SUITE_P(Word2000, WordBody, ::testing::Range(0, static_cast<int>(std::size(kWord))));

TEST(Word2000, HeadAndHtmlLoseWordsMarkup) {
    Cleaned out = clean(
        "<html xmlns:o=\"urn:schemas-microsoft-com:office:office\" xmlns:w=\"urn:w\"><head><title>t</title>"
        "<meta name=Generator content=\"Microsoft Word 9\"><link rel=File-List href=\"x/filelist.xml\">"
        "<link rel=stylesheet href=\"site.css\"><style>p.MsoNormal {margin:0}</style><!--[if gte mso 9]>x<![endif]-->"
        "</head><body><p>x</p></body></html>",
        "word-2000: yes\n");
    // A bare html start tag means both xmlns attributes are gone.
    EXPECT_NE(out.output.find("<html>\n"), std::string::npos) << out.output;
    EXPECT_EQ(out.output.find("Generator"), std::string::npos);
    EXPECT_EQ(out.output.find("File-List"), std::string::npos);
    EXPECT_EQ(out.output.find("MsoNormal"), std::string::npos);
    EXPECT_EQ(out.output.find("<!--"), std::string::npos);
    // The search starts at rel because the attribute check puts a type attribute in front of it
    // when a style sheet link has none. The closing bracket shows that nothing follows href.
    EXPECT_NE(out.output.find("rel=\"stylesheet\" href=\"site.css\">"), std::string::npos);
}

// The option is on, but the html element declares no Office namespace. The bullet class and the
// span stay, and only the quoting of the values changes.
TEST(Word2000, OnlyWordDocumentsAreTouched) {
    Cleaned out = clean("<html><body><p class=MsoListBullet>a</p><p><span lang=EN>b</span></p></body></html>",
                        "word-2000: yes\n");
    EXPECT_EQ(bodyOf(out.output), "<p class=\"MsoListBullet\">a</p>\n\n<p><span lang=\"EN\">b</span></p>");
}

// Both paragraphs end up in a single list, yet the report is made per paragraph, so two lines are
// expected and not one.
TEST(Word2000, EachBulletIsReportedAsReplaced) {
    Cleaned out = runOn(word("<p class=MsoListBullet>a</p><p class=MsoListBullet>b</p>"),
                        requestFrom("word-2000: yes\nnvclean-mark: no\n"));
    int replaced = 0;
    for (const std::string& line : out.messages)
        if (line.find("Warning: replacing element <p> by <li>") != std::string::npos) ++replaced;
    EXPECT_EQ(replaced, 2);
}

// Inside the Code paragraph the no-break space becomes a plain one, while in the ordinary
// paragraph it is printed again as an entity.
TEST(Word2000, NoBreakSpacesOutsideCodeParagraphsStay) {
    Cleaned out = clean(word("<p class=Code>a&nbsp;b</p><p>c&nbsp;d</p>"), "word-2000: yes\n");
    EXPECT_EQ(bodyOf(out.output), "<pre>\na b\n</pre>\n\n<p>c&nbsp;d</p>");
}

// The steps walk without recursion: a tree far deeper than any parse goes through all of them.
TEST(CleanUp, VeryDeepTreeGoesThroughEveryStep) {
    Options options;
    options.clean = true;
    CleanerCore core(options);
    core.InitCore();
    // No input is attached, since the tree below is built by hand instead of parsed.
    LexerState lexer(core, nullptr, nullptr);
    DocNode* root = CreateNode(lexer.store);
    root->kind = NodeKind::Root;
    DocNode* parent = root;
    // A walk with one call per level would need 200000 stack frames here. The three elements
    // alternate, so no node has a parent of the same element and nothing collapses early: the
    // depth is still there when the later steps run.
    for (int i = 0; i < 200000; ++i) {
        DocNode* n = MakeImpliedElement(lexer, i % 3 == 0 ? "center" : i % 3 == 1 ? "b" : "blockquote");
        InsertAtEnd(parent, n);
        parent = n;
    }
    CollapseNestedEmphasis(lexer, root);
    ListsToBlockquotes(lexer, root);
    BlockquotesToDivs(lexer, root);
    UseLogicalEmphasis(lexer, root);
    ConvertPresentationalMarkup(lexer, root);
    // The steps rename, unwrap and merge nodes in place, so the parent and sibling links are
    // checked once all of them are done.
    EXPECT_TRUE(VerifyTreeLinks(root));
    // Shows that the last step really converted something and did not merely get through the tree.
    EXPECT_FALSE(lexer.styles.empty());
}

}  // namespace
