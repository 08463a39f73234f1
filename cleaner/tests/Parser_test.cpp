// Parser_test.cpp - tree dumps and messages of the repairs the parser makes.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "TestSupport.h"

using namespace scrivane::cleaner;
using cleaner_test::joinLines;
using cleaner_test::parse;

namespace {

// Every HTML document gets these when its source has none of them.
const std::string kImplied = "<html>*\n  <head>*\n    <title>*\n  <body>*\n";
// Fits only where the missing title is noticed at column 1. With "</p><p>x" the first tag is
// discarded and the report moves to column 5, so that case spells out its own line.
const std::string kTitleMissing = "line 1 column 1 - Warning: inserting missing 'title' element\n";

// One input with its expected tree dump and messages. In the dump two spaces stand for one level,
// text is quoted, and a star follows an element the parser supplied, re-opened or renamed. Not
// every supplied element has the star: the second dt of the hr case in ListsAndDefinitionLists has
// none.
struct TreeCase {
    const char* name;
    std::string input;
    std::string tree;
    std::string messages;
};

// Compares the whole tree and the whole message text, so an extra warning fails a case as surely
// as a missing one. The checks do not stop the loop, and the case name tells which input failed.
// One request serves all the cases of a call.
void checkTrees(const std::vector<TreeCase>& cases, const ParseRequest& request = ParseRequest{}) {
    for (const TreeCase& c : cases) {
        auto r = parse(c.input, request);
        EXPECT_EQ(r.tree, c.tree) << c.name;
        EXPECT_EQ(joinLines(r.messages), c.messages) << c.name;
    }
}

}  // namespace

// Content calls up the implied html, head, title and body; empty input or a lone comment does not.
// Misplaced parts are moved where the document has a place for them: a late meta goes to the head,
// and the attributes of a late body tag go to the implied body. A doctype after plain body text
// moves to the front, but inside an open paragraph it is discarded. Its reported column is that of
// the word after DOCTYPE: in "x<!DOCTYPE html>" the html starts at column 12.
TEST(Parser, DocumentStructure) {
    checkTrees({
        {"empty input", "", "", ""},
        {"only a comment", "<!-- c -->", "<!-- c -->\n", ""},
        {"implicit html, head, title and body", "Hello", kImplied + "    \"Hello\"\n", kTitleMissing},
        {"document ending after the head", "<html><head><title>t</title></head></html>",
         "<html>\n  <head>\n    <title>\n      \"t\"\n",
         "line 1 column 36 - Warning: discarding unexpected </html>\n"},
        {"head elements move out of the body", "<p>x</p><meta name=a content=b>",
         "<html>*\n  <head>*\n    <title>*\n    <meta name=\"a\" content=\"b\">\n  <body>*\n    <p>\n      \"x\"\n",
         kTitleMissing + "line 1 column 9 - Warning: <meta> isn't allowed in <body> elements\n"},
        {"second title", "<title>a</title><title>b</title>",
         "<html>*\n  <head>*\n    <title>\n      \"a\"\n    <title>\n      \"b\"\n",
         "line 1 column 17 - Warning: too many title elements in <head>\n"},
        {"body attributes go to the implied body", "x<body bgcolor=red>y",
         "<html>*\n  <head>*\n    <title>*\n  <body bgcolor=\"red\">*\n    \"x\"\n    \"y\"\n",
         // A start tag right after text is placed at its first letter.
         kTitleMissing + "line 1 column 3 - Warning: <body> isn't allowed in <body> elements\n"},
        {"content after the body end", "<body>a</body> b",
         "<html>*\n  <head>*\n    <title>*\n  <body>\n    \"a\"\n    \"b\"\n",
         kTitleMissing + "line 1 column 16 - Warning: content occurs after end of body\n"},
        {"a space after the body end is not reported", "<body>a</body> ",
         "<html>*\n  <head>*\n    <title>*\n  <body>\n    \"a\"\n", kTitleMissing},
        {"stray end tags before the html", "</p><p>x",
         kImplied + "    <p>\n      \"x\"\n",
         "line 1 column 1 - Warning: discarding unexpected </p>\n" + std::string("line 1 column 5 - Warning: inserting missing 'title' element\n")},
        {"doctype after body content", "x<!DOCTYPE html>",
         "<!DOCTYPE html>\n" + kImplied + "    \"x\"\n",
         kTitleMissing + "line 1 column 12 - Warning: <!DOCTYPE> isn't allowed after elements\n"},
        {"doctype inside a paragraph", "<p>x<!DOCTYPE html>",
         kImplied + "    <p>\n      \"x\"\n",
         kTitleMissing + "line 1 column 15 - Warning: discarding unexpected <!DOCTYPE>\n"},
    });
}

TEST(Parser, Frames) {
    // Text after the frameset has no body to go to, so a noframes with a body is made inside the
    // frameset to hold it.
    auto r = parse("<frameset cols=\"1,2\"><frame src=a><frame src=b></frameset>text");
    EXPECT_EQ(r.tree,
              "<html>*\n  <head>*\n    <title>*\n  <frameset cols=\"1,2\">\n    <frame src=\"a\">\n    <frame src=\"b\">\n"
              "    <noframes>*\n      <body>*\n        \"text\"\n");
    EXPECT_EQ(r.errors, 0);
    auto twice = parse("<frameset></frameset><frameset></frameset>");
    // The first frameset is accepted and only the second counts as an error.
    // AtMostSevenErrorsAreWritten builds on this to produce errors in number.
    EXPECT_EQ(twice.errors, 1);
    EXPECT_NE(joinLines(twice.messages).find("Error: repeated FRAMESET element"), std::string::npos);
    // A frameset after body content cannot stand in the body; the rest of the document still is read.
    auto late = parse("<p>a</p><frameset><frame src=x></frameset><p>b");
    // The frameset and its frame leave no trace, and the paragraph after them stands beside the
    // first one as if nothing had come between.
    EXPECT_EQ(late.tree, kImplied + "    <p>\n      \"a\"\n    <p>\n      \"b\"\n");
}

// A block ends the inline elements around it and they are re-opened inside it. In
// "<b>one<p>two</p></b>" the b is closed before the p and a starred copy holds "two", so the final
// end tag finds nothing to close and is discarded. Crossed end tags close whatever is innermost:
// in "<b>a<i>b</b>c</i>" the first end tag closes the i, "c" lands in the b, and the last one
// closes the b. Space at the end of an inline moves out to the following text, so the words stay
// apart.
TEST(Parser, MisnestedInlineMarkup) {
    checkTrees({
        {"block inside inline re-opens the inline", "<b>one<p>two</p></b>",
         kImplied + "    <b>\n      \"one\"\n    <p>\n      <b>*\n        \"two\"\n",
         kTitleMissing +
             "line 1 column 8 - Warning: missing </b> before <p>\n"
             "line 1 column 8 - Warning: inserting implicit <b>\n"
             "line 1 column 17 - Warning: discarding unexpected </b>\n"},
        {"crossed inline end tags", "<b>a<i>b</b>c</i>",
         kImplied + "    <b>\n      \"a\"\n      <i>\n        \"b\"\n      \"c\"\n",
         kTitleMissing +
             "line 1 column 9 - Warning: replacing unexpected </b> by </i>\n"
             "line 1 column 14 - Warning: replacing unexpected </i> by </b>\n"},
        {"second b without attributes is an end tag", "<b>x<b>y",
         kImplied + "    <b>\n      \"x\"\n    \"y\"\n",
         kTitleMissing + "line 1 column 6 - Warning: <b> is probably intended as </b>\n"},
        {"anchor without attributes is dropped", "<a>text</a>",
         kImplied + "    \"text\"\n",
         kTitleMissing + "line 1 column 1 - Warning: discarding unexpected <a>\n"
             "line 1 column 8 - Warning: discarding unexpected </a>\n"},
        {"font around an anchor moves inside it", "<font color=red><a href=x>t</a></font>",
         kImplied + "    <a href=\"x\">\n      <font color=\"red\">\n        \"t\"\n", kTitleMissing},
        {"div inside a heading", "<h1>Title<div>x</div></h1>",
         kImplied + "    <h1>\n      \"Title\"\n    <div>\n      <h1>\n        \"x\"\n",
         kTitleMissing +
             "line 1 column 11 - Warning: <div> isn't allowed in <h1> elements\n"
             "line 1 column 16 - Warning: discarding unexpected </div>\n"},
        {"empty b is trimmed", "<b></b>x", kImplied + "    \"x\"\n",
         kTitleMissing + "line 1 column 4 - Warning: trimming empty <b>\n"},
        {"empty paragraph goes under drop-empty-paras", "<p></p>x", kImplied + "    \"x\"\n",
         kTitleMissing + "line 1 column 4 - Warning: trimming empty <p>\n"},
        {"empty anchor with a name stays", "<a name=\"x\"></a>", kImplied + "    <a name=\"x\">\n", kTitleMissing},
        {"end br is a br", "a</br>b", kImplied + "    \"a\"\n    <br>\n    \"b\"\n", kTitleMissing},
        {"p end tag inside inline becomes br", "<b>a</p>b</b>",
         kImplied + "    <b>\n      \"a\"\n      <br>*\n      \"b\"\n",
         kTitleMissing + "line 1 column 5 - Warning: replacing element </p> by <br>\n"},
        {"trailing space moves after the inline", "<span>a </span>b",
         kImplied + "    <span>\n      \"a\"\n    \" b\"\n", kTitleMissing},
        {"empty tag of a block ends the inline", "<b>a<hr/>b</b>",
         kImplied + "    <b>\n      \"a\"\n    <hr/>\n    <b>*\n      \"b\"\n",
         kTitleMissing + "line 1 column 6 - Warning: missing </b> before hr\n"
             "line 1 column 10 - Warning: inserting implicit <b>\n"},
    });
    ParseRequest keep;
    // With the option off the empty paragraph survives, whereas the same markup in the table above
    // is trimmed with a warning.
    keep.options.dropEmptyParas = false;
    EXPECT_EQ(parse("<p></p>", keep).tree, kImplied + "    <p>\n");
}

// Content that a list cannot hold directly is wrapped in an item. For loose text the made li has
// the style "list-style: none", so no bullet is drawn, and a ul made around a stray li gets the
// class noindent. In a definition list text is wrapped in a dt and a block in a dd. An hr inside a
// dt splits it: the dt ends, a dd holds the hr, and a further dt takes "more". The replacement of
// dir by ul is reported at column 11, where the end tag stands, not at the start tag.
TEST(Parser, ListsAndDefinitionLists) {
    checkTrees({
        {"text directly in a list", "<ul>text</ul>",
         kImplied + "    <ul>\n      <li style=\"list-style: none\">*\n        \"text\"\n",
         kTitleMissing + "line 1 column 5 - Warning: missing <li>\n"},
        {"li directly in the body", "<li>a",
         kImplied + "    <ul class=\"noindent\">*\n      <li>\n        \"a\"\n",
         kTitleMissing +
             "line 1 column 1 - Warning: <li> isn't allowed in <body> elements\n"
             "line 1 column 1 - Warning: inserting implicit <ul>\n"
             "line 1 column 7 - Warning: missing </ul>\n"},
        // A site's server markers between the items stay between them.
        {"comments between list items", "<ul><li>a</li><!--!m_start!--><li>b</li><!--!m_end!--></ul>",
         kImplied + "    <ul>\n      <li>\n        \"a\"\n      <!--!m_start!-->\n      <li>\n        \"b\"\n"
                    "      <!--!m_end!-->\n",
         kTitleMissing},
        {"obsolete list becomes ul", "<dir><li>a</dir>",
         kImplied + "    <ul>*\n      <li>\n        \"a\"\n",
         kTitleMissing + "line 1 column 11 - Warning: replacing obsolete element <dir> by <ul>\n"},
        {"text in a definition list", "<dl>term</dl>",
         kImplied + "    <dl>\n      <dt>*\n        \"term\"\n",
         kTitleMissing + "line 1 column 5 - Warning: missing <dt>\n"},
        {"block in a definition list", "<dl><p>x</p></dl>",
         kImplied + "    <dl>\n      <dd>*\n        <p>\n          \"x\"\n",
         kTitleMissing + "line 1 column 5 - Warning: missing <dd>\n"},
        {"hr in a dt", "<dl><dt>term<hr>more</dl>",
         kImplied + "    <dl>\n      <dt>\n        \"term\"\n      <dd>*\n        <hr>\n      <dt>\n        \"more\"\n",
         kTitleMissing + "line 1 column 14 - Warning: <hr> isn't allowed in <dt> elements\n"},
    });
}

// Missing levels are filled in from the outside: a td in the body first gets a table and then a
// tr, and the messages come in that order. Text or a paragraph between the rows cannot stay in the
// table, so it moves in front of it, even when it was written after a row. An unclosed b ends with
// its cell and, unlike a b interrupted by a paragraph, is not re-opened in the next one, so the
// second cell holds plain "b".
TEST(Parser, Tables) {
    checkTrees({
        {"cell outside a row", "<table summary=s><td>x</td></table>",
         kImplied + "    <table summary=\"s\">\n      <tr>*\n        <td>\n          \"x\"\n",
         kTitleMissing + "line 1 column 18 - Warning: missing <tr>\n"},
        {"text in a table goes in front of it", "<table summary=s><tr><td>a</td></tr>text</table>",
         kImplied + "    \"text\"\n    <table summary=\"s\">\n      <tr>\n        <td>\n          \"a\"\n",
         kTitleMissing + "line 1 column 37 - Warning: plain text isn't allowed in <table> elements\n"},
        {"paragraph in a table goes in front of it", "<table summary=s><p>para</p><tr><td>x</td></tr></table>",
         kImplied + "    <p>\n      \"para\"\n    <table summary=\"s\">\n      <tr>\n        <td>\n          \"x\"\n",
         kTitleMissing + "line 1 column 18 - Warning: <p> isn't allowed in <table> elements\n"},
        {"empty row gets a cell", "<table summary=s><tr></tr></table>",
         kImplied + "    <table summary=\"s\">\n      <tr>\n        <td>*\n",
         kTitleMissing + "line 1 column 22 - Warning: missing <td>\n"},
        {"td in the body gets a table", "<td>x",
         kImplied + "    <table>*\n      <tr>*\n        <td>\n          \"x\"\n",
         kTitleMissing +
             "line 1 column 1 - Warning: <td> isn't allowed in <body> elements\n"
             "line 1 column 1 - Warning: inserting implicit <table>\n"
             "line 1 column 1 - Warning: missing <tr>\n"
             "line 1 column 7 - Warning: missing </table>\n"},
        {"bold does not leak from cell to cell", "<table summary=s><tr><td><b>a<td>b</table>",
         kImplied + "    <table summary=\"s\">\n      <tr>\n        <td>\n          <b>\n            \"a\"\n        <td>\n"
                    "          \"b\"\n",
         kTitleMissing + "line 1 column 31 - Warning: missing </b> before <td>\n"},
    });
}

// A p inside a pre turns into a br, which keeps the pre in one piece and gives two messages at one
// position. A div cannot be turned that way, so the pre ends before it and a starred second pre
// takes the text after it. A select loses the b tag, its text and its end tag one by one, each
// with a message, and remains empty. The textarea case shows the limits of kept spaces: "  a  b "
// becomes " a  b", losing one space in front and the one at the end.
TEST(Parser, PreformattedAndFormFields) {
    checkTrees({
        {"first newline of a pre goes", "<pre>\nline</pre>", kImplied + "    <pre>\n      \"line\"\n", kTitleMissing},
        {"p in a pre becomes br", "<pre>a<p>b</pre>",
         kImplied + "    <pre>\n      \"a\"\n      <br>*\n      \"b\"\n",
         kTitleMissing + "line 1 column 8 - Warning: using <br> in place of <p>\n"
             "line 1 column 8 - Warning: replacing element <p> by <br>\n"},
        {"div splits a pre", "<pre>a<div>b</div>c</pre>",
         kImplied + "    <pre>\n      \"a\"\n    <div>\n      \"b\"\n    <pre>*\n      \"c\"\n",
         kTitleMissing + "line 1 column 8 - Warning: missing </pre> before <div>\n"},
        {"xmp becomes pre", "<xmp>x</xmp>", kImplied + "    <pre>*\n      \"x\"\n",
         kTitleMissing + "line 1 column 1 - Warning: replacing obsolete element <xmp> by <pre>\n"},
        {"select drops what it cannot hold", "<select><b>x</b></select>",
         kImplied + "    <select>\n",
         kTitleMissing +
             "line 1 column 9 - Warning: discarding unexpected <b>\n"
             "line 1 column 12 - Warning: discarding unexpected plain text\n"
             "line 1 column 13 - Warning: discarding unexpected </b>\n"},
        {"textarea keeps inner spaces", "<textarea>  a  b </textarea>",
         kImplied + "    <textarea>\n      \" a  b\"\n", kTitleMissing},
        {"option end tag may be missing", "<select><option>a<option>b</select>",
         kImplied + "    <select>\n      <option>\n        \"a\"\n      <option>\n        \"b\"\n", kTitleMissing},
    });
}

// Elements still open at the end are closed from the inside out, with positions past the last
// character. In "<div><b>x" the x is at column 9, the missing b is reported at 10 and the missing
// div at 11. Table rows and cells close silently, so only the table itself is reported. A start
// tag cut off within an attribute gives an element without content, which is then trimmed, and
// that is why the tree keeps only "a".
TEST(Parser, UnclosedElementsAtTheEnd) {
    checkTrees({
        {"unclosed block and inline", "<div><b>x",
         kImplied + "    <div>\n      <b>\n        \"x\"\n",
         kTitleMissing + "line 1 column 10 - Warning: missing </b>\n" "line 1 column 11 - Warning: missing </div>\n"},
        {"unclosed table", "<table summary=s><tr><td>x",
         kImplied + "    <table summary=\"s\">\n      <tr>\n        <td>\n          \"x\"\n",
         kTitleMissing + "line 1 column 28 - Warning: missing </table>\n"},
        {"unclosed comment", "<p>a<!-- b",
         kImplied + "    <p>\n      \"a\"\n      <!-- b-->\n",
         kTitleMissing + "line 1 column 9 - Warning: adjacent hyphens within comment\n"},
        {"unclosed start tag", "<p>a<b class=\"x",
         kImplied + "    <p>\n      \"a\"\n",
         kTitleMissing + "line 1 column 16 - Warning: end of file while parsing attributes\n"
             "line 1 column 16 - Warning: missing </b>\n"
             "line 1 column 16 - Warning: trimming empty <b>\n"},
    });
}

// Tags have to be declared in the request before the parse. The three lists give them different
// behaviour, and the one input uses a tag from each.
TEST(Parser, CustomTags) {
    ParseRequest request;
    request.newEmptyTags = "x-empty";
    request.newBlocklevelTags = "x-block";
    request.newPreTags = "x-pre";
    // The empty tag takes no content, so the "b" after it is its sibling and not its child.
    // Directly in a list it gets an li around it, as text does. The double space in "d  e"
    // survives because the tag was declared as preformatted.
    checkTrees({
        {"declared tags stay where they stand", "<ul><x-empty/></ul><p>a<x-empty>b</p><x-block>c</x-block><x-pre> d  e</x-pre>",
         kImplied + "    <ul>\n      <li style=\"list-style: none\">*\n        <x-empty/>\n    <p>\n      \"a\"\n"
                    "      <x-empty>\n      \"b\"\n    <x-block>\n      \"c\"\n    <x-pre>\n      \"d  e\"\n",
         kTitleMissing + "line 1 column 5 - Warning: missing <li>\n"},
    },
               request);
}

// In XML mode no html, head or title is implied and names keep their case, so Item stays Item. The
// blank between doc and Item does not appear in the tree.
TEST(Parser, XmlInput) {
    ParseRequest xml;
    xml.options.inputXml = true;
    auto r = parse("<?xml version=\"1.0\"?><doc a=\"1\"> <Item>x</Item><xsl:text>a</xsl:text><e/></doc>", xml);
    // The "a" is indented like the xsl:text line above it, which makes the two siblings under doc.
    EXPECT_EQ(r.tree,
              "<?xml version=\"1.0\"?>\n<doc a=\"1\">\n  <Item>\n    \"x\"\n  <xsl:text>\n  \"a\"\n  <e/>\n");
    EXPECT_EQ(r.errors, 1);  // </xsl:text> belongs to doc, where it is unexpected
    // A single self-closed element is a complete document here, with nothing added around it.
    EXPECT_EQ(parse("<single/>", xml).tree, "<single/>\n");
}

// Errors stop at a limit, after which some kinds of message fall silent and others go on. The
// input needs more errors than the limit first, and only then the faults whose messages are looked
// for.
TEST(Parser, AtMostSevenErrorsAreWritten) {
    std::string input;
    // Nine framesets give eight repeated ones, since the first is accepted. That is one more than
    // the seven expected below.
    for (int i = 0; i < 9; ++i) input += "<frameset></frameset>";
    // Comes after the limit has been passed on purpose: the broken p tag would give an attribute
    // message, and the unknown entity gives an entity warning.
    input += "<p <b>x</p>&zzz;";
    auto r = parse(input);
    // Counts the lines that were really written, apart from the parser's own counter, so that the
    // two can be checked against the same limit.
    int written = 0;
    for (const auto& line : r.messages)
        if (line.find("Error:") != std::string::npos) ++written;
    EXPECT_EQ(written, 7);
    // The counter stops with the output: the eighth repeated frameset does not raise it.
    EXPECT_EQ(r.errors, 7);
    std::string all = joinLines(r.messages);
    EXPECT_EQ(all.find("missing '>'"), std::string::npos);      // attribute messages are silent now
    EXPECT_NE(all.find("unknown entity \"&zzz\""), std::string::npos);  // entity warnings still come
    EXPECT_GT(r.warnings, 9u);  // every report counts
}

TEST(Parser, HostileInputStaysBounded) {
    // Deep nesting: far deeper than the parse goes; the tree still comes out, nothing overflows.
    std::string deep;
    // These are 20000 levels without an end tag, so a parser that went one call deeper for each
    // would need that much stack.
    for (int i = 0; i < 20000; ++i) deep += "<div>";
    auto r = parse(deep);
    // Searching backwards from position 0 can match only at the very start, so this asks whether
    // the dump begins with FAILED. The later checks of this kind work the same way.
    EXPECT_EQ(r.tree.rfind("FAILED", 0), std::string::npos);
    // The limit on nesting has to be reported and not applied silently.
    EXPECT_NE(joinLines(r.messages).find("<div> can't be nested"), std::string::npos);

    std::string inline_deep;
    // Here 60000 inline tags stay open with no block among them, which loads the handling of open
    // inline elements where the first input loaded block nesting.
    for (int i = 0; i < 20000; ++i) inline_deep += "<font><b><i>";
    r = parse(inline_deep + "x");
    EXPECT_EQ(r.tree.rfind("FAILED", 0), std::string::npos);

    // Many open fonts and many paragraphs: copies are bounded by the input's size.
    std::string fonts;
    for (int i = 0; i < 3000; ++i) fonts += "<font>";
    // If every paragraph re-opened all 3000 fonts, the tree would need 9 million font nodes from
    // an input of 30000 characters.
    for (int i = 0; i < 3000; ++i) fonts += "<p>x";
    RunState messages;
    // Calls ParseDocument directly because the number of live nodes is read from the document's
    // own lexer.
    ParsedDocument doc = ParseDocument(fonts, ParseRequest{}, &messages);
    // Has to be an ASSERT: it leaves the test on a failed parse, before the next line goes through
    // the lexer.
    ASSERT_FALSE(doc.failed);
    EXPECT_LT(doc.lexer->store.liveNodes(), 200000u);

    // A token no routine can place does not go round for ever.
    for (const char* stuck : {"<ul><frame></ul>", "<frameset></frameset><frame><frame>", "<ul><option>x</ul>"}) {
        // An endless loop would show as a test that does not finish, so reaching the check below
        // is already part of the proof.
        auto s = parse(stuck);
        EXPECT_EQ(s.tree.rfind("FAILED", 0), std::string::npos) << stuck;
    }
}

TEST(Parser, InputsTheFuzzerFoundEndInATree) {
    // A re-opened inline copy given back must come back itself, not the token read before it.
    for (const char* name : {"fuzz-pushback-cycle.html"}) {
        // Binary mode keeps line ends and odd bytes as they are in the file, so the parser gets
        // the exact input. The directory comes from a macro that has to be defined when the test
        // is compiled.
        std::ifstream f(std::string(VORPIX_TEST_DATA) + "/" + name, std::ios::binary);
        std::stringstream bytes;
        bytes << f.rdbuf();
        auto r = parse(bytes.str());
        EXPECT_EQ(r.tree.rfind("FAILED", 0), std::string::npos) << name;
        // Also catches a missing data file. An unopened stream gives an empty string, and empty
        // input gives an empty tree, as the first DocumentStructure case shows, so the FAILED
        // check alone would pass without testing anything.
        EXPECT_FALSE(r.tree.empty()) << name;
    }
}
