// Lexer_test.cpp - token sequences for the constructs the lexer singles out, and the look-ahead.
#include <gtest/gtest.h>

#include "TestSupport.h"
#include "cleaner/engine/EndTagProbe.h"

using namespace scrivane::cleaner;
using cleaner_test::lexAll;

namespace {

// One input with the tokens and messages it must give, both complete and in order. An empty
// message list is a claim too: the construct must pass without any report.
struct TokenCase {
    const char* name;
    std::string input;
    std::vector<std::string> tokens;
    std::vector<std::string> messages;
    // Last and with a default, so that rows which do not depend on white space handling can leave
    // it out.
    int mode = ContentModeMixed;
};

// Runs each row through its own lexAll call under the same options. The checks do not stop at a
// failure, so one bad row does not hide the rows after it, and its name is printed.
void checkAll(const std::vector<TokenCase>& cases, Options options = Options{}) {
    for (const TokenCase& c : cases) {
        auto r = lexAll(c.input, c.mode, options);
        EXPECT_EQ(r.tokens, c.tokens) << c.name;
        EXPECT_EQ(r.messages, c.messages) << c.name;
    }
}

}  // namespace

// The mode decides what happens to white space. Skip-space drops the run before Hello, mixed
// shortens a leading run to one space, and preformatted keeps both spaces and line feeds. Message
// columns point at the ampersand: in "a &amp b" it is the third character, hence column 3. Text
// that merely looks like markup, such as a lone or doubled less-than sign, must come back
// unchanged and without a message.
TEST(Lexer, TextAndCharacterReferences) {
    checkAll({
        {"spaces collapse", "<p>  Hello   world </p>", {"<p>", "\"Hello world\"", "</p>"}, {}, ContentModeSkipSpace},
        {"mixed keeps one leading space", "  a  b", {"\" a b\""}, {}},
        {"preformatted keeps all", "  a \n b", {"\"  a \\n b\""}, {}, ContentModePreformatted},
        {"entity without semicolon", "a &amp b",
         {"\"a & b\""},
         {"line 1 column 3 - Warning: entity \"&amp\" doesn't end in ';'"}},
        {"unknown entity is kept", "AT&T;x", {"\"AT&T;x\""},
         {"line 1 column 3 - Warning: unescaped & or unknown entity \"&T\""}},
        {"naked ampersand", "x & y", {"\"x & y\""},
         {"line 1 column 3 - Warning: unescaped & which should be written as &amp;"}},
        {"numeric references", "&#233;&#xe9;&eacute;", {"\"\xC3\xA9\xC3\xA9\xC3\xA9\""}, {}},
        {"nbsp in pre becomes a space", "a&nbsp;b", {"\"a b\""}, {}, ContentModePreformatted},
        {"text at the end loses one trailing space", "end  ", {"\"end\""}, {}},
        {"a lone < at the end stays text", "x <", {"\"x <\""}, {}},
        {"</ at the end stays text", "end </", {"\"end </\""}, {}},
        {"<< leaves the first as text", "a<<b>c", {"\"a<\"", "<b>", "\"c\""}, {}},
        {"< before a space is text", "a < b", {"\"a < b\""}, {}},
        {"no markup mode", "a<b>&amp;</b>", {"\"a<b>&amp;\"", "</b>"}, {}, ContentModeNoMarkup},
    });
    Options keepAmp;
    // With the option off, the reference is not decoded: the text token keeps all five characters
    // of it, where the case with the missing semicolon above gives a bare ampersand.
    keepAmp.quoteAmpersand = false;
    checkAll({{"amp stays escaped without quote-ampersand", "a &amp; b", {"\"a &amp; b\""}, {}}}, keepAmp);
}

// Each kind of markup becomes one token, apart from declarations, which give none. In the comment
// case the first of the two inner hyphens stands at column 8 and is replaced by an equals sign, so
// the pair can no longer end the comment early. Input that ends inside a construct differs by
// kind: a comment is closed, a start tag keeps the attributes read so far, and an end tag is lost
// without a message.
TEST(Lexer, MarkupConstructs) {
    checkAll({
        {"comment with hyphens is fixed", "<!-- a -- b -->", {"<!-- a =- b -->"},
         {"line 1 column 8 - Warning: adjacent hyphens within comment"}},
        {"comment keeps a following line break", "<!--x-->\ny", {"<!--x-->", "\"y\""}, {}},
        {"unterminated comment is closed", "<!-- open", {"<!-- open-->"},
         {"line 1 column 1 - Warning: adjacent hyphens within comment"}},
        {"declarations vanish", "<!ELEMENT x>y", {"\"y\""}, {}},
        {"doctype", "<!DOCTYPE html PUBLIC \"-//W3C//DTD HTML 4.01//EN\">",
         {"<!DOCTYPE html PUBLIC \"-//W3C//DTD HTML 4.01//EN\">"}, {}},
        {"doctype words in lower case are reported and PUBLIC fixed", "<!doctype html public \"x\">",
         {"<!DOCTYPE html PUBLIC \"x\">"},
         {"line 1 column 1 - Warning: SYSTEM, PUBLIC, W3C, DTD, EN must be upper case"}},
        {"processing instruction", "<?xml version=\"1.0\"?>", {"<?xml version=\"1.0\"?>"}, {}},
        {"php", "<?php echo 1; ?>", {"<?php echo 1; ?>"}, {}},
        {"asp and jste", "<%= x %><# y #>", {"<%= x %>", "<# y #>"}, {}},
        {"cdata keeps lone brackets", "<![CDATA[a]]b]]>", {"<![CDATA[a]]b]]>"}, {}},
        {"marked section", "<![if !supportLists]>x<![endif]>", {"<![if !supportLists]>", "\"x\"", "<![endif]>"},
         {}},
        {"text before markup is its own token", "a<!--c-->b", {"\"a\"", "<!--c-->", "\"b\""}, {}},
        {"a tag cut by the end keeps what was read", "text<p class=", {"\"text\"", "<p class>"},
         {"line 1 column 15 - Warning: end of file while parsing attributes"}},
        {"end tag attributes vanish", "</p foo=\"1\">", {"</p>"}, {}},
        {"end tag cut by the end is lost", "a</p", {"\"a\""}, {}},
    });
    Options xmlPi;
    // With this set, the greater-than sign behind the a is content, and the instruction runs on to
    // the question mark that is followed by one.
    xmlPi.assumeXmlProcins = true;
    checkAll({{"assume-xml-procins ends only at ?>", "<?a > b?>c", {"<?a > b?>", "\"c\""}, {}}}, xmlPi);
}

// A slash is read according to the attribute: in href it belongs to the value, while in clear it
// ends the value and marks the tag as empty. A value whose attribute name is rejected is reported
// by the value, since no usable name is left. A less-than sign inside a tag closes that tag with
// an error and is itself consumed, so the b behind it turns up as text. A line feed vanishes after
// a p start tag but counts as a space after img.
TEST(Lexer, StartTagsAndAttributes) {
    checkAll({
        {"unquoted, quoted, reverse list", "<p class=a id=\"b  c\">", {"<p class=\"a\" id=\"b c\">"}, {}},
        {"attribute without value", "<td nowrap>", {"<td nowrap>"}, {}},
        {"url value keeps its slash", "<a href=x/>", {"<a href=\"x/\">"}, {}},
        {"slash ends other values and empties the tag", "<br clear=all/>", {"<br clear=\"all\"/>"}, {}},
        {"single quotes keep a double quote", "<p title='say \"hi\"'>", {"<p title=\"say \\\"hi\\\"\">"}, {}},
        {"server script value", "<input value=<%=x%>>", {"<input value=\"<%=x%>\">"}, {}},
        {"asp between attributes", "<p <% if a %> class=\"x\">", {"<p <% if a %> class=\"x\">"}, {}},
        {"names fold their letters; one with a letter past ASCII is not a name",
         "<P CLASS=a TiTle=1 D\xC3\xA9" "f=2 Y\xF0\x9F\x98\x80=3>", {"<p class=\"a\" title=\"1\">"},
         {"line 1 column 1 - Warning: <p> unknown attribute value \"2\"",
          "line 1 column 1 - Warning: <p> unknown attribute value \"3\""}},
        {"bad attribute name", "<p 1a=\"x\">", {"<p>"},
         {"line 1 column 1 - Warning: <p> unknown attribute value \"x\""}},
        {"stray quote", "<p \"class=a>", {"<p class=\"a\">"},
         {"line 1 column 1 - Warning: <p> unexpected or duplicate quote mark"}},
        {"< inside a tag ends it", "<p class=a <b>", {"<p class=\"a\">", "\"b>\""},
         {"line 1 column 1 - Error: <p> missing '>' for end of tag"}},
        {"line feed after a content tag is swallowed", "<p>\nx<img src=a alt=b>\ny",
         {"<p>", "\"x\"", "<img src=\"a\" alt=\"b\">", "\" y\""}, {}},
        {"upper-case names fold", "<DIV ID=a>", {"<div id=\"a\">"}, {}},
    });
    // A quoted value that runs over many lines and a ">" is a missing quote mark (an error).
    std::string runaway = "<p title=\"x>" + std::string(11, '\n') + "\">";
    auto r = lexAll(runaway);
    // The assertion stops the test before an empty list could be indexed.
    ASSERT_EQ(r.messages.size(), 1u);
    // The position is that of the tag, not of the line where the reader noticed the missing quote.
    EXPECT_EQ(r.messages[0], "line 1 column 1 - Error: missing quotemark for attribute value");
}

// Drives the lexer by hand, because script content is not fetched by NextToken: the start tag is
// read first, then ReadScriptContent goes on from the same place. It also takes the end tag, so
// the following NextToken gives the second script, and after that the closing z.
TEST(Lexer, ScriptContentUpToItsEndTag) {
    CleanerCore core;
    core.InitCore();
    RunState messages;
    std::string html = "<script>if (a</b) x();</script><script type=text/vbscript>a</b>b</script>z";
    auto in = OpenInputBytes(html, "t", 4);
    // The lexer works on the stream and the message record through plain pointers, so both are
    // declared before it and outlive it.
    LexerState lexer(core, in.get(), &messages);
    DocNode* script = NextToken(lexer, ContentModeSkipSpace);
    DocNode* content = ReadScriptContent(lexer, script);
    ASSERT_NE(content, nullptr);
    // Without a type attribute the content is treated as JavaScript, where a backslash before the
    // slash keeps the string's meaning and hides the end tag.
    EXPECT_EQ(cleaner_test::describeToken(lexer, content), "\"if (a<\\\\/b) x();\"");
    DocNode* vb = NextToken(lexer, ContentModeSkipSpace);
    content = ReadScriptContent(lexer, vb);
    EXPECT_EQ(cleaner_test::describeToken(lexer, content), "\"a</b>b\"");  // not JavaScript: no backslash
    EXPECT_EQ(cleaner_test::describeToken(lexer, NextToken(lexer, ContentModeSkipSpace)), "\"z\"");
    std::vector<std::string> expected = {
        "line 1 column 1 - Warning: <script> lacks \"type\" attribute",
        "line 1 column 22 - Warning: '<' + '/' + letter not allowed here",  // the second \"</\" of the first
        "line 1 column 61 - Warning: '<' + '/' + letter not allowed here",  // \"</b>\" is not </script>
        "line 1 column 64 - Warning: '<' + '/' + letter not allowed here",  // a second \"</\" in the element
    };
    // Comparing the whole list also shows that the first "</" of the JavaScript, which was
    // escaped, gave no message.
    EXPECT_EQ(messages.MessageLines, expected);

    // Without its end tag the script runs to the end of the input.
    auto unterminated = cleaner_test::parse("<script>var a;");
    // Searches for one message instead of comparing the list, so other reports about this input do
    // not matter.
    EXPECT_NE(cleaner_test::joinLines(unterminated.messages).find("Warning: missing </script>"), std::string::npos);
}

// The index and the probe that reads ahead must give the same answer from every starting point,
// including the middle of a tag, a quoted stretch or a comment. The inputs mix unbalanced quotes,
// white space inside end tags, names that begin alike and tabs.
TEST(EndTagProbe, IndexAnswersAsTheReadingWalk) {
    const char* inputs[] = {
        "<mytag>x</mytag>",
        "<mytag>x<mytag>",
        "<mytag> later </MyTag >",
        "<mytag> <!-- </mytag> -->",
        "<mytag> 5\" high </mytag> and \"",
        "<mytag> 5\" high </mytag> and \" </mytag>",
        "<mytag> < /mytag> </mytagger>",
        "<x>\t\t\"\t</x\t>",
        "<a><b \"q> </mytag>\"</c>",
    };
    for (const char* html : inputs) {
        std::string s = html;
        for (std::size_t at = 0; at <= s.size(); ++at) {
            auto in = OpenInputBytes(s, "t", 4);
            // Counts characters read, not bytes. A tab can give several: in the input that begins
            // with x, the first tab fills column 4 and the second gives four spaces, so some
            // starts fall inside a tab.
            for (std::size_t i = 0; i < at; ++i) NextInputChar(*in);
            EndTagIndex index(*in);
            for (const char* name : {"mytag", "my", "x", "b", "c"}) {
                // All five names are probed on one stream, and its position is used again below,
                // so the probe must leave the reader where it was.
                CustomTagKind slow = ProbeForEndTagByReading(*in, name);
                // The parity says whether an odd number of quotes lies before the start; the index
                // needs it because it is asked about a position in the middle of the text.
                bool fast = index.HasEndTag(name, in->position, index.QuoteParityBefore(in->position));
                EXPECT_EQ(fast, slow == CustomTagKind::InlineContainer) << html << " at " << at << " for " << name;
            }
        }
    }
    // Fixed answers for the slow probe, since the loop above would also pass if both were wrong in
    // the same way. A single quote before the end tag leaves it inside an open quotation, so it is
    // not found.
    EXPECT_EQ(ProbeForEndTagByReading(*OpenInputBytes("x</mytag>", "t", 4), "mytag"), CustomTagKind::InlineContainer);
    EXPECT_EQ(ProbeForEndTagByReading(*OpenInputBytes("x\"</mytag>", "t", 4), "mytag"), CustomTagKind::EmptyElement);
}
