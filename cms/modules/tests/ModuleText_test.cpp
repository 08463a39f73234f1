// ModuleText_test.cpp - an item's description and link text as the content modules show them.
#include <gtest/gtest.h>

#include <string>

#include "cms/modules/ModuleText.h"

using namespace vorpix;

namespace {

// The markup a visitor may not write, made harmless as the page server's encoding does.
std::string encode(std::string_view text) {
    std::string out;
    for (char c : text) {
        if (c == '<') out += "&lt;";
        else if (c == '>') out += "&gt;";
        else if (c == '&') out += "&amp;";
        else out += c;
    }
    return out;
}

struct TextCase {
    const char* text;
    bool htmlAllowed;
    const char* shown;
};

// The few tags kept are found in any letter case, in a text of any script, and come out lower case.
TEST(ModuleText, DescriptionKeepsItsFewTagsAndEncodesTheRest) {
    const TextCase cases[] = {
        {"<B>bold</B> and <i>it</I>\r\nnext  two", false, "<b>bold</b> and <i>it</i><br>next&nbsp; two&nbsp;"},
        {"a <script> b", false, "a &lt;script&gt; b&nbsp;"},
        {"plain & simple  text", false, "plain &amp; simple&nbsp; text&nbsp;"},
        {"<U>u</u><Br>", false, "<u>u</u><br>&nbsp;"},
        {"x |B| y |/I|", false, "x <b> y </i>&nbsp;"},
        {"<br>>", false, "<br>&gt;&nbsp;"},
        {"\xc3\x9cn\xc3\xaf" "code <BR>\xc3\xa9 <b>", false, "\xc3\x9cn\xc3\xaf" "code <br>\xc3\xa9 <b>&nbsp;"},
        {"\xc3\xa9<script>", false, "\xc3\xa9&lt;script&gt;&nbsp;"},
        {"<B>x</B>\r\n", true, "<B>x</B><br>&nbsp;"},
        {"", false, ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(modules::descriptionHtml(c.text, c.htmlAllowed, encode), c.shown) << c.text;
}

TEST(ModuleText, LinkTextKeepsItsLineBreaks) {
    const TextCase cases[] = {
        {"<BR>a<b>", false, "<br>a&lt;b&gt;"},
        {"\xc3\xa9<bR>", false, "\xc3\xa9<br>"},
        {"<b>a</b>", true, "<b>a</b>"},
    };
    for (const auto& c : cases) EXPECT_EQ(modules::linkTextHtml(c.text, c.htmlAllowed, encode), c.shown) << c.text;
}

}  // namespace
