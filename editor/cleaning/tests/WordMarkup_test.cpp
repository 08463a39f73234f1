// WordMarkup_test.cpp - Word's own classes and style properties out of a body, the rest of the
// markup as written.
#include <gtest/gtest.h>

#include "editor/cleaning/WordMarkup.h"
#include "platform/dom/Document.h"

using namespace scrivane;

// Each attribute without a Word name stays byte for byte, its spacing and last ";" too (a page's
// own styles, such as an earlier paste's, are not the clean's); one with Word's names loses those.
TEST(WordMarkup, OnlyWordsNamesGoAndTheRestStaysAsWritten) {
    const struct {
        const char* what;
        const char* body;
        const char* cleaned;
    } cases[] = {
        {"a style with spaces and a last semicolon",
         "<p style=\"font-weight: bold; font-size: 14px;\">a</p>", "<P style=\"font-weight: bold; font-size: 14px;\">a</P>"},
        {"a style of one declaration", "<p style=\"text-align: center;\">a</p>", "<P style=\"text-align: center;\">a</P>"},
        {"classes with two spaces between", "<p class=\"note  wide\">a</p>", "<P class=\"note  wide\">a</P>"},
        {"a styled span of the page's own", "<p>a <span style=\"color: red;\">b</span></p>",
         "<P>a <SPAN style=\"color: red;\">b</SPAN></P>"},
        {"Word's property among others", "<p style=\"color: red; mso-pagination: none;\">a</p>", "<P style=\"color: red\">a</P>"},
        {"Word's property alone", "<p style=\"mso-pagination:none\">a</p>", "<P>a</P>"},
        {"Word's class among others", "<p class=\"MsoNormal note\">a</p>", "<P class=\"note\">a</P>"},
        {"a name of the page's own that only a careless case fold reads as Word's",
         "<p style=\"color: red; mso&#13;x: 1;\">a</p>", "<P style=\"color: red; mso\rx: 1;\">a</P>"},
        {"Word's class alone, its bare span unwrapped", "<p class=\"MsoNormal\"><span>a</span></p>", "<P>a</P>"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto doc = platform::dom::Document::create();
        doc->body()->setInnerHTML(c.body);
        modWordFilter::TakeOutWordMarkup(*doc->body());
        EXPECT_EQ(doc->body()->innerHTML(), c.cleaned);
    }
}
