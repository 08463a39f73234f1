// CleanHtml_test.cpp - the Clean service's commands over texts: what each form does to a body and
// to a whole document, the encodings and line breaks, the single pass, the error box, custom tags
// and server blocks, the service in the registry, and a page's head as a save writes it.
#include <gtest/gtest.h>

#include <algorithm>

#include <fstream>
#include <sstream>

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

// Word's smart tags go with its other markup in every form: their text stays.
TEST(CleanHtml, WordsSmartTagsGoAndTheirTextStays) {
    CleanRig rig("", std::make_shared<PlaceholderTags>());
    const std::string body =
        "<?xml:namespace prefix = st1 ns = \"urn:schemas-microsoft-com:office:smarttags\" />"
        "<p class=MsoNormal>We met in <st1:place w:st=\"on\"><st1:City w:st=\"on\">Paris</st1:City></st1:place> on "
        "<st2:date Year=\"2024\">May 1</st2:date>.<o:p></o:p></p>";
    for (const char* command : {"cmdclean", "cmdcleanminimal", "cmdcleancleanhtml", "cmdcleanxhtml"}) {
        const std::string out = rig.Run(command, body);
        EXPECT_FALSE(Has(out, "st1:")) << command << out;
        EXPECT_FALSE(Has(out, "st2:")) << command << out;
        EXPECT_FALSE(Has(out, "smarttags")) << command << out;
        EXPECT_TRUE(Has(out, "We met in Paris on May 1.")) << command << out;
    }
}

// A site's markers between list items, between table rows and between paragraphs stay where they
// are in every form: a template whose markers do not come in matching pairs breaks.
TEST(CleanHtml, ServerMarkersBetweenListItemsStayBetweenThem) {
    CleanRig rig("", std::make_shared<PlaceholderTags>());
    const std::string body =
        "<ul><li>About</li><!--!vorpix_userLoggedIn_start!--><li>Members</li><!--!vorpix_userLoggedIn_end!-->"
        "<li>Log in</li>\r\n<% If x Then %>\r\n<li>Only then</li><% End If %></ul>"
        "<table><tr><td>a</td></tr><!--!row!--><tr><td>b</td></tr></table><p>c</p><!--!para!--><p>d</p>";
    for (const char* command : {"cmdclean", "cmdcleanminimal", "cmdcleancleanhtml", "cmdcleanxhtml"}) {
        std::string out = rig.Run(command, body);
        out.erase(std::remove_if(out.begin(), out.end(), [](char c) { return c == '\r' || c == '\n'; }), out.end());
        EXPECT_TRUE(Has(out, "<li>About</li><!--!vorpix_userLoggedIn_start!--><li>Members</li><!--!vorpix_userLoggedIn_end!--><li>Log in</li>"))
            << command << out;
        EXPECT_TRUE(Has(out, "<li>Log in</li><% If x Then %><li>Only then</li><% End If %></ul>")) << command << out;
        EXPECT_TRUE(Has(out, "</tr><!--!row!--><tr>")) << command << out;
        EXPECT_TRUE(Has(out, "<p>c</p><!--!para!--><p>d</p>")) << command << out;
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


// A page's head as a save writes it. The publish forms that run the cleaner over the whole
// document (cleanhtml, the default, and the single pass) write the head as the cleaner prints it:
// each element on a line of its own, a style sheet's link and a style element given their type
// (printed first, as the cleaner adds it), the comment kept where it stood. The minimal form gives
// the head back as it came. Every form's result comes back unchanged from a second clean, so a
// page changes only at its first save and, after that, only where the writer changed it.
TEST(CleanHtml, APagesHeadOnSave) {
    const std::string heads =
        "<!DOCTYPE html>\n<html lang=\"en\"><head><meta name=\"viewport\" content=\"width=device-width\">"
        "<meta charset=\"utf-8\"><!-- the site's head --><title>Heads</title><link href=\"a.css\" rel=\"stylesheet\">"
        "<link rel=\"icon\" href=\"fav.ico\">\n  <style>p { color: navy }</style>\n</head>\n"
        "<body><p>One paragraph.</p>\n<p>Two paragraph.</p>\n</body>\n</html>\n";
    const std::string printed =
        "<!DOCTYPE html>\r\n<html lang=\"en\">\r\n<head>\r\n<meta name=\"viewport\" content=\"width=device-width\">\r\n"
        "<meta charset=\"utf-8\"><!-- the site's head -->\r\n<title>Heads</title>\r\n"
        "<link type=\"text/css\" href=\"a.css\" rel=\"stylesheet\">\r\n<link rel=\"icon\" href=\"fav.ico\">\r\n"
        "<style type=\"text/css\">\r\np { color: navy }\r\n</style>\r\n</head>\r\n"
        "<body><p>One paragraph.</p>\r\n\r\n<p>Two paragraph.</p>\r\n</body>\r\n</html>\r\n\r\n";
    std::ifstream file(std::string(VORPIX_SOURCE_DIR) + "/webhost/demo/site/wwwroot/visit.html", std::ios::binary);
    std::ostringstream visit;
    visit << file.rdbuf();
    ASSERT_FALSE(visit.str().empty());
    const struct {
        const char* command;
        const char* expected;  // for the page of several heads' tags; null: as it came
    } forms[] = {{"cmdcleancleanhtml", printed.c_str()}, {"cmdclean", printed.c_str()}, {"cmdcleanminimal", nullptr}};
    for (const auto& form : forms)
        for (const std::string& page : {heads, visit.str()}) {
            SCOPED_TRACE(std::string(form.command) + (page == heads ? " heads" : " visit.html"));
            CleanRig rig;
            const std::string once = rig.Run(form.command, page);
            if (page == heads) {
                EXPECT_EQ(once, form.expected ? std::string(form.expected) : heads);
            }
            EXPECT_EQ(rig.Run(form.command, once), once);
            // The writer changes a paragraph: the saved page changes there and nowhere else.
            const std::string last = page == heads ? "Two paragraph." : "Served by vorpix-web";
            const auto at = once.find(last);
            ASSERT_NE(at, std::string::npos);
            std::string edited = once;
            edited.replace(at, last.size(), "A changed paragraph.");
            EXPECT_EQ(rig.Run(form.command, edited), edited);
        }
}
