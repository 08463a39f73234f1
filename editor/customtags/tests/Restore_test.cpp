// Restore_test.cpp - placeholders back into source markup: as protecting writes them, as the
// document model writes them back, and when they or the collection are not what they should be.
#include "editor/customtags/CustomTagsInternal.h"
#include "editor/customtags/tests/CustomTagsRig.h"

using namespace scrivane;
using namespace scrivane::testing;

namespace {

const char* kBoxConfig = R"(<config><features><standard/><customtag><tagdefinitions>
  <tagspec name="box" type="vert"><caption>Box</caption></tagspec>
  <tagspec name="price" type="empty" visible="true"/>
</tagdefinitions></customtag></features></config>)";

}  // namespace

TEST(Restore, Placeholders) {
    const struct {
        const char* placeholder;
        const char* restored;
    } cases[] = {
        {"<SPAN class='Safe Tag' unselectable='on' contenteditable='false'  ctagnomen='NVLANGSRVR'>&nbsp;<!-- = total  "
         "--></SPAN>",
         "<%= total %>"},
        // As the cleaner writes it: another reference for the no-break space, and as the character.
        {"<span class=\"Safe Tag\" ctagnomen=\"NVLANGSRVR\">&#160;<!--  x  --></span>", "<% x %>"},
        {"<span class=\"Safe Tag\" ctagnomen=\"NVLANGSRVR\">\xC2\xA0<!--  --></span>", "<%%>"},
        {"<SPAN ID='nvkct1' class='Safe Tag' ctagnomen='x' ctagtype='1'>y</SPAN><b>a</b>x", "<x>y</x><b>a</b>x"},
        {"<BODY bgcolor=white> <SPAN ID='nvkct1' class='Safe Tag' ctagnomen='x' ctagtype='1'>y</SPAN>", "<x>y</x>"},
        {"a <= b<SPAN ID='nvkct1' class='Safe Tag' ctagnomen='x' ctagtype='1'>y</SPAN>", "a <= b<x>y</x>"},
        {"<P></P>\r\n<SPAN ID='nvkct1' class='Safe Tag' ctagnomen='x' ctagtype='1'>y</SPAN><p></p>\r\n", "<x>y</x>"},
        {"<p><p></p></p><SPAN ID='nvkct1' class='Safe Tag' ctagnomen='x' ctagtype='1'>y</SPAN>", "<x>y</x>"},
        // "<p></p>" only where it stands as markup.
        {"<!-- <p></p> --><SPAN ID='nvkct1' class='Safe Tag' ctagnomen='x' ctagtype='1'>y</SPAN><b "
         "title='<p></p>'>z</b>",
         "<!-- <p></p> --><x>y</x><b title='<p></p>'>z</b>"},
        {"<span class='Safe Tag' contenteditable='false' style='' ctagnomen='price'><img class='Safe Tag' src='' "
         "alt='price' ctagnomen='price' ID='nvkct1' unselectable='off' contenteditable='false' ctagattrs=' "
         "currency=@zzquote;EUR@zzquote;' width='1' height='1' ctagend='empty' border='0' />price</span>",
         "<price currency=\"EUR\"/>"},
        // As the document model writes a vertical table back: its own quoting, case and a TBODY.
        {"<TABLE class=\"Safe Tag\" id=nvkct5 cellSpacing=0 ctagnomen=\"box\" ctagattrs=\" a=@zzsquo;1@zzsquo;\" "
         "ctagtype=\"2\"><TBODY><TR><TD ctagnomen=\"box\"><SPAN class=\"Safe Tag\" "
         "contentEditable=false>&nbsp;Box</SPAN></TD></TR><TR><TD contentEditable=true>in <B>bold</B></TD></TR>"
         "</TBODY></TABLE>",
         "<box a='1'>in <B>bold</B></box>"},
        // A plain element's end that its content already wrote is not written twice.
        {"<td><SPAN ID='nvkct1' class='Safe Tag' ctagnomen='x' ctagtype='1'></td></SPAN></td>", "<td><x></td></x></td>"},
    };
    TagsRig rig(kBoxConfig, true);
    for (const auto& c : cases) EXPECT_EQ(rig.restore(c.placeholder), c.restored) << c.placeholder;
}

// An element without content shows a box with a no-break space for the caret, and goes back
// empty while that space is all it holds; a space of the document's own stays.
TEST(Restore, TheBoxOfAnEmptyElementHoldsASpaceThatIsNotWrittenBack) {
    const char* config = R"(<config><features><standard/><customtag><tagdefinitions>
  <tagspec name="box" type="vert"><caption>Box</caption></tagspec>
  <tagspec name="side" type="horz"><caption>Side</caption></tagspec>
  <tagspec name="note" type="inline"/>
</tagdefinitions></customtag></features></config>)";
    TagsRig rig(config, true);
    for (const char* empty : {"<box></box>", "<side a=\"1\"></side>", "<note></note>"}) {
        const std::string shown = rig.protect(empty);
        EXPECT_NE(shown.find("ctagfill='1'"), std::string::npos) << shown;
        EXPECT_NE(shown.find(">&nbsp;</"), std::string::npos) << shown;
        EXPECT_EQ(rig.restore(shown), empty) << shown;
        // As the document model writes the space back: the character itself.
        std::string written = shown;
        written.replace(written.find(">&nbsp;</") + 1, 6, "\xC2\xA0");
        EXPECT_EQ(rig.restore(written), empty) << written;
        // Typed into, the box holds the user's text.
        std::string typed = shown;
        typed.replace(typed.find(">&nbsp;</") + 1, 6, "Hello");
        const std::string back = rig.restore(typed);
        EXPECT_NE(back.find(">Hello</"), std::string::npos) << back;
    }
    for (const char* own : {"<box>&nbsp;</box>", "<note>&#160;</note>"}) {
        const std::string shown = rig.protect(own);
        EXPECT_EQ(shown.find("ctagfill"), std::string::npos) << shown;
        EXPECT_EQ(rig.restore(shown), own) << shown;
    }
}

TEST(Restore, NoPlaceholderIsLeftAndNoTextLost) {
    const struct {
        const char* text;
        const char* restored;
    } cases[] = {
        // A server block placeholder without its comment: the start tag stays, the rest is read on.
        {"<SPAN class='Safe Tag' ctagnomen='NVLANGSRVR'>code</SPAN>after",
         "<SPAN class='Safe Tag' ctagnomen='NVLANGSRVR'>code</SPAN>after"},
        // Markup without ctagnomen is no placeholder, whatever kind its name has.
        {"<script>if (a<b) c();</script><SPAN ID='nvkct1' class='Safe Tag' ctagnomen='x' ctagtype='1'>y</SPAN>",
         "<script>if (a<b) c();</script><x>y</x>"},
        {"<object data=a>b</object><SPAN ID='nvkct1' class='Safe Tag' ctagnomen='x' ctagtype='1'>y</SPAN>",
         "<object data=a>b</object><x>y</x>"},
        // An end of text inside a placeholder.
        {"<SPAN ID='nvkct1' class='Safe Tag' ctagnomen='x' ctagtype='1'>y", "<x></x>y"},
        // A whole document's head that holds placeholders (a fragment's text after its BODY).
        {"<html><SPAN ID='nvkct1' class='Safe Tag' ctagnomen='a:p' ctagtype='1'></SPAN><body>x",
         "<html><a:p></a:p><body>x"},
        // An empty paragraph in the text of a script (nested scripts counted) or of a comment
        // after a script closed as empty stays.
        {"<script>a<script>b</script><p></p></script><SPAN ID='nvkct1' class='Safe Tag' ctagnomen='x' ctagtype='1'>y</SPAN>",
         "<script>a<script>b</script><p></p></script><x>y</x>"},
        {"<SPAN ID='nvkct1' class='Safe Tag' ctagnomen='x' ctagtype='1'>y</SPAN><script/><!-- a</script><p></p>",
         "<x>y</x><script/><!-- a</script><p></p>"},
        // A script's end tag inside its own start tag: nothing is written twice.
        {"<script a=</script>b<SPAN ID='nvkct1' class='Safe Tag' ctagnomen='x' ctagtype='1'>y</SPAN>",
         "<script a=</script>b<x>y</x>"},
    };
    TagsRig rig(kBoxConfig, true);
    for (const auto& c : cases) EXPECT_EQ(rig.restore(c.text), c.restored) << c.text;

    // A collection that was never set up still reads placeholders.
    CCustomTagsColl fresh(&rig.registry);
    EXPECT_EQ(fresh.UnprotectHtml("<SPAN ID='nvkct1' class='Safe Tag' ctagnomen='x' ctagtype='1'>y</SPAN>"),
              "<x>y</x>");
}

TEST(Restore, AttributeTextOfAPlaceholder) {
    TagsRig rig;
    const struct {
        const char* text;
        long start;
        const char* attributes;
    } cases[] = {
        {"<span ctagattrs=' a=@zzquote;1@zzquote; b=@zzsquo;x@zzsquo;'>", 1, " a=\"1\" b='x'"},
        {"  <img ctagattrs=\"q=&amp;amp; r=@zzat;zzquote;\">", 1, " q=&amp; r=@zzquote;"},
        {" a=@zzquote;1@zzquote; ", 1, " a=\"1\""},
        {"<span>", 1, ""},
        {"", 1, ""},
    };
    for (const auto& c : cases) EXPECT_EQ(rig.tags.DecodeElementAttributes(c.text, c.start), c.attributes) << c.text;
    EXPECT_EQ(CCustomTagsColl::EncodeElementAttributes("a=\"it's\""), " a=@zzquote;it@zzsquo;s@zzquote;");
    EXPECT_EQ(CCustomTagsColl::EncodeElementAttributes("   "), "");
    // However long, attributes are kept (a text past 32,767 characters once came back empty).
    EXPECT_EQ(CCustomTagsColl::EncodeElementAttributes(std::string(40000, 'a')), " " + std::string(40000, 'a'));
    EXPECT_EQ(rig.tags.DecodeElementAttributes(" b=@zzquote;" + std::string(40000, 'b') + "@zzquote;", 1),
              " b=\"" + std::string(40000, 'b') + "\"");
}

// A short text counts the tags that close an element where they stand; a long one lists them by
// name once. Both answer alike: the same texts, padded past the short length, find the same ends.
TEST(Restore, ClosingTagsFoundAlikeInShortAndLongTexts) {
    using customtags::Markup;
    struct Case {
        const char* text;
        long position;
        const char32_t* name;
    };
    const Case cases[] = {
        {"<b>x</b>", 1, U"b"},
        {"<B>x</b>", 1, U"b"},
        {"<b><b>x</b></B>y</b>", 1, U"b"},
        {"<b><b>x</b></B>y</b>", 4, U"B"},
        {"<span a='</span>'>x</span>", 1, U"span"},
        {"<span>x</spanx></span>", 1, U"span"},
        {"<span>x</span ></span>", 1, U"span"},
        {"<p><script>'</p>'</script></p>", 1, U"p"},
        {"<script><script></script></script>", 1, U"script"},
        {"<script/x>a</script>", 1, U"script"},
        {"<div>no end", 1, U"div"},
        {"<x:y>a<x:y/>b</x:y></X:Y>", 1, U"x:y"},
        {"<\xC5\xBFpan>a</span></\xC5\xBFpan>", 1, U"\u017Fpan"},
    };
    for (const Case& c : cases) {
        const Markup shortText{std::string_view(c.text)};
        const Markup longText{std::string(c.text) + std::string(Markup::kShortText + 1, ' ')};
        ASSERT_LE(shortText.c.size(), Markup::kShortText);
        EXPECT_EQ(shortText.matchingEnd(c.position, c.name), longText.matchingEnd(c.position, c.name)) << c.text;
    }
    // The ends found are where the texts close (positions from 1).
    EXPECT_EQ(Markup{std::string_view("<b><b>x</b></B>y</b>")}.matchingEnd(1, U"b"), 12);
    EXPECT_EQ(Markup{std::string_view("<span a='</span>'>x</span>")}.matchingEnd(1, U"span"), 20);
}

// A script is told by its name lowered as LCase lowers it; ASCII names are compared without the copy.
TEST(Restore, ScriptNamesToldAsLoweredCopiesTellThem) {
    const char* names[] = {"script", "SCRIPT", "Script", "scripts", "scrip", "", "scr\xC4\xB0pt", "\xC5\xBF" "cript",
                           "s\xFF" "ript", "SCRIPt"};
    for (const char* name : names)
        EXPECT_EQ(customtags::isScriptName(name), platform::vb::LCase(name) == "script") << name;
}

// Tab in the content of a box or a side element (its table's last cell) adds no row to the table:
// a row more came back as stray table markup after the element in the saved file.
TEST(Restore, TabInABoxsContentKeepsItsTable) {
    const char* config = R"(<config><features><standard/><customtag><tagdefinitions>
  <tagspec name="box" type="vert"><caption>Box</caption></tagspec>
  <tagspec name="side" type="horz"><caption>Side</caption></tagspec>
</tagdefinitions></customtag></features></config>)";
    TagsRig rig(config, true);
    for (const char* kind : {"box", "side"}) {
        SCOPED_TRACE(kind);
        const std::string tag(kind);
        platform::dom::EditingComponent& c = *rig.editor.component;
        c.setDocumentHTML("<HTML><BODY>" + rig.protect("<p>a</p><" + tag + " a=\"1\">in</" + tag + "><p>b</p>") + "</BODY></HTML>");
        platform::dom::Document& d = *c.DOM();
        platform::dom::NodePtr in;
        for (platform::dom::Node* n = d.body(); n && !in; n = n->nextInTree(d.body()))
            if (n->isText() && static_cast<platform::dom::Text*>(n)->data() == "in") in = n->self();
        ASSERT_TRUE(in);
        d.selection().setRange({in, 2}, {in, 2});
        platform::dom::KeyEvent tab;
        tab.keyCode = 9;
        c.pressKey(tab);
        c.typeText("x");
        // The model writes the paragraphs' names in capitals.
        EXPECT_EQ(rig.restore(d.body()->innerHTML()), "<P>a</P><" + tag + " a=\"1\">inx</" + tag + "><P>b</P>");
    }
}
