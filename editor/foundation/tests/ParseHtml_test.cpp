// ParseHtml_test.cpp - tags, end tags, attributes and style properties in HTML text, as tables.
#include <gtest/gtest.h>

#include <clocale>

#include "editor/foundation/Html.h"
#include "editor/foundation/ParseHtml.h"
#include "editor/foundation/ParseHtmlInternal.h"
#include "platform/com/ComError.h"

using namespace scrivane;
namespace ph = scrivane::modParseHtml;

// Runs the HTML text helpers over tables of small inputs: finding tags and their ends, reading and
// changing attributes, and taking sizes out of style text. Positions count characters from 1, and
// a search that finds nothing mostly answers 0 or empty text; the cases where it answers the end
// of the text instead are pinned here. Functions that edit do so in the string passed in, so those
// tests check the string as well as the result. The last two tests hold the faster name lookups to
// the answers of the plain ones.
TEST(ParseHtml, TagNameAndTokenAtAPosition) {
    // The name ends at a "/" inside the tag while the token runs on, so "<a/b>" gives "a" and
    // "a/b"; the slash of a closing "/>" belongs to neither. The position must lie on the "<"
    // itself: in "x<b>" position 1 gives nothing and position 2 gives "b".
    struct Case {
        long pos;
        const char* text;
        const char* name;
        const char* token;
    } cases[] = {
        {1, "</p>", "/p", "/p"},
        {1, "<br/>", "br", "br"},
        {1, "<br />", "br", "br"},
        {1, "<a/b>", "a", "a/b"},
        {1, "</td>", "/td", "/td"},
        {1, "<>", "", ""},
        {1, "x<b>", "", ""},
        {2, "x<b>", "b", "b"},
        {1, "<DIV class=x>", "DIV", "DIV"},
        {3, "a <\xC3\xA9t\xC3\xA9>", "\xC3\xA9t\xC3\xA9", "\xC3\xA9t\xC3\xA9"},  // positions count characters
        {1, "<img", "img", "img"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ph::GetTagName(c.pos, c.text), c.name) << c.text;
        EXPECT_EQ(ph::GetTagToken(c.pos, c.text), c.token) << c.text;
    }
    // Position 0 lies before the first character and raises an error instead of giving an empty
    // name.
    EXPECT_THROW(ph::GetTagName(0, "<p>"), platform::com::ComError);
}

TEST(ParseHtml, IsTagAtAndFindStartTag) {
    // The name may end with the text; the tag need not be closed to be recognised.
    EXPECT_TRUE(ph::IsTagAt(1, "<b", "B"));
    EXPECT_TRUE(ph::IsTagAt(1, "<B class=x>", "b"));
    EXPECT_FALSE(ph::IsTagAt(1, "<bx>", "b"));
    EXPECT_FALSE(ph::IsTagAt(1, "</b>", "b"));
    // A position past the end is simply no tag and raises nothing.
    EXPECT_FALSE(ph::IsTagAt(5, "<b>", "b"));
    // Names compare as the markup reader compares them: ASCII letters without case, any other
    // character as itself (a dotted capital I is no "i", a Kelvin sign no "k").
    EXPECT_FALSE(ph::IsTagAt(1, "<i>", "\u0130"));
    EXPECT_FALSE(ph::IsTagAt(1, "<\u0130>", "i"));
    EXPECT_TRUE(ph::IsTagAt(1, "<\u0130>", "\u0130"));
    EXPECT_FALSE(ph::IsTagAt(1, "<\u212A>", "k"));

    // A limit of 0 means no limit. In "<p>......<td>" the cell starts at 10, far beyond the limit
    // of 2, yet a search from 1 finds it; a search from 3 already begins past the limit and gives
    // 0.
    struct Case {
        long start;
        const char* text;
        const char* name;
        long limit;
        long expected;
    } cases[] = {
        {1, "<p><td>x</td>", "td", 0, 4},
        {1, "<tdx><td>", "td", 0, 6},
        {5, "<td><td>", "td", 0, 5},
        {1, "<p>", "td", 0, 0},
        // The limit bounds where a search may begin, not where the tag lies.
        {1, "<p>......<td>", "td", 2, 10},
        {3, "<p>......<td>", "td", 2, 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ph::FindStartTag(c.start, c.text, c.name, c.limit), c.expected) << c.text << " from " << c.start;
}

TEST(ParseHtml, MatchingEndTagCountsNesting) {
    // Each further start tag of the name adds a level and each end tag takes one away. From
    // position 1 of the first text the start tag at 6 opens a second level, the end tag at 12
    // closes it, and the one at 18 is the match; from position 6 the match is 12.
    struct Case {
        const char* text;
        long pos;
        const char* name;
        long expected;
    } cases[] = {
        {"<div><div>x</div></div>", 1, "div", 18},
        {"<div><div>x</div></div>", 6, "div", 12},
        {"<DIV>a</div>", 1, "div", 7},
        {"<div>a</div >", 1, "div", 0},  // a blank before ">" is not recognised
        {"<div><div/></div></div>", 1, "div", 18},  // a self-closed start tag counts as an opening
        {"<div><div>", 1, "div", 0},
        {"<div><!-- <div> --></div></div>", 1, "div", 26},  // tags inside comments count like any other
        {"<\u0130></i></\u0130>", 1, "\u0130", 8},  // "</i>" ends no dotted capital I
        {"<i></\u0130></I>", 1, "i", 8},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ph::FindMatchingEndTag(c.pos, c.text, c.name), c.expected) << c.text;
}

TEST(ParseHtml, TagEndStepsOverValuesCommentsAndSections) {
    // The result is the position of the closing ">". In "<a title='x>y' href=z>" the one inside
    // the quotes is stepped over and 22 is returned. An unclosed tag gives the length of the text
    // but an unclosed comment gives 0, so a result other than 0 does not prove that a ">" was
    // found.
    struct Case {
        const char* text;
        long pos;
        long expected;
    } cases[] = {
        {"<!-- a > b -->", 1, 14},
        {"<a title='x>y' href=z>text", 1, 22},
        {"<a title=\"x>y\">", 1, 15},
        {"<ab", 1, 3},   // unclosed: the length of the text
        {"x<a", 2, 0},   // "<" and one letter at the end
        {"<![CDATA[ > ]]>", 1, 15},
        {"<!-- open", 1, 0},
        {"text", 1, 0},
        {"<p>", 1, 3},
        {"<b a=>c>", 1, 8},  // ">" right after "=" is the value's first character
    };
    for (const auto& c : cases) EXPECT_EQ(ph::FindTagEnd(c.pos, c.text), c.expected) << c.text;
}

TEST(ParseHtml, TagCloseKindAndNextTagStart) {
    long kind = 0;
    EXPECT_EQ(ph::FindTagClose(1, "<br/>", kind), 5);
    // Kind 2 stands for a tag closed by "/>", and the position is still that of the ">". A slash
    // inside a quoted value, as in the next call, leaves the kind at 1.
    EXPECT_EQ(kind, 2);
    EXPECT_EQ(ph::FindTagClose(1, "<a href='/x>'>", kind), 14);
    EXPECT_EQ(kind, 1);
    // This differs from FindTagEnd, which answers the length of the text for an unclosed tag: nine
    // characters give 10 here.
    EXPECT_EQ(ph::FindTagClose(1, "<a href=x", kind), 10);  // no ">": one past the end
    EXPECT_EQ(kind, 1);

    // The tag at the start position is skipped whole, so neither its own "<" nor the quoted one
    // counts.
    EXPECT_EQ(ph::NextTagStart(1, "<a title='<'>text<b>"), 18);
    EXPECT_EQ(ph::NextTagStart(1, "<p>no more"), 0);
}

TEST(ParseHtml, AttributeGetSetRemoveInsideATag) {
    EXPECT_EQ(ph::GetAttribute("<img src = 'a b.gif' alt=pic>", "src"), "a b.gif");
    EXPECT_EQ(ph::GetAttribute("<img src = 'a b.gif' alt=pic>", "alt"), "pic");
    // The whole name must match: "src" is not found inside "xsrc".
    EXPECT_EQ(ph::GetAttribute("<img xsrc='a.gif'>", "src"), "");
    EXPECT_EQ(ph::GetAttribute("<IMG SRC=\"x.gif\"/>", "src"), "x.gif");
    // The slash right before the ">" closes the tag and is not part of the unquoted value.
    EXPECT_EQ(ph::GetAttribute("<br class=a/>", "class"), "a");
    // The last argument is where the tag starts: "<p>text</p>" takes 11 characters, so the image
    // tag is at 12.
    EXPECT_EQ(ph::GetAttribute("<p>text</p><img src=x>", "src", 12), "x");
    // Reading stops at the end of the tag, so the text behind it adds nothing.
    EXPECT_EQ(ph::GetAttribute("<p title='a'>x</p> title='b'", "title"), "a");
    // A bare attribute has no value, not the value of the attribute after it.
    EXPECT_EQ(ph::GetAttribute("<td nowrap width=5>", "nowrap"), "");
    EXPECT_EQ(ph::GetAttribute("<td nowrap width=5>", "width"), "5");

    // An attribute that is new to the tag goes in before the ">" or "/>", or at the end of an
    // unclosed tag, and its "&" is encoded. One that is already there is replaced in place with
    // the value as given, so "a & b" stays unencoded in the second case. A value that holds double
    // quotes is put in single ones.
    struct SetCase {
        const char* tag;
        const char* name;
        const char* value;
        const char* expected;
    } sets[] = {
        {"<img src=x.gif>", "alt", "a & b", "<img src=x.gif alt=\"a &amp; b\">"},
        {"<img alt=old src=x>", "alt", "a & b", "<img alt=\"a & b\" src=x>"},
        {"<br/>", "class", "c", "<br class=\"c\"/>"},
        {"<img src=x", "alt", "y", "<img src=x alt=\"y\""},
        {"<a href='x'>", "href", "say \"hi\"", "<a href='say \"hi\"'>"},
    };
    for (const auto& c : sets) {
        std::string t = c.tag;
        ph::SetAttribute(t, c.name, c.value);
        EXPECT_EQ(t, c.expected) << c.tag;
    }

    std::string t = "<img src=x alt='y' border=0>";
    EXPECT_TRUE(ph::RemoveAttribute(t, "alt"));
    // Only the attribute itself is cut out; the blanks on both sides stay, which leaves two in a
    // row.
    EXPECT_EQ(t, "<img src=x  border=0>");
    // The result tells whether anything was removed, and a second call leaves the tag as it is.
    EXPECT_FALSE(ph::RemoveAttribute(t, "alt"));
    EXPECT_EQ(t, "<img src=x  border=0>");
}

TEST(ParseHtml, QuoteValueAndFormatAttribute) {
    // Double quotes are the normal choice and single ones serve a value that holds double quotes.
    // If it holds both kinds, the inner double quotes become single, which changes the text. A
    // value that already begins and ends with a quote mark is returned as it stands, even if the
    // two marks differ or it is one lone mark.
    struct Case {
        const char* value;
        const char* quoted;
    } cases[] = {
        {"plain", "\"plain\""},
        {"say \"hi\"", "'say \"hi\"'"},
        {"it's \"x\"", "\"it's 'x'\""},
        {"'mixed\"", "'mixed\""},
        {"", "\"\""},
        {"'", "'"},
    };
    for (const auto& c : cases) EXPECT_EQ(ph::QuoteValue(c.value), c.quoted) << c.value;
    // The name is lowered, a blank is put in front so the result can be appended to a tag, and an
    // "&" that already starts an "&amp;" is not encoded twice.
    EXPECT_EQ(ph::FormatAttribute("HREF", "a&amp;b&c"), " href=\"a&amp;b&amp;c\"");
}

TEST(ParseHtml, LinkAndImageAttributes) {
    std::string href, target;
    ph::GetLinkAttributes("<A href='a\\b.htm' target=_top>", href, target);
    // Backslashes in the link come back as forward slashes.
    EXPECT_EQ(href, "a/b.htm");
    EXPECT_EQ(target, "_top");
    ph::GetLinkAttributes("<b>", href, target);
    // The value of the earlier call is cleared, so the variable can be used again for a tag
    // without a link.
    EXPECT_EQ(href, "");

    std::string img = "<img src='p.gif' style='width: 120px; border: 0'>";
    std::string src, alt, align, w, h, border, hs, vs;
    ph::GetImageAttributes(img, src, alt, align, w, h, border, hs, vs, false);
    EXPECT_EQ(src, "p.gif");
    EXPECT_EQ(w, "120");
    EXPECT_EQ(h, "");
    // Reading the image also rewrites the tag passed in: the width leaves the style, loses its
    // "px" and becomes an attribute, while the rest of the style keeps its leading blank.
    EXPECT_EQ(img, "<img src='p.gif' style=\" border: 0\" width=\"120\">");
}

TEST(ParseHtml, EmptyParagraph) {
    // Blank text counts as empty, and so does a paragraph that holds just a non-breaking space,
    // written by name or by number, with or without an attribute on the tag.
    struct Case {
        const char* text;
        bool empty;
    } cases[] = {
        {"   <p>&nbsp;</p>", true},  {" \r\n", true}, {"", true}, {"<P>&#160;</P>", true},
        {"<p designtimesp=123>&nbsp;</p>", true}, {"<p>a</p>", false},
        {"<p>&nbsp;</p>                                  ", false},  // longer than 40
    };
    for (const auto& c : cases) EXPECT_EQ(ph::IsEmptyParagraph(c.text), c.empty) << c.text;
}

TEST(Html, StylePropertyGetAndRemove) {
    std::string style = "max-width: 10px; width: 20px";
    // The name must match whole, so the "width" inside "max-width" is passed over. The last
    // argument takes the property out of the string and leaves the separator in front of it.
    EXPECT_EQ(modHtml::GetStyleProperty(style, "width", 1, true), "20px");
    EXPECT_EQ(style, "max-width: 10px; ");

    style = "width:5em";
    EXPECT_EQ(modHtml::GetStyleProperty(style, "WIDTH", 1, true), "5em");
    EXPECT_EQ(style, "");

    style = "color: red ; background: blue";
    // Without the last argument the style is only read, and the value comes back without the blank
    // before the semicolon.
    EXPECT_EQ(modHtml::GetStyleProperty(style, "color"), "red");
    EXPECT_EQ(modHtml::GetStyleProperty(style, "border"), "");
    // A start of 0 gives empty text here, where GetTagName raises an error.
    EXPECT_EQ(modHtml::GetStyleProperty(style, "color", 0), "");
    EXPECT_EQ(style, "color: red ; background: blue");
}

TEST(Html, StyleSizeMovesIntoAttributeWithAPointWhateverTheLocale) {
    // A pixel size, whatever the case of its unit, moves: the number replaces or adds the
    // attribute and the property leaves the style. A percentage moves only if the caller allows
    // it. A size that cannot move, such as "5em", stays in the style but still removes the old
    // attribute, although moved stays false. With no such property in the style nothing changes.
    struct Case {
        const char* tag;
        const char* style;
        bool percent;
        const char* tagAfter;
        const char* styleAfter;
        bool moved;
    } cases[] = {
        {"<img width=9 src=x>", "width: 5em", false, "<img  src=x>", "width: 5em", false},
        {"<img width=9 src=x>", "width: 12px", false, "<img width=\"12\" src=x>", "", true},
        {"<img src=x>", "width: 12.5PX", false, "<img src=x width=\"12.5\">", "", true},
        {"<td>", "width: 50%", true, "<td width=\"50%\">", "", true},
        {"<img width=9>", "width: 50%", false, "<img >", "width: 50%", false},
        {"<img width=9>", "color: red", false, "<img width=9>", "color: red", false},
    };
    for (const auto& c : cases) {
        std::string tag = c.tag, style = c.style;
        bool moved = false;
        modHtml::MoveStyleSizeToAttribute(tag, style, moved, "width", "width", c.percent, 1, false);
        EXPECT_EQ(tag, c.tagAfter) << c.tag << " " << c.style;
        EXPECT_EQ(style, c.styleAfter) << c.tag << " " << c.style;
        EXPECT_EQ(moved, c.moved) << c.tag << " " << c.style;
    }
    // A locale whose decimal separator is a comma changes nothing in what is written.
    const char* old = std::setlocale(LC_NUMERIC, nullptr);
    // The name is copied because a later setlocale call may overwrite the text the pointer refers
    // to.
    std::string saved = old ? old : "C";
    // The check runs only where one of these two locales is installed.
    if (std::setlocale(LC_NUMERIC, "de_DE.UTF-8") || std::setlocale(LC_NUMERIC, "fr_FR.UTF-8")) {
        // The fraction is needed here: with a comma as separator, formatting by the locale would
        // show up as "7,25".
        std::string tag = "<img>", style = "height: 7.25px";
        bool moved = false;
        EXPECT_EQ(modHtml::MoveStyleSizeToAttribute(tag, style, moved, "height", "height", false, 1, true), "7.25");
        EXPECT_EQ(tag, "<img height=\"7.25\">");
    }
    // The locale belongs to the whole process, so it has to be put back for the tests that run
    // after this one.
    std::setlocale(LC_NUMERIC, saved.c_str());
}

TEST(Html, SkipAndFindWhiteSpace) {
    // When blanks run to the end, the result is one past the last character: four characters give
    // 5.
    EXPECT_EQ(modHtml::SkipWhiteSpace("ab  ", 3), 5);
    // A position outside the text comes back unchanged, on either side.
    EXPECT_EQ(modHtml::SkipWhiteSpace("ab", 9), 9);
    EXPECT_EQ(modHtml::SkipWhiteSpace("ab", 0), 0);
    EXPECT_EQ(modHtml::SkipWhiteSpace("\t\xE2\x80\x8B" "x", 1), 3);  // U+200B is white space
    EXPECT_EQ(modHtml::FindWhiteSpace("ab cd"), 3);
    // Finding none gives one past the end, not 0, so a caller can take everything before the
    // result as the word.
    EXPECT_EQ(modHtml::FindWhiteSpace("abcd"), 5);
}

TEST(ParseHtml, SkipAttribute) {
    // From position 1 the tag name is passed together with the attribute, and the blank inside the
    // quotes does not end the value: the result is the blank behind the closing quote.
    EXPECT_EQ(ph::SkipAttribute(1, "<a href='x y' b>"), 14);
    EXPECT_EQ(ph::SkipAttribute(20, "<a>"), 20);
    // Starting on the ">" steps over it, one past the end of the text.
    EXPECT_EQ(ph::SkipAttribute(3, "<a>"), 4);
}

// A tag read once answers every attribute name's search exactly as a search of its own does,
// also where a name met inside another steps over an "=" or a ">".
TEST(ParseHtml, AttributeNamesReadOnceAnswerAsEachSearch) {
    // An expected 0 means not found: for an empty name, for one that holds "=", and for a name
    // that ends with the text. In "<a b=c/id=d>" the slash belongs to the unquoted value, so no
    // "id" begins there. In the "actagnomen" case the result 18 lies inside the quoted value,
    // because the "=" before the quote has been stepped over; both ways of searching must agree on
    // that too.
    struct Case {
        long pos;
        const char32_t* text;
        const char32_t* name;
        long expected;
    } cases[] = {
        {1, U"<span ctagnomen='a' ctagtype='1'>", U"ctagtype", 21},
        {1, U"<span ctagnomen='a' ctagtype='1'>", U"CTAGNOMEN", 7},
        {1, U"<span ctagnomen='a' ctagtype='1'>", U"ctagend", 0},
        {1, U"<img width='1' id=x>", U"id", 16},
        {1, U"<a title=\"x id=y\" id=z>", U"id", 19},
        {1, U"<a b=c/id=d>", U"id", 0},
        {1, U"<a b = 'c' id = 'q'>", U"id", 12},
        {1, U"<a\fid=1>", U"id", 4},
        {3, U"x <a id=1>", U"id", 6},
        // Names compare as the markup reader compares them: ASCII letters without case, any other
        // character as itself (a long s is no "s", a Kelvin sign no "k", a dotted capital I no "i").
        {1, U"<p \u00e9=1 \u00c9=2>", U"\u00c9", 8},
        {1, U"<img \u017Frc=x src=y>", U"src", 12},
        {1, U"<img \u017Frc=x>", U"src", 0},
        {1, U"<a \u212Aey=1 key=2>", U"key", 10},
        {1, U"<a \u212Aey=1 KEY=2>", U"key", 10},
        {1, U"<a \u0130d=1 id=2>", U"id", 9},
        {1, U"<a id=1 \u0130d=2>", U"\u0130D", 9},
        {1, U"<a sr\u017F=1>", U"srs", 0},
        {1, U"<x actagnomen='a ctagnomen=b'>", U"ctagnomen", 18},  // the "=" is stepped over
        {1, U"<x ctagnomen>y ctagnomen=1>", U"ctagnomen", 16},     // and so is the ">"
        {1, U"<x a=b>", U"a=b", 0},
        {1, U"<x a>", U"", 0},
        {1, U"<x id", U"id", 0},
        {1, U"<x a='b>' id=1>", U"id", 11},
    };
    for (const auto& c : cases) {
        const CharsView text = c.text;
        // The tag is read once here and then asked by name, while FindAttributeName searches the
        // text anew; both must give the position in the table.
        const htmlscan::AttributeNames names(text, c.pos);
        EXPECT_EQ(htmlscan::FindAttributeName(c.pos, text, c.name), c.expected) << text::toUtf8(text);
        EXPECT_EQ(names.find(c.name), c.expected) << text::toUtf8(text) << " " << text::toUtf8(c.name);
    }
}

// Comparing a name with a lowered or upper-cased one makes no copy and answers as the copy would,
// for the characters beyond ASCII that map to ASCII letters too.
TEST(ParseHtml, NamesComparedAsLoweredOrUpperCasedCopies) {
    // "spa" and "spans" are there to catch a comparison that stops at the shorter length, and the
    // empty name to catch one that never starts.
    const Chars names[] = {U"span", U"SPAN", U"SpAn", U"\u017Fpan", U"scr\u0130pt", U"SCRIPT", U"\u212Aey", U"key",
                           U"tbody", U"", U"spa", U"spans", U"\u00C9t\u00E9"};
    const Chars wanted[] = {U"span", U"SPAN", U"script", U"SCRIPT", U"key", U"KEY", U"tbody", U"", U"\u00E9t\u00E9",
                            U"\u00C9T\u00C9"};
    for (const Chars& name : names) {
        for (const Chars& w : wanted) {
            // Only the first argument is folded. A wanted "SPAN" therefore never equals a lowered
            // name, and the caller has to pass the second one in the right case already.
            EXPECT_EQ(text::lowerIs(name, w), text::lower(name) == w) << text::toUtf8(name) << " / " << text::toUtf8(w);
            EXPECT_EQ(text::upperIs(name, w), text::upper(name) == w) << text::toUtf8(name) << " / " << text::toUtf8(w);
        }
    }
}
