// DOMFilterService_test.cpp - the DOM filter service: the two pipelines and the comment guard,
// tag counts, the element filters on a live document, the markup text filters and the character
// filters, each as a table of cases.
#include <gtest/gtest.h>

#include "editor/foundation/DOMFilterService.h"
#include "platform/com/ComError.h"
#include "platform/vb/Strings.h"
#include "platform/vb/Utf8.h"
#include "platform/ui/Prompt.h"

using namespace scrivane;
namespace dom = platform::dom;

namespace {

// A custom-tag collection that protects by marking the text, or fails when told to.
class FakeTags : public ICustomTagsColl {
public:
    struct Kind : ICustomTag {
        int type = 0;
        int TagType() const override { return type; }
        const std::string& Attributes() const override {
            static const std::string attributes = "a=@zzquote;1@zzquote;";
            return attributes;
        }
    };
    // Makes ProtectHtml throw, so that a test can drive the error path of the service after a
    // successful Init.
    bool fail = false;
    bool xml = false;
    // A single shared tag kind of type 0 stands for the known tag and for the selected one alike.
    std::shared_ptr<Kind> kind = std::make_shared<Kind>();
    bool Init(CConfigStore*, CPath*, CLocale*, IEditorDocument*, std::shared_ptr<IService>) override { return true; }
    std::string ProtectHtml(const std::string& html) override {
        if (fail) throw platform::com::ComError(5, "boom");
        return html;
    }
    std::string UnprotectHtml(const std::string& html) override { return html; }
    std::shared_ptr<ICustomTag> Tag(std::string_view name) override {
        // Only these two spellings are known; other names give null, as for a tag that is not
        // configured.
        return name == "field" || name == "FIELD" ? kind : nullptr;
    }
    std::shared_ptr<ICustomTag> DefaultTag() override { return nullptr; }
    std::string WrapperTag(const ICustomTag&) override { return "span"; }
    std::shared_ptr<ICustomTag> SelectedTag(IEditorDocument*) override { return kind; }
    std::string DecodeElementAttributes(const std::string&, long) override { return " a=\"1\""; }
    bool XmlMode() const override { return xml; }
    void XmlMode(bool v) override { xml = v; }
    void Clear() override {}
};

// An editor reduced to its document, so that TagCount can work on a live DOM without a user
// interface.
struct Editor : IEditorDocument {
    std::shared_ptr<dom::Document> doc = dom::Document::create();
    std::shared_ptr<dom::Document> HtmlDocument() override { return doc; }
};

struct TextCase {
    std::string in;
    std::string out;
};

TEST(DOMFilterService, ReadyHtmlForDomAndBack) {
    CDOMFilterService s;
    const TextCase cases[] = {
        {"", ""},
        // Blanks at the edges stay: whether one would be lost is for the insertion to judge.
        {" a ", " a "},
        {"  a", "  a"},
        {"<!-- c --><p>x</p>", "&nbsp;<!-- @Norvak@ --><!-- c --><p>x</p>"},
        {"  <?-- x", "&nbsp;<!-- @Norvak@ -->  <?-- x"},
    };
    for (const auto& c : cases) {
        std::string html = c.in;
        // Markup that begins with a comment, even after blanks, gets a no-break space and a marker
        // comment put in front. Other text passes unchanged, including its blanks at the edges.
        // ReadyHtmlForPublish takes the same guard off again.
        s.ReadyHtmlForDOM(html);
        EXPECT_EQ(html, c.out) << c.in;
    }
    std::string back = "&nbsp;<!-- @Norvak@ --><!-- c --><p>x</p>";
    s.ReadyHtmlForPublish(back);
    EXPECT_EQ(back, "<!-- c --><p>x</p>");
}

TEST(DOMFilterService, CommentGuardRemoval) {
    CDOMFilterService s;
    // The marker is always dropped, and a no-break space reference before it goes too if it starts
    // at most eight characters ahead. "&nbsp;ab" is eight long and vanishes whole, letters
    // included, while "&nbsp;abc" is nine and stays. Other references such as &amp; are kept, and
    // each marker in the text is handled, not just the first.
    const TextCase cases[] = {
        {"&NBSP;<!-- @Norvak@ -->x", "x"},
        {"&#160;<!-- @Norvak@ -->x", "x"},
        {"&amp;<!-- @Norvak@ -->x", "&amp;x"},
        {"&nbsp;ab<!-- @Norvak@ -->x", "x"},
        {"&nbsp;abc<!-- @Norvak@ -->x", "&nbsp;abcx"},
        {"<!-- @Norvak@ -->x", "x"},
        {"a<!-- @Norvak@ -->b&nbsp;<!-- @Norvak@ -->c", "abc"},
    };
    for (const auto& c : cases) {
        std::string html = c.in;
        s.RemoveCommentGuard(html);
        EXPECT_EQ(html, c.out) << c.in;
    }
}

TEST(DOMFilterService, WithoutInitNothingIsProtected) {
    CDOMFilterService s;
    std::string html = "<x>";
    // Before Init there is no tag collection: protecting returns false and leaves the text alone,
    // setting XmlMode has no effect, and the selected type is -1. Only Tags throws, where
    // CustomTags returns null.
    EXPECT_FALSE(s.ProtectHtml(html));
    EXPECT_FALSE(s.UnprotectHtml(html));
    EXPECT_EQ(html, "<x>");
    EXPECT_EQ(s.CustomTags(), nullptr);
    s.XmlMode(true);
    EXPECT_FALSE(s.XmlMode());
    EXPECT_THROW(s.Tags(), platform::com::ComError);
    EXPECT_EQ(s.SelectedCustomTagType(nullptr), -1);
    EXPECT_FALSE(s.IsSelectionCustomTag(nullptr));
    EXPECT_EQ(s.ServiceName(), "DOMFilter");
    // An empty name is ignored and the default stays.
    s.ServiceName("");
    EXPECT_EQ(s.ServiceName(), "DOMFilter");
}

TEST(DOMFilterService, ProtectionFailureShowsTheMessageAndKeepsTheText) {
    auto tags = std::make_shared<FakeTags>();
    platform::ui::ScriptedPrompt prompt;
    // The factory hands out the test's own collection, so fail can be switched after Init. The
    // prompt is passed by address and must outlive the service, hence its declaration first.
    CDOMFilterService s([tags] { return tags; }, &prompt);
    s.Init(nullptr, nullptr, nullptr, nullptr, nullptr);
    std::string html = "<p>x</p>";
    EXPECT_TRUE(s.ProtectHtml(html));
    tags->fail = true;
    // The exception stops inside the service: the caller gets false and the unchanged text, and
    // the user gets one message. The earlier successful call showed none.
    EXPECT_FALSE(s.ProtectHtml(html));
    EXPECT_EQ(html, "<p>x</p>");
    ASSERT_EQ(prompt.shown().size(), 1u);
    EXPECT_EQ(prompt.shown()[0].prompt, "There was an error protecting.");
    // Type 0 comes from the fake's tag kind and is a real type; -1 is the answer for no tag.
    EXPECT_EQ(s.SelectedCustomTagType(nullptr), 0);
    EXPECT_TRUE(s.IsSelectionCustomTag(nullptr));
    EXPECT_EQ(s.TagAttributeString(nullptr), " a=\"1\"");
    s.XmlMode(true);
    EXPECT_TRUE(s.XmlMode());
    s.ReleaseCustomTags();
    EXPECT_EQ(s.CustomTags(), nullptr);
}

TEST(DOMFilterService, TagCount) {
    auto tags = std::make_shared<FakeTags>();
    CDOMFilterService s([tags] { return tags; });
    s.Init(nullptr, nullptr, nullptr, nullptr, nullptr);
    Editor editor;
    editor.doc->body()->setInnerHTML(
        "<P>a</P><p>b</p><PRE>c</PRE><span ctagnomen=field>1</span><span ctagnomen=field ctagend=end></span>"
        "<span ctagnomen=other>2</span>");
    // The count for P is 3 because the PRE is counted along with the two paragraphs.
    EXPECT_EQ(s.TagCount(&editor, "P"), 3);
    // Custom tags are counted by their ctagnomen. The span with ctagend=end closes the tag and is
    // not counted, so the pair gives 1.
    EXPECT_EQ(s.TagCount(&editor, "field"), 1);
    EXPECT_EQ(s.TagCount(&editor, "unknownthing"), 0);
    EXPECT_EQ(s.TagCount(nullptr, "P"), 0);
}

// Element filters run on the body of a document; the body's markup after the filter is compared.
struct ElementCase {
    // Serves twice: its beginning (Span, Font, Format or Remove) picks the filter to run, and the
    // whole is the name of the generated test. It must therefore be unique and made of letters and
    // digits only.
    const char* name;
    std::string body;
    std::string after;
};

class ElementFilters : public ::testing::TestWithParam<ElementCase> {};

TEST_P(ElementFilters, ReduceTheMarkup) {
    CDOMFilterService s;
    s.Registration();
    auto doc = dom::Document::create();
    doc->body()->setInnerHTML(GetParam().body);
    auto body = std::static_pointer_cast<dom::Element>(doc->body()->shared_from_this());
    std::string which = GetParam().name;
    // A name with none of these beginnings would run no filter, and the case would merely compare
    // the markup with itself as parsed.
    if (which.rfind("Span", 0) == 0) s.FilterSpanTags(body);
    else if (which.rfind("Font", 0) == 0) s.FilterFontTags(body, CAttributeCollection(), false);
    else if (which.rfind("Format", 0) == 0) s.FilterFormatTags(body, false, false);
    else if (which.rfind("Remove", 0) == 0) {
        // Children are elements only, so in the bookmark case index 0 is the font and not the text
        // "a " before it.
        auto e = body->children()[0];
        EXPECT_TRUE(s.RemoveOuterElem(e));
    }
    // The DOM writes tag names in capitals and leaves parsed attributes quoted as they were, so
    // the expected texts mix quoted and unquoted values.
    EXPECT_EQ(doc->body()->innerHTML(), GetParam().after);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ElementFilters,
    ::testing::Values(
        ElementCase{"RemoveKeepsAnEmptyParagraphAsItWas", "<font><p></p><br></font>", "<P></P><BR>"},
        ElementCase{"RemoveKeepsABookmarkAsItWas", "a <font><a name=\"x\"></a>b</font> c", "a <A name=\"x\"></A>b c"},
        ElementCase{"SpanPointsToFontSize", "<span style=\"font-size:12pt;color:red\">x</span>",
                    "<FONT size=\"3\" color=\"red\">x</FONT>"},
        ElementCase{"SpanPixelsKeepTheNumber", "<span style=\"FONT-SIZE: 10px\">x</span>", "<FONT size=\"10\">x</FONT>"},
        ElementCase{"SpanKeywordGivesZero", "<span style=\"font-size:X-Small\">x</span>", "<FONT size=\"0\">x</FONT>"},
        ElementCase{"SpanSafeTagStays", "<span class=\"Safe Tag\" style=\"color:red\">x</span>",
                    "<SPAN class=\"Safe Tag\" style=\"color:red\">x</SPAN>"},
        ElementCase{"SpanEmptyStays", "<span style=\"color:red\"></span>", "<SPAN style=\"color:red\"></SPAN>"},
        ElementCase{"SpanOtherStyleStays", "<span style=\"margin:0\">x</span>", "<SPAN style=\"margin:0\">x</SPAN>"},
        ElementCase{"FontSizePlusZeroUnwrapped", "<font size=+0>x</font><font size=+0></font>",
                    "x<FONT size=+0></FONT>"},
        ElementCase{"FontSameFaceInsideUnwrapped", "<font face=Arial>a<font face=Arial>b</font></font>",
                    "<FONT face=Arial>ab</FONT>"},
        ElementCase{"FontCellBetweenStays",
                    "<font face=Arial><table><tr><td><font face=Arial>b</font></td></tr></table></font>",
                    "<FONT face=Arial><TABLE><TR><TD><FONT face=Arial>b</FONT></TD></TR></TABLE></FONT>"},
        ElementCase{"FontColourInsideLinkStays", "<font color=red>a<a href=x><font color=red>b</font></a></font>",
                    "<FONT color=red>a<A href=x><FONT color=red>b</FONT></A></FONT>"},
        ElementCase{"FontNestedAroundSameContentMerge", "<font face=Arial><font size=2>x</font></font>",
                    "<FONT size=2 face=Arial>x</FONT>"},
        ElementCase{"FontKeepsClassLosesFace", "<font face=Arial>a<font class=x face=Arial>b</font></font>",
                    "<FONT face=Arial>a<FONT class=x>b</FONT></FONT>"},
        ElementCase{"FormatBoldInStrong", "<strong>a<b>b</b></strong>", "<STRONG>ab</STRONG>"},
        ElementCase{"FormatItalicInBoldStays", "<b><i>x</i></b>", "<B><I>x</I></B>"},
        ElementCase{"FormatBoldInItalicInBold", "<b><i><b>x</b></i></b>", "<B><I>x</I></B>"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(DOMFilterService, PutOuterHtml) {
    CDOMFilterService s;
    auto doc = dom::Document::create();
    doc->body()->setInnerHTML("<p>a</p><p>b</p>");
    auto first = doc->body()->children()[0];
    std::string empty;
    // Empty markup simply removes the element. On success the caller's pointer is set to null,
    // since the element it named is no longer in the document.
    EXPECT_TRUE(s.PutOuterHtml(first, empty));
    EXPECT_EQ(first, nullptr);
    EXPECT_EQ(doc->body()->innerHTML(), "<P>b</P>");
    auto second = doc->body()->children()[0];
    std::string html = "<b>x </b> y";
    EXPECT_TRUE(s.PutOuterHtml(second, html));
    EXPECT_EQ(doc->body()->innerHTML(), "<B>x </B> y");
    // A space at an edge of the new markup becomes a no-break space only where it would be lost
    // in the element's place: at its line's edge or beside white space.
    const struct {
        const char* body;
        const char* html;
        const char* after;
    } edges[] = {
        {"<p>a<span>s</span>b</p>", " x ", "<P>a x b</P>"},
        {"<p><span>s</span>b</p>", " x ", "<P>&nbsp;x b</P>"},
        {"<p>a <span>s</span></p>", " x ", "<P>a &nbsp;x&nbsp;</P>"},
        {"<p>a<br><span>s</span> b</p>", " x ", "<P>a<BR>&nbsp;x&nbsp; b</P>"},
        {"<pre>a<span>s</span></pre>", " x ", "<PRE>a x </PRE>"},
    };
    for (const auto& e : edges) {
        // The body is rebuilt for each case, because the call before has replaced the span.
        doc->body()->setInnerHTML(e.body);
        auto span = doc->getElementsByTagName("span").front();
        std::string markup = e.html;
        EXPECT_TRUE(s.PutOuterHtml(span, markup));
        EXPECT_EQ(doc->body()->innerHTML(), e.after) << e.body;
    }
    // An element without a parent has no place to put the markup: the call returns false and the
    // pointer stays valid.
    auto loose = doc->createElement("p");
    std::string text = "z";
    EXPECT_FALSE(s.PutOuterHtml(loose, text));
    EXPECT_NE(loose, nullptr);
}

struct AttributeCase {
    std::string in;
    std::string name;
    // A pattern for the value, matched without regard to case; an empty one removes the attribute
    // whatever its value.
    std::string pattern;
    std::string out;
};

TEST(DOMFilterService, FilterAttribute) {
    CDOMFilterService s;
    // Only whole names match, so xclass and typeface stay. An attribute with a value goes together
    // with the blank before it, while a bare nowrap leaves that blank behind. MSO* takes both
    // MsoNormal and msoX, quoted either way, but not other. A ">" inside quotes does not end the
    // tag, so the class after it is still found, and text following a tag is left alone even if it
    // reads like an attribute.
    const AttributeCase cases[] = {
        {"<p class=a>x</p><div xclass=b>y</div>", "class", "", "<p>x</p><div xclass=b>y</div>"},
        {"<td width=5 nowrap>x</td>", "nowrap", "", "<td width=5 >x</td>"},
        {"<td nowrap>x</td>", "nowrap", "", "<td >x</td>"},
        {"<p class=\"MsoNormal\">a</p><p class='msoX'>b</p><p class=other>c</p>", "class", "MSO*",
         "<p>a</p><p>b</p><p class=other>c</p>"},
        {"<p class=a> class=b </p>", "class", "", "<p> class=b </p>"},
        {"<img title=\"a>b class=c\" class=d>", "class", "", "<img title=\"a>b class=c\">"},
        {"<font typeface=x face=y>", "face", "", "<font typeface=x>"},
        {"x class=a <b>", "class", "", "x <b>"},
    };
    for (const auto& c : cases) {
        std::string html = c.in;
        s.FilterAttribute(html, c.name, c.pattern);
        EXPECT_EQ(html, c.out) << c.in;
    }
}

TEST(DOMFilterService, FilterDhtmlBaggage) {
    CDOMFilterService s;
    // The DESIGNTIMESP attribute goes with its value. The two TRIEDIT marks are removed only as a
    // pair, so the first one alone stays in the text. The generator tag must match closely: the
    // variant with other capitals and a double blank is kept.
    const TextCase cases[] = {
        {"<p DESIGNTIMESP=123 a=1>x</p>", "<p a=1>x</p>"},
        {"aTRIEDITCOMMENT-1TRIEDITPRECOMMENT-b", "ab"},
        {"aTRIEDITCOMMENT-1", "aTRIEDITCOMMENT-1"},
        {"<meta content=\"mshtml 5.00.3103.1000\" name=generator>x", "x"},
        {"<META content=\"MSHTML 5.00.3103.1000\"  name=GENERATOR>x", "<META content=\"MSHTML 5.00.3103.1000\"  name=GENERATOR>x"},
    };
    for (const auto& c : cases) {
        std::string html = c.in;
        s.FilterDhtmlBaggage(html);
        EXPECT_EQ(html, c.out) << c.in;
    }
}

TEST(DOMFilterService, FilterEmptyAndAdjacentTags) {
    CDOMFilterService s;
    // An empty SPAN with an id stays, and a blank counts as content. Neighbours merge only if
    // their tags are the same and nothing stands between them, not even a blank. Each removal can
    // make room for another: once the inner FONT is gone the outer one is empty and goes as well,
    // and three equal neighbours end up as one.
    const TextCase cases[] = {
        {"<FONT size=2></FONT>text", "text"},
        {"<SPAN id=x></SPAN>", "<SPAN id=x></SPAN>"},
        {"<FONT face=A>a</FONT><FONT face=A>b</FONT>", "<FONT face=A>ab</FONT>"},
        {"<FONT face=A>a</FONT> <FONT face=A>b</FONT>", "<FONT face=A>a</FONT> <FONT face=A>b</FONT>"},
        {"<SPAN> </SPAN>", "<SPAN> </SPAN>"},
        {"<FONT a=1><FONT b=2></FONT></FONT>", ""},
        {"<FONT c>1</FONT><FONT c>2</FONT><FONT c>3</FONT>", "<FONT c>123</FONT>"},
    };
    for (const auto& c : cases) {
        std::string html = c.in;
        s.FilterEmptyAndAdjacentTags(html);
        EXPECT_EQ(html, c.out) << c.in;
    }
}

TEST(DOMFilterService, CharacterFilters) {
    CDOMFilterService s;
    struct Case {
        std::string in;
        int which;  // 0 CharRefToUnicode, 1 entities, 2 references, 3.. special chars
        // Used by ReplaceSpecialChars only: "charref" writes a numeric reference, "cr" keeps the
        // carriage return, an empty text deletes the character, and other text such as <br> takes
        // its place.
        std::string cr, lf;
        // For the entity filter, true writes the euro sign as &#8364; and false as &euro;. For
        // ReplaceSpecialChars, false leaves characters such as U+0152 alone and true turns them
        // into references, though U+0081 and U+00A0 stay either way.
        bool asReference;
        std::string out;
    } cases[] = {
        {"A&#66;C&#x44;", 0, "", "", false, "ABCD"},
        {"&#0065;", 0, "", "", false, "A"},
        {"&#65 no end", 0, "", "", false, "&#65 no end"},
        {"&#65;&#", 0, "", "", false, "A&#"},
        {"x&#;y", 0, "", "", false, std::string("x\0y", 3)},
        {"&#38;#66;", 0, "", "", false, "B"},
        {"\xE2\x82\xAC\xCE\xB1\xC3\xA9", 1, "", "", false, "&euro;&#945;\xC3\xA9"},
        {"\xE2\x82\xAC", 2, "", "", true, "&#8364;"},
        {"a\r\nb", 3, "charref", "charref", false, "a&#13;&#10;b"},
        {"a\r\nb", 3, "cr", "", false, "a\rb"},
        {"a\nb", 3, "cr", "<br>", false, "a<br>b"},
        {"\xC2\x80\xC2\x81\xC2\xA0\xC5\x92", 3, "cr", "lf", true, "&#128;\xC2\x81\xC2\xA0&#338;"},
        {"\xC2\x80\xC2\x81\xC2\xA0\xC5\x92", 3, "cr", "lf", false, "\xC2\x80\xC2\x81\xC2\xA0\xC5\x92"},
        // Beyond the basic plane (U+1F600, U+10FFFF): one character, one reference to its code point.
        {"a\xF0\x9F\x98\x80" "b", 1, "", "", false, "a&#128512;b"},
        {"\xF0\x9F\x98\x80\xF4\x8F\xBF\xBF", 2, "", "", true, "&#128512;&#1114111;"},
        {"\xF0\x9F\x98\x80\r", 3, "cr", "lf", true, "&#128512;\r"},
        {"\xF0\x9F\x98\x80", 3, "cr", "lf", false, "\xF0\x9F\x98\x80"},
        {"&#128512;&#x1F600;", 0, "", "", false, "\xF0\x9F\x98\x80\xF0\x9F\x98\x80"},
        // Two halves as a writer of 16-bit units spells the character: read as the one character.
        {"a&#55357;&#56832;b", 0, "", "", false, "a\xF0\x9F\x98\x80" "b"},
        {"&#xD83D;&#xDE00;", 0, "", "", false, "\xF0\x9F\x98\x80"},
        // A half alone is no character: its reference stays as written, and what follows is read.
        {"&#55357;x&#65;", 0, "", "", false, "&#55357;xA"},
        {"&#56832;&#55357;", 0, "", "", false, "&#56832;&#55357;"},
        {"&#55357;&#65;", 0, "", "", false, "&#55357;A"},
    };
    for (const auto& c : cases) {
        std::string html = c.in;
        // The result of a replacement is read again: &#38; becomes "&", which joins the following
        // "#66;" to form a new reference and ends as B. A reference without its semicolon is left
        // as it is. Two halves combine by the UTF-16 rule: 55357 and 56832 give 65536 + 61 * 1024
        // + 512 = 128512.
        if (c.which == 0) s.CharRefToUnicode(html);
        else if (c.which == 1 || c.which == 2) s.FilterUnicodeChars(html, c.asReference);
        else s.ReplaceSpecialChars(html, c.cr, c.lf, c.asReference);
        EXPECT_EQ(html, c.out) << c.in;
    }
    std::string big = "&#1114112;";  // past the last code point
    // A number beyond 1114111 raises an error, unlike a lone half, which is left as written.
    EXPECT_THROW(s.CharRefToUnicode(big), platform::com::ComError);
    // What the filters write beyond the basic plane reads back as it was.
    for (bool asReference : {false, true}) {
        const std::string original = "x\xF0\x9F\x91\x8D\xF0\x9F\x8F\xBD \xE2\x82\xAC y";
        std::string html = original;
        s.FilterUnicodeChars(html, asReference);
        // Guards against a character of several bytes being cut in the middle.
        EXPECT_TRUE(platform::vb::utf8::isValid(html)) << html;
        // CharRefToUnicode is given numeric references only, so the named euro is turned into its
        // number first. With asReference true there is none to replace.
        std::string back = platform::vb::Replace(html, "&euro;", "&#8364;");  // the one entity name here
        s.CharRefToUnicode(back);
        EXPECT_EQ(back, original) << html;
    }
}

}  // namespace
