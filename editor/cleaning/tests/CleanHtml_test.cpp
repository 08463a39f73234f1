// CleanHtml_test.cpp - the Clean service's commands over texts: what each form does to a body and
// to a whole document, the encodings and line breaks, the single pass, the error box, custom tags
// and server blocks, and the service in the registry.
#include <gtest/gtest.h>

#include "editor/cleaning/HideHTML.h"
#include "editor/cleaning/tests/CleanRig.h"
#include "editor/foundation/DOMFilterService.h"

using namespace scrivane;
using namespace scrivane::testing;

namespace {

bool Has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

}  // namespace

TEST(CleanHtml, CommandsOnABody) {
    const std::string body = "<P DESIGNTIMESP=12>Hello <B>world</B></P>";
    struct Case {
        const char* command;
        bool answer;
        std::string expected;
    } cases[] = {
        {"cmdcleanraw", false, body},
        {"cmdcleanbogus", false, body},
        {"cmdcleanquick", false, "<P>Hello <B>world</B></P>"},
        {"cmdclean", true, "<p>Hello <b>world</b></p>\r\n"},
        {"cmdcleanminimal", true, "<P>Hello <B>world</B></P>"},
        {"cmdcleancleanhtml", true, "<p>Hello <b>world</b></p>\r\n"},
        {"cmdcleanxhtml", true, "<p>Hello <b>world</b></p>\r\n"},
    };
    CleanRig rig;
    for (const auto& c : cases) {
        bool answer = !c.answer;
        EXPECT_EQ(rig.Run(c.command, body, &answer), c.expected) << c.command;
        EXPECT_EQ(answer, c.answer) << c.command;
    }
}

TEST(CleanHtml, AWholeDocumentKeepsItsHeadAndFooterInEveryForm) {
    const std::string doc =
        "<html><head><title>Kept</title><meta name=keywords content=\"cms\"></head>"
        "<body bgcolor=white><p>Text<br>more</p></body></html>";
    struct Case {
        const char* command;
        const char* body;
        const char* lineBreak;
    } cases[] = {
        {"cmdclean", "<body bgcolor=\"white\">", "<br>"},
        {"cmdcleanminimal", "<body bgcolor=white>", "<br>"},
        {"cmdcleancleanhtml", "<body bgcolor=\"white\">", "<br>"},
        {"cmdcleanxhtml", "<body bgcolor=\"white\">", "<br />"},
    };
    CleanRig rig;
    for (const auto& c : cases) {
        const std::string out = rig.Run(c.command, doc);
        EXPECT_TRUE(Has(out, "<title>Kept</title>")) << c.command << out;
        EXPECT_TRUE(Has(out, "keywords")) << c.command << out;
        EXPECT_TRUE(Has(out, c.body)) << c.command << out;
        EXPECT_TRUE(Has(out, c.lineBreak)) << c.command << out;
        EXPECT_TRUE(Has(out, "</html>")) << c.command << out;
    }
    // Only the whole xhtml form gets an XML declaration.
    EXPECT_EQ(rig.Run("cmdcleanxhtml", doc).rfind("<?xml version=\"1.0\"?>", 0), 0u);
}

TEST(CleanHtml, AWholeDocumentWithoutABodyGetsOneTitle) {
    CleanRig rig;
    for (const char* doc : {"<html></html>", "\r\n<HTML>\r\n</HTML>", "<html><head><title>T</title></head></html>"}) {
        for (const char* command : {"cmdcleancleanhtml", "cmdcleanxhtml"}) {
            const std::string out = rig.Run(command, doc);
            std::size_t titles = 0;
            for (auto at = out.find("<title"); at != std::string::npos; at = out.find("<title", at + 1)) ++titles;
            EXPECT_EQ(titles, 1u) << command << " " << doc << "\n" << out;
            EXPECT_EQ(out.find("<html", out.find("<html") + 1), std::string::npos) << command << " " << out;
        }
    }
}

TEST(CleanHtml, EncodingsAndLineBreaks) {
    const std::string characters = "<p>caf\xC3\xA9 \xE2\x82\xAC &#8364;</p>";
    struct Case {
        const char* clean;  // attributes of features/clean
        std::string expected;
    } cases[] = {
        {"", "<p>caf&#233; &#8364; &#8364;</p>\r\n"},
        {"charencode=\"utf-8\"", "<p>caf\xC3\xA9 \xE2\x82\xAC \xE2\x82\xAC</p>\r\n"},
        {"charencode=\"latin1\"", "<p>caf\xC3\xA9 &euro; &euro;</p>\r\n"},
        {"charencode=\"ascii\"", "<p>caf&eacute; &euro; &euro;</p>\r\n"},
        {"cr=\"\"", "<p>caf&#233; &#8364; &#8364;</p>\n"},
        {"cr=\"charref\" lf=\"charref\"", "<p>caf&#233; &#8364; &#8364;</p>&#13;&#10;"},
    };
    for (const auto& c : cases) {
        CleanRig rig(std::string("<clean ") + c.clean + "/>");
        EXPECT_EQ(rig.Run("cmdclean", characters), c.expected) << c.clean;
    }
}

TEST(CleanHtml, CleanStringTakesTheFormOfTheLastCommand) {
    CleanRig rig;
    std::string text = "<p>a<br>b</p>";
    rig.Run("cmdcleanxhtml", "<p>x</p>");
    EXPECT_EQ(rig.clean->CleanString(text), 0);
    EXPECT_EQ(text, "<body>\r\n<p>a<br />\r\nb</p>\r\n</body>");
    text = "<p>a<br>b</p>";
    rig.Run("cmdclean", "<p>x</p>");
    rig.clean->CleanString(text);
    EXPECT_EQ(text, "<body>\r\n<p>a<br>\r\nb</p>\r\n</body>");
    // The cleaner's own head went to the splitter.
    EXPECT_TRUE(Has(rig.clean->HideHtml()->ContentAboveBody(), "<head>"));
}

// The check of a fragment answers the cleaner's errors and leaves the text, the form of the last
// command and the head the splitter keeps as they were.
TEST(CleanHtml, MarkupErrorsOfAFragmentChangeNothing) {
    CleanRig rig;
    rig.Run("cmdcleanxhtml", "<p>x</p>");
    const std::string head = rig.clean->HideHtml()->ContentAboveBody();
    EXPECT_TRUE(rig.clean->MarkupErrors("<b>fine</b>").empty());
    const auto errors = rig.clean->MarkupErrors("<p <b>x</b>");
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0], "line 1 column 7 - Error: <p> missing '>' for end of tag");
    EXPECT_EQ(rig.clean->HideHtml()->ContentAboveBody(), head);
    std::string text = "<p>a<br>b</p>";
    rig.clean->CleanString(text);
    EXPECT_EQ(text, "<body>\r\n<p>a<br />\r\nb</p>\r\n</body>");
}

TEST(CleanHtml, ACleanThatFailsShowsTheErrorsAndHandsBackTheTextAsItWas) {
    CleanRig rig("", std::make_shared<PlaceholderTags>());
    const std::string doc =
        "<html><head><title>Frames</title></head><frameset cols=\"50%,50%\"><frame src=a.htm></frameset>"
        "<frameset><frame src=b.htm></frameset><frameset><frame src=c.htm></frameset><frameset><frame src=d.htm>"
        "</frameset><noframes><cms:field name=\"price\"/></noframes></html>";
    for (const char* command : {"cmdclean", "cmdcleancleanhtml"}) {
        bool answer = true;
        EXPECT_EQ(rig.Run(command, doc, &answer), doc) << command;
        EXPECT_FALSE(answer) << command;
    }
    ASSERT_EQ(rig.prompt->shown().size(), 2u);
    const auto& box = rig.prompt->shown()[0];
    EXPECT_EQ(box.title, "Clean");
    EXPECT_EQ(box.style, 48 | 4096);
    EXPECT_EQ(box.prompt,
              "Scrivane cannot clean the document until these errors are fixed:\r\n"
              "\r\nline 1 column 94 - Error: repeated FRAMESET element"
              "\r\nline 1 column 132 - Error: repeated FRAMESET element"
              "\r\nline 1 column 170 - Error: repeated FRAMESET element");
}

TEST(CleanHtml, CustomTagsAndServerBlocksComeBackUntouched) {
    CleanRig rig("", std::make_shared<PlaceholderTags>());
    const std::string body =
        "<p>Price: <cms:field name=\"price\"/></p><p><% Response.Write(total) %></p>"
        "<?xml:namespace prefix = o ns = \"urn:schemas-microsoft-com:office:office\" />"
        "<p>Word<o:p></o:p></p><p><?php echo $when; ?></p>";
    for (const char* command : {"cmdclean", "cmdcleanminimal", "cmdcleancleanhtml", "cmdcleanxhtml"}) {
        const std::string out = rig.Run(command, body);
        EXPECT_TRUE(Has(out, "<cms:field name=\"price\"/>")) << command << out;
        EXPECT_FALSE(Has(out, "scrvph")) << command << out;
        EXPECT_TRUE(Has(out, "<% Response.Write(total) %>")) << command << out;
        EXPECT_TRUE(Has(out, "<?php echo $when; ?>")) << command << out;
        // Word's namespace declaration and its tags go; the page's own processing stays.
        EXPECT_FALSE(Has(out, "xml:namespace")) << command << out;
        EXPECT_FALSE(Has(out, "o:p")) << command << out;
    }
}

TEST(CleanHtml, AServiceOfTheRegistry) {
    CCleanHtml unnamed;
    EXPECT_EQ(unnamed.ServiceName(), "CCleanHtml");
    std::string text = "<p>x</p>";
    EXPECT_FALSE(unnamed.ExecCleanCommand(text, "cmdclean"));  // no editing surface
    EXPECT_EQ(text, "<p>x</p>");

    CleanRig rig;
    ASSERT_NE(rig.clean, nullptr);
    EXPECT_EQ(rig.clean->ServiceName(), "Clean");
    EXPECT_EQ(rig.fw.ServiceClass("Clean"), rig.clean);
    EXPECT_NE(rig.clean->DOMFilter(), nullptr);
    rig.clean->TerminateReferences();
    EXPECT_FALSE(rig.clean->ExecCleanCommand(text, "cmdclean"));
    EXPECT_EQ(text, "<p>x</p>");
    EXPECT_EQ(rig.clean->DOMFilter(), nullptr);
}
