// Dictionaries_test.cpp - the tag dictionary, entities, preserved characters and attribute checks.
#include <gtest/gtest.h>

#include "TestSupport.h"
#include "cleaner/engine/AttrDictionary.h"
#include "cleaner/engine/Entities.h"
#include "cleaner/engine/TagDictionary.h"

using namespace scrivane::cleaner;
using cleaner_test::lexAll;
using cleaner_test::parse;

TEST(TagDictionary, LoadsTheBuiltInTable) {
    TagDictionary tags;
    tags.LoadTagTable();
    EXPECT_EQ(tags.size(), 112u);  // nolayer and ilayer are loaded twice
    // Asserted first, because the lines after it look into entries and would follow a null pointer
    // if the table were not loaded.
    ASSERT_NE(tags.TagByName("div"), nullptr);
    EXPECT_EQ(tags.TagByName("DIV"), nullptr);  // the hash of the name as passed differs
    // The quick references point at the table's own entries, so comparing pointers is enough to
    // recognise an element.
    EXPECT_EQ(tags.well().table, tags.TagByName("table"));
    EXPECT_EQ(tags.TagByName("td")->checker, CheckerKind::Cell);
    EXPECT_EQ(tags.TagByName("ul")->parser, ParserKind::List);
    EXPECT_TRUE(tags.TagByName("br")->has(ContentEmpty));
    EXPECT_EQ(tags.TagByName("nobr")->versions, VersionProprietary);
    // The entry for XML elements is reached by its own accessor, and its name is empty.
    ASSERT_NE(tags.xmlTag(), nullptr);
    EXPECT_TRUE(tags.xmlTag()->name.empty());
    tags.ClearTagTable();
    EXPECT_EQ(tags.size(), 0u);
    EXPECT_EQ(tags.TagByName("div"), nullptr);
}

// A declaration made before the table is loaded is not overwritten by it. The model ends as the
// union of the flags from both sides, and since the declarations and the table meet in one entry,
// the size is still 112.
TEST(TagDictionary, CustomDeclarationsMergeWithTheTable) {
    TagDictionary tags;
    tags.AddCustomInlineTag("p");  // before the table, as a run declares them
    tags.AddCustomInlineTag("p");
    tags.LoadTagTable();
    const TagDef* p = tags.TagByName("p");
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->model, ContentBlock | ContentOptionalEnd | ContentInline | ContentNoIndent | ContentCustom);
    EXPECT_EQ(p->versions, VersionAllHtml);
    EXPECT_EQ(p->parser, ParserKind::Inline);
    EXPECT_EQ(tags.size(), 112u);

    // A name the table doesn't have gets its model and parser from the kind alone; an empty
    // element has no content to parse, hence no parser.
    const TagDef* w = tags.AddTagByKind("widget", CustomTagKind::EmptyElement);
    EXPECT_EQ(w->model, ContentBlock | ContentEmpty);
    EXPECT_EQ(w->parser, ParserKind::None);
    const TagDef* pre = tags.AddCustomPreTag("code-block");
    EXPECT_EQ(pre->parser, ParserKind::Pre);
}

TEST(TagDictionary, UnknownTagsAreKeptByTheLookAhead) {
    // A star marks elements the parser added itself. An unknown tag holds content only if its own
    // end tag follows: both mytag elements keep their text, while widget has none, so the z
    // becomes its sibling. The end tag of ghost does not close ghost-end, as the whole name has to
    // match.
    auto r = parse("<mytag>x</mytag> and <mytag>y</mytag><widget>z<ghost-end></ghost>");
    EXPECT_EQ(r.tree,
              "<html>*\n  <head>*\n    <title>*\n  <body>*\n    <mytag>\n      \"x\"\n    \" and \"\n    <mytag>\n"
              "      \"y\"\n    <widget>\n    \"z\"\n    <ghost-end>\n");
    // Under XML input every element binds to the XML entry.
    ParseRequest xml;
    // No star appears in this tree: with XML input nothing is added around the p.
    xml.options.inputXml = true;
    EXPECT_EQ(parse("<html><p>a</p></html>", xml).tree, "<html>\n  <p>\n    \"a\"\n");
}

// References are passed without their semicolon. Names are matched with case, so eacute and Eacute
// are 233 and 201. A hexadecimal number needs a small x, though its digits may have either case.
// The result 0 stands for an unknown or unfinished reference.
TEST(Entities, CodesAndNames) {
    EXPECT_EQ(EntityTableSize(), 252u);
    struct Case {
        const char* ref;
        int code;
    } cases[] = {{"&eacute", 233}, {"&#233", 233}, {"&#xe9", 233}, {"&#xE9", 233}, {"&#XE9", 0}, {"&apos", 0},
                 {"&#", 0},         {"&#x", 0},     {"&Eacute", 201}, {"&diams", 9830}, {"&euro", 8364}, {"&amp", 38}};
    for (const Case& c : cases) EXPECT_EQ(EntityCodeOf(c.ref), c.code) << c.ref;

    PreservedChars preserved;
    EXPECT_STREQ(EntityNameOfCode(233, preserved), "eacute");
    // The literal is split in two because a hexadecimal escape takes as many digits as it can, and
    // the f would become part of it. A preserved character has no entity name, so it is printed as
    // it is.
    preserved.Set(std::string_view("\xE9" "f"));
    EXPECT_EQ(EntityNameOfCode(233, preserved), nullptr);
    EXPECT_STREQ(EntityNameOfCode(9830, preserved), "diams");  // 9830's low byte is 'f'; codes above 255 never match
    // The y is the 71st character and lies beyond the part that is read.
    preserved.Set(std::string(70, 'x') + "y");
    EXPECT_TRUE(preserved.Contains('x'));
    EXPECT_FALSE(preserved.Contains('y'));  // only the first 64 characters count
    preserved.Set(static_cast<const char*>(nullptr));
    EXPECT_TRUE(preserved.Contains('x'));  // no text changes nothing
}

// The version mask of xml:lang holds XML alone, which fits the report that an HTML paragraph with
// this attribute draws in the checks below.
TEST(AttrDictionary, Table) {
    EXPECT_EQ(AttributeTableSize(), 150u);
    EXPECT_TRUE(IsUrlAttribute("href"));
    EXPECT_TRUE(IsMarkedAttribute("onclick"));
    EXPECT_FALSE(IsMarkedAttribute("class"));
    EXPECT_TRUE(AttrDefByName("alt")->noWrap);
    EXPECT_EQ(AttrDefByName("xml:lang")->versions, VersionXml);
}

// Each row lists all messages for one tag in their order, so an unexpected extra one fails too; a
// null token means only the messages matter. Repeated attributes are reported with class before
// title even where TITLE repeats first. A missing type is filled in for JavaScript1.2, while
// vbscript gets only the warning.
TEST(AttributeChecks, MessagesAndRepairs) {
    struct Case {
        const char* input;
        std::vector<std::string> messages;
        const char* token;  // the start tag as the lexer leaves it
    } cases[] = {
        {"<img src=\"a\">", {"line 1 column 1 - Warning: <img> lacks \"alt\" attribute"}, "<img src=\"a\">"},
        {"<img alt=x>", {"line 1 column 1 - Warning: <img> lacks \"src\" attribute"}, "<img alt=\"x\">"},
        {"<p ALIGN=left>", {}, "<p align=\"left\">"},
        {"<p align=middle>", {"line 1 column 1 - Warning: <p> unknown attribute value \"middle\""},
         "<p align=\"middle\">"},
        {"<img src=a alt=b align=absmiddle>",
         {"line 1 column 1 - Warning: <img> proprietary attribute value \"absmiddle\""}, nullptr},
        {"<p lang=\"en\" xml:lang=\"en\">", {"line 1 column 1 - Warning: <p> has XML attribute \"xml:lang\""}, nullptr},
        {"<p foo=1>", {"line 1 column 1 - Warning: unknown attribute \"foo\""}, nullptr},
        {"<p class=a CLASS=b>", {"line 1 column 1 - Warning: <p> repeated attribute \"class\""}, nullptr},
        // A tag with many attributes is checked the same way.
        {"<p id=i title=t lang=en dir=ltr style=s align=left onclick=c ondblclick=c onmousedown=c onmouseup=c "
         "onmouseover=c onmousemove=c onmouseout=c onkeypress=c onkeydown=c onkeyup=c class=a TITLE=u CLASS=b>",
         {"line 1 column 1 - Warning: <p> repeated attribute \"class\"",
          "line 1 column 1 - Warning: <p> repeated attribute \"title\""},
         nullptr},
        // Server blocks between the attributes are no names: the repeats around them are found.
        {"<p class=a <% x %> CLASS=b>", {"line 1 column 1 - Warning: <p> repeated attribute \"class\""}, nullptr},
        {"<p title=t <% x %> class=a TITLE=u <?php y ?> CLASS=b lang=en>",
         {"line 1 column 1 - Warning: <p> repeated attribute \"class\"",
          "line 1 column 1 - Warning: <p> repeated attribute \"title\""},
         nullptr},
        {"<img alt=a src=\"x\\y.gif\">", {}, "<img alt=\"a\" src=\"x/y.gif\">"},
        // The attributes of a, map, td, th, caption, hr, script, style and link are not validated one by one.
        {"<a href=\"x\\y.html\">", {}, "<a href=\"x\\\\y.html\">"},
        {"<a name=\"x\" id=\"y\">", {"line 1 column 1 - Warning: <a> id and name attribute value mismatch"}, nullptr},
        {"<script language=vbscript>", {"line 1 column 1 - Warning: <script> lacks \"type\" attribute"},
         "<script language=\"vbscript\">"},
        {"<script language=JavaScript1.2>", {"line 1 column 1 - Warning: <script> lacks \"type\" attribute"},
         "<script type=\"text/javascript\" language=\"JavaScript1.2\">"},
        {"<style>", {"line 1 column 1 - Warning: <style> lacks \"type\" attribute"}, "<style type=\"text/css\">"},
        {"<link rel=stylesheet href=a.css>", {"line 1 column 1 - Warning: <link> lacks \"type\" attribute"},
         "<link type=\"text/css\" rel=\"stylesheet\" href=\"a.css\">"},
        {"<area href=x>", {"line 1 column 1 - Warning: <area> lacks \"alt\" attribute"}, nullptr},
        {"<hr src=x>", {"line 1 column 1 - Warning: <hr> proprietary attribute value \"src\""}, nullptr},
        {"<img src=a alt=b ismap>", {"line 1 column 1 - Warning: <img> should use client-side image map"}, nullptr},
    };
    for (const Case& c : cases) {
        auto r = lexAll(c.input);
        std::vector<std::string> messages = r.messages;
        EXPECT_EQ(messages, c.messages) << c.input;
        if (c.token) {
            // Has to stop the test when there are no tokens, since the next line reads the first
            // one.
            ASSERT_FALSE(r.tokens.empty()) << c.input;
            EXPECT_EQ(r.tokens[0], c.token) << c.input;
        }
    }
}

TEST(AttributeChecks, AltTextAndVersions) {
    Options withAlt;
    // With a text set, an img lacking alt is given one instead of keeping its gap.
    withAlt.altText = "picture";
    auto r = lexAll("<img src=a>", ContentModeMixed, withAlt);
    EXPECT_EQ(r.tokens[0], "<img alt=\"picture\" src=\"a\">");  // appended attributes come first

    // The lexer is set up by hand here because the test reads its version mask between two tokens.
    CleanerCore core;
    core.InitCore();
    std::string html = "<td width=10><font>";
    // The lexer gets only a raw pointer to this input, so the input has to live as long as the
    // lexer does.
    auto in = OpenInputBytes(html, "t", 4);
    LexerState lexer(core, in.get(), nullptr);
    NextToken(lexer, ContentModeMixed);
    // Each token can only narrow the set of HTML versions the document may still be. The width on
    // td rules out strict 4.0 but leaves the loose one.
    EXPECT_EQ(lexer.versions & VersionHtml40Strict, 0u);
    EXPECT_NE(lexer.versions & VersionHtml40Loose, 0u);
    NextToken(lexer, ContentModeMixed);
    // After the font tag, exactly three of the HTML versions remain.
    EXPECT_EQ(lexer.versions & VersionAllHtml, VersionHtml32 | VersionHtml40Loose | VersionHtml40Frameset);

    // Custom tags of the new-tag options draw no unknown-attribute report; look-ahead ones do.
    ParseRequest custom;
    // Declares the element before the parse, whereas the second parse of the same text has to
    // discover it by looking ahead. Whether an unknown attribute is reported depends on that
    // difference alone.
    custom.newInlineTags = "mycustom";
    auto declared = parse("<mycustom foo=1>x</mycustom>", custom);
    auto discovered = parse("<mycustom foo=1>x</mycustom>");
    // Searches for part of the message, so position and attribute name don't matter.
    auto unknown = [](const std::vector<std::string>& lines) {
        for (const auto& l : lines)
            if (l.find("unknown attribute") != std::string::npos) return true;
        return false;
    };
    EXPECT_FALSE(unknown(declared.messages));
    EXPECT_TRUE(unknown(discovered.messages));
}
