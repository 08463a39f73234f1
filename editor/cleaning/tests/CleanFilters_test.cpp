// CleanFilters_test.cpp - the filters of the clean steps: the spell checker's style block, the
// Word 2000 signs and removal, the tag reduction, the leading paragraph and the removal lists.
#include <gtest/gtest.h>

#include "editor/cleaning/tests/CleanRig.h"

using namespace scrivane;
using namespace scrivane::testing;

// The filter edits the text it is given. The first row mixes cases in its tags, STYLE against
// style, and the whole block goes with its content; the second shows that the same words inside a
// class attribute are no reason to touch anything.
TEST(CleanFilters, SpellCheckStyleBlock) {
    struct Case {
        std::string in, out;
    } cases[] = {
        {"<head><title>t</title><STYLE>SPAN.nvMisspelled { color: red }</style></head><body>",
         "<head><title>t</title></head><body>"},
        {"<p class=\"SPAN.nvMisspelled\">x</p>", "<p class=\"SPAN.nvMisspelled\">x</p>"},
    };
    CleanRig rig;
    // Taken by value because the filter rewrites c.in in place.
    for (auto c : cases) {
        rig.clean->RemoveSpellCheckStyle(c.in);
        EXPECT_EQ(c.in, c.out);
    }
}

// Classes and style properties count as signs only when they are not being kept: MsoNormal answers
// true with keepClasses off, an mso- property with keepStyles off. Office tags, the ProgId, the
// namespace and the conditional markers count even with both kept.
TEST(CleanFilters, SignsOfWord2000) {
    struct Case {
        const char* text;
        bool keepStyles, keepClasses;
        bool word;
    } cases[] = {
        {"<p class=MsoNormal>x</p>", true, true, false},
        {"<p class=MsoNormal>x</p>", true, false, true},
        {"<p class=\"MsoNormal\">x</p>", true, false, true},
        {"<p style='mso-fareast-font-family:Arial'>x</p>", true, true, false},
        {"<p style='mso-fareast-font-family:Arial'>x</p>", false, true, true},
        {"<p>x<o:p></o:p></p>", true, true, true},
        {"<meta name=ProgId content=Word.Document>", true, true, true},
        {"<html xmlns:v=\"urn:schemas-microsoft-com:vml\">", true, true, true},
        {"<p><![if !supportEmptyParas]>&nbsp;<![endif]></p>", true, true, true},
        {"<p>plain</p>", false, false, false},
    };
    CleanRig rig;
    for (const auto& c : cases) {
        // Both settings are written for every row, since one rig serves them all and a row must
        // not inherit the flags of the row before.
        rig.clean->ProtectWord2000(c.keepStyles);
        rig.clean->ProtectWord2000Classes(c.keepClasses);
        EXPECT_EQ(rig.clean->IsWord2000(c.text), c.word) << c.text << c.keepStyles << c.keepClasses;
    }
}

TEST(CleanFilters, Word2000Removal) {
    struct Case {
        const char* name;
        bool keepStyles, keepClasses;
        std::string in, out;
        // Not the same as "the text changed": the last three rows are rewritten and still answer
        // false; only the rows with Office tags or a v:imagedata answer true.
        bool answer;
    } cases[] = {
        {"empty Office paragraphs and Word's tags go, their content stays", true, true,
         "<p class=MsoNormal>a<o:p></o:p></p><w:Sdt>b</w:Sdt><o:p>c</o:p>", "<p class=MsoNormal>a</p>bc", true},
        {"pictures become IMG elements with their title as origname", true, true,
         "<v:imagedata src=\"a.png\" o:title=\"Chart\"/>", "<IMG src=\"a.png\" origname=\"Chart\"/>", true},
        {"Word's namespace declarations go, a page's own processing stays", true, true,
         "<?xml:namespace prefix = o ns = \"urn:schemas-microsoft-com:office:office\" /><?php echo 1; ?>",
         "<?php echo 1; ?>", false},
        {"empty-paragraph markers become no-break spaces", true, true,
         "<p><![if !supportEmptyParas]>&nbsp;<![endif]></p><p><![if !supportEmptyParas]><![endif]>x</p>",
         "<p>&nbsp;</p><p>x</p>", false},
        {"styles go and saved picture styles come back; Mso classes go", false, false,
         "<p class=MsoNormal style='margin:0'>a</p><img tempStyleForWordFiltering=\"width:9px\" class=\"MsoPic\" "
         "class=\"Own\">",
         "<p>a</p><img style=\"width:9px\" class=\"Own\">", false},
    };
    for (auto c : cases) {
        // A rig for each row, so that no state a removal leaves in the service reaches the next
        // one.
        CleanRig rig;
        rig.clean->ProtectWord2000(c.keepStyles);
        rig.clean->ProtectWord2000Classes(c.keepClasses);
        EXPECT_EQ(rig.clean->RemoveWord2000Content(c.in, false), c.answer) << c.name;
        EXPECT_EQ(c.in, c.out) << c.name;
    }
}

TEST(CleanFilters, AfterTheRoundTripsRemovalTheNextCleanTreatsTheTextAsWord) {
    CleanRig rig;
    std::string saved = "<![if !vml]><img src=a.gif v:shapes=\"_x1\"><![endif]>";
    // With true as second argument the removal also leaves a mark in the service, which the next
    // line but one reads back through IsWord2000.
    rig.clean->RemoveWord2000Content(saved, true);
    EXPECT_EQ(saved, "<img src=a.gif>");
    // A plain paragraph carries no sign of its own, so this answer can come only from the removal
    // above.
    EXPECT_TRUE(rig.clean->IsWord2000("<p>plain</p>"));
    // That clean's own removal ends it.
    rig.Run("cmdclean", "<p>plain</p>");
    EXPECT_FALSE(rig.clean->IsWord2000("<p>plain</p>"));
}

TEST(CleanFilters, RemovalLists) {
    CleanRig rig(
        "<clean><remove><tagelement>script</tagelement><tagonly>font</tagonly><tagWoAttr>span</tagWoAttr>"
        "<endtag>p</endtag><attribute>lang</attribute></remove></clean>");
    std::string text =
        "<p lang=en>a<script>alert(1)</script><font color=red>b</font><span>c</span><span class=k>d</span></p>";
    // This call applies the three tag lists only: script goes with its content, font loses its
    // tags but keeps "b", and span is unwrapped only where it has no attribute, so the one with
    // class k stays. The lang attribute and the end tag of p are still there afterwards.
    rig.clean->ApplyRemoveLists(text);
    EXPECT_EQ(text, "<p lang=en>abc<span class=k>d</span></p>");
    text = "<p lang=en>a<font color=red>b</font></p>";
    rig.clean->ApplyRemoveLists(text);
    // End tags and attributes have calls of their own; after all three, the paragraph's end tag
    // and its lang are gone too, leaving the bare p tag and "ab".
    rig.clean->ApplyEndTagList(text);
    rig.clean->ApplyAttributeList(text);
    EXPECT_EQ(text, "<p>ab");
    // The xhtml form keeps its end tags.
    EXPECT_EQ(rig.Run("cmdcleanxhtml", "<p>x</p>"), "<p>x</p>\r\n");
    EXPECT_EQ(rig.Run("cmdcleancleanhtml", "<p>x</p>"), "<p>x\r\n");
}

// Only a block that opens the text is unwrapped, p or div, with or without attributes. Line breaks
// before it are skipped and kept, a second paragraph stays whole, and other text in front, as in
// the last row, leaves everything as it was.
TEST(CleanFilters, ContinueParagraph) {
    struct Case {
        std::string in, out;
    } cases[] = {
        {"<p>first</p><p>second</p>", "first<p>second</p>"},
        {"\r\n<P class=a>first</P>", "\r\nfirst"},
        {"<div>one</div>", "one"},
        {"abcdef<p>first</p>", "abcdef<p>first</p>"},
    };
    CleanRig rig("<standard continueparagraph=\"yes\"/>");
    for (auto c : cases) {
        rig.clean->ContinueParagraph(c.in);
        EXPECT_EQ(c.in, c.out);
    }
    // Without the setting the same call does nothing, even to a text that opens with a paragraph.
    CleanRig off;
    std::string text = "<p>first</p>";
    off.clean->ContinueParagraph(text);
    EXPECT_EQ(text, "<p>first</p>");
}

// With reducetags a b nested in a b merges into the outer one and empty font and span elements go.
// With neither option the picture's 10px width still moves from its style to a width attribute of
// 10, leaving the style attribute empty.
TEST(CleanFilters, TagReduction) {
    struct Case {
        const char* clean;
        std::string in, out;
    } cases[] = {
        {"reducetags=\"yes\"", "<p><b>a<b>b</b></b><font></font><span></span>c</p>", "<P><B>ab</B>c</P>"},
        {"preferfonttag=\"yes\"", "<p><span style=\"font-family:Arial\">a</span></p>", "<P><FONT face=\"Arial\">a</FONT></P>"},
        {"", "<p><img src=a.gif style=\"width:10px\"></p>", "<p><img src=a.gif style=\"\" width=\"10\"></p>"},
    };
    for (auto c : cases) {
        // The rig reads its configuration while it is constructed, so each row's options need a
        // new one.
        CleanRig rig(std::string("<clean ") + c.clean + "/>");
        rig.clean->ReduceTags(c.in);
        EXPECT_EQ(c.in, c.out) << c.clean;
    }
}
