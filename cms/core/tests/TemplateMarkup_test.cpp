// TemplateMarkup_test.cpp - tags, blocks, custom blocks, numbered blocks, marker removal and the
// e-mail link pass over plain text.
#include <gtest/gtest.h>

#include "cms/core/TemplateMarkup.h"
#include "platform/com/ComError.h"

using vorpix::markup::blockExists;
using vorpix::markup::emailToLinks;
using vorpix::markup::findBlock;
using vorpix::markup::findCustomBlock;
using vorpix::markup::findNoCase;
using vorpix::markup::iTagExists;
using vorpix::markup::removeTags;
using vorpix::markup::replaceAllBlocks;
using vorpix::markup::replaceBlock;
using vorpix::markup::replaceCustomBlock;
using vorpix::markup::replaceTag;

TEST(TemplateMarkup, ReplaceTagAllFirstNOrNoneInAnyCase) {
    const std::string text = "<!--!title!--> <!--!TITLE!--> <!--!Title!-->";
    struct Case {
        int count;
        const char* want;
    } cases[] = {
        {-1, "x x x"},
        {2, "x x <!--!Title!-->"},
        {0, "<!--!title!--> <!--!TITLE!--> <!--!Title!-->"},
    };
    for (const auto& c : cases) {
        std::string s = text;
        replaceTag(s, "title", "x", c.count);
        EXPECT_EQ(s, c.want) << c.count;
    }
    std::string s = "<!--!a!-->";
    replaceTag(s, "a", "<!--!a!-->");  // the replacement is not searched again
    EXPECT_EQ(s, "<!--!a!-->");
}

TEST(TemplateMarkup, BlocksDoNotNestAndUpperCaseMarkersMatch) {
    struct Case {
        const char* text;
        const char* name;
        bool exists;
        const char* afterReplace;  // replaceBlock(name, "R")
    } cases[] = {
        {"a<!--!m_start!-->b<!--!m_end!-->c", "m", true, "aRc"},
        {"a<!--!M_START!-->b<!--!M_END!-->c", "m", true, "aRc"},
        {"<!--!m_start!-->1<!--!m_end!--><!--!m_start!-->2<!--!m_end!-->", "m", true,
         "R<!--!m_start!-->2<!--!m_end!-->"},
        // a second start marker before the first end marker lies inside the block
        {"<!--!m_start!-->x<!--!m_start!-->y<!--!m_end!-->z<!--!m_end!-->", "m", true, "Rz<!--!m_end!-->"},
        {"<!--!m_end!--><!--!m_start!-->", "m", false, "<!--!m_end!--><!--!m_start!-->"},
        {"<!--!m_start!--> no end", "m", false, "<!--!m_start!--> no end"},
        {"", "m", false, ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(blockExists(c.text, c.name), c.exists) << c.text;
        std::string s = c.text;
        EXPECT_EQ(replaceBlock(s, c.name, "R"), c.exists) << c.text;
        EXPECT_EQ(s, c.afterReplace) << c.text;
    }
    auto span = findBlock("<!--!e_start!--><!--!e_end!-->", "e");
    ASSERT_TRUE(span);
    EXPECT_EQ(span->innerBegin, span->innerEnd);
}

TEST(TemplateMarkup, ReplaceAllBlocksOnePassAndNumberedCopies) {
    struct Case {
        const char* text;
        const char* name;
        const char* want;
    } cases[] = {
        {"<!--!m_start!-->1<!--!m_end!-->-<!--!m_start!-->2<!--!m_end!-->-<!--!m_start!-->3", "m",
         "R-R-<!--!m_start!-->3"},
        {"<!--!menu_start!-->a<!--!menu_end!--><!--!menu_1_start!-->b<!--!menu_1_end!-->"
         "<!--!menu_2_start!-->c<!--!menu_2_end!--><!--!menu_4_start!-->d<!--!menu_4_end!-->",
         "menu_i", "RRR<!--!menu_4_start!-->d<!--!menu_4_end!-->"},
        {"<!--!menu_1_start!-->b<!--!menu_1_end!-->", "MENU_I", "R"},
        // a name whose first "_i" is not its end is taken literally
        {"<!--!a_ib_i_start!-->x<!--!a_ib_i_end!--><!--!a_ib_start!-->y<!--!a_ib_end!-->", "a_ib_i",
         "R<!--!a_ib_start!-->y<!--!a_ib_end!-->"},
        {"nothing here", "m", "nothing here"},
    };
    for (const auto& c : cases) {
        std::string s = c.text;
        replaceAllBlocks(s, c.name, "R");
        EXPECT_EQ(s, c.want) << c.text;
    }
}

TEST(TemplateMarkup, CustomBlocks) {
    std::string s = "a<!--!from!-->b<!--!to!-->c<!--!to!-->";
    auto span = findCustomBlock(s, "FROM", "to");
    ASSERT_TRUE(span);
    EXPECT_EQ(s.substr(span->innerBegin, span->innerEnd - span->innerBegin), "b");
    EXPECT_TRUE(replaceCustomBlock(s, "from", "to", "R"));
    EXPECT_EQ(s, "aRc<!--!to!-->");
    EXPECT_FALSE(replaceCustomBlock(s, "from", "to", "R"));
    EXPECT_FALSE(findCustomBlock("<!--!to!--><!--!from!-->", "from", "to"));
}

TEST(TemplateMarkup, RemoveTags) {
    struct Case {
        const char* text;
        const char* want;
    } cases[] = {
        {"a<!--!t!-->b<!--!blk_start!-->c<!--!blk_end!-->d", "abcd"},
        {"a<!--!t!-->b<!--!", "ab<!--!"},
        {"<!--!x", "<!--!x"},
        {"plain", "plain"},
    };
    for (const auto& c : cases) {
        std::string s = c.text;
        removeTags(s);
        EXPECT_EQ(s, c.want) << c.text;
    }
}

TEST(TemplateMarkup, EmailToLinks) {
    auto link = [](const std::string& a) { return "<a href=\"mailto:" + a + "\">" + a + "</a>"; };
    struct Case {
        std::string text;
        std::string want;
    } cases[] = {
        {"Write to john.smith@example.com today", "Write to " + link("john.smith@example.com") + " today"},
        {"_john@example.com", "_" + link("john@example.com")},
        {".-x@example.com", ".-" + link("x@example.com")},
        {"john.@example.com", "john.@example.com"},
        {"john@.example.com", "john@.example.com"},
        {"john@-example.com", "john@-example.com"},
        {"john@localhost", "john@localhost"},
        {"john@example.c", "john@example.c"},
        {"john@example.com-abc rest", link("john@example.com") + "-abc rest"},
        {"mail john@example.com.", "mail john@example.com."},
        {"a+b@example.com", "a+" + link("b@example.com")},
        {"@example.com", "@example.com"},
        {"x @example.com", "x @example.com"},
        {"two a@b.cd and c@d.ef", "two " + link("a@b.cd") + " and " + link("c@d.ef")},
        {"jos\xC3\xA9@caf\xC3\xA9.fr", link("jos\xC3\xA9@caf\xC3\xA9.fr")},
        {"no at sign", "no at sign"},
        {"caf\xE9 \xFF\xC3 bytes kept", "caf\xE9 \xFF\xC3 bytes kept"},  // malformed, with no address
        {"\xE9 x@example.com \xFF", "\xE9 " + link("x@example.com") + " \xFF"},
        {"@", "@"},
        {"", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(emailToLinks(c.text), c.want) << c.text;
}

TEST(TemplateMarkup, NumberedTags) {
    struct Case {
        const char* text;
        int want;
    } cases[] = {
        {"no numbered tags <!--!nav!-->", 0},
        {"<!--!nav_3!--> <!--!nav_5!-->", 3},
        {"<!--!nav_1_start!-->x<!--!nav_1_end!--><!--!nav_2!-->", 2},
        {"<!--!nav_01!-->", 0},              // "01" gives 1, and nav_1 is not there
        {"<!--!nav_01!--><!--!NAV_1!-->", 1},
        {"<!--!nav_x!--><!--!nav_7!-->", 7},
        {"<!--!nav_4", 0},
    };
    for (const auto& c : cases) EXPECT_EQ(iTagExists(c.text, "nav"), c.want) << c.text;
    try {
        iTagExists("<!--!nav_99999!-->", "nav");
        FAIL();
    } catch (const platform::com::ComError& e) {
        EXPECT_EQ(e.number(), 6);
    }
}

TEST(TemplateMarkup, FindNoCaseFoldsAsTheRuntimeDoes) {
    struct Case {
        const char* text;
        const char* needle;
        std::size_t from;
        std::size_t at;      // npos: not found
        std::size_t length;  // of the match
    } cases[] = {
        {"ab<!--!X!-->", "<!--!x!-->", 0, 2, 10},
        {"<!--!x!--><!--!X!-->", "<!--!x!-->", 1, 10, 10},
        {"caf\xC3\xA9 <!--!T!-->", "<!--!t!-->", 0, 6, 10},       // after a character outside ASCII
        {"\xE2\x84\xAA" "ey", "key", 0, 0, 5},                     // the Kelvin sign folds to k
        {"x\xC3\x84rger", "\xC3\xA4rger", 0, 1, 6},                // a first character outside ASCII
        {"ARGER", "\xC3\xA4rger", 0, std::string_view::npos, 0},
        {"\xFF<!--!a!-->", "<!--!A!-->", 0, 1, 10},                // a stray byte passes as itself
        {"<!--!ab", "<!--!abc!-->", 0, std::string_view::npos, 0}, // the text runs out
        {"Title", "title", 0, 0, 5},
        {"x", "", 1, 1, 0},
        {"x", "x", 2, std::string_view::npos, 0},
        // markers beside, inside and at the ends of each other and of the text
        {"<!--!<!--!x!-->", "<!--!x!-->", 0, 5, 10},
        {"<<!--!x!-->", "<!--!X!-->", 0, 1, 10},
        {"<!--!y!--><!--!x!-->", "<!--!x!-->", 0, 10, 10},
        {"abc<!--!x!-->", "<!--!x!-->", 0, 3, 10},
        {"<!--!x!--", "<!--!x!-->", 0, std::string_view::npos, 0},
        {"<!--", "<!--!", 0, std::string_view::npos, 0},
        {"a<!--!", "<!--!", 0, 1, 5},
        {"<!--!x!-->", "<!--!x!-->", 10, std::string_view::npos, 0},
        // characters outside ASCII that fold to the marker's letters, and text outside ASCII around it
        {"<!--!vorp\xC4\xB0x!-->", "<!--!vorpix!-->", 0, 0, 16},
        {"<!--!\xE2\x84\xAA" "ey!-->", "<!--!KEY!-->", 0, 0, 14},
        {"\xC3\xA9<!--!\xC3\xA9t\xC3\xA9!-->\xC3\xA9", "<!--!\xC3\x89T\xC3\x89!-->", 0, 2, 14},
        {"<!--!\xC3\xA4!-->", "<!--!a!-->", 0, std::string_view::npos, 0},
    };
    for (const auto& c : cases) {
        std::size_t length = 0;
        EXPECT_EQ(findNoCase(c.text, c.needle, c.from, &length), c.at) << c.text << " / " << c.needle;
        if (c.at != std::string_view::npos) {
            EXPECT_EQ(length, c.length) << c.text << " / " << c.needle;
        }
    }
}

// Filling a text's tags in one pass gives what replacing them one name after the other gives, or
// declines; it declines only where a marker could be made or broken by the values.
TEST(TemplateMarkup, TagPlacesFillAsTagByTagOrDecline) {
    const std::string_view names[] = {"a", "b", "space"};
    struct Case {
        const char* text;
        const char *a, *b, *space;
        bool oneParse;  // whether the one pass may answer
    };
    const Case cases[] = {
        {"x<!--!a!-->y<!--!B!-->z<!--!a!-->", "1", "2", "3", true},
        {"<!--!keep!--><!--!a!--><!--!x_start!-->in<!--!x_end!-->", "1", "", "", true},  // other markers stay
        {"<!--!a!--><!--!b!-->", "<!--!b!-->", "2", "", false},  // a value holds a later tag
        {"<!--!spa<!--!a!-->e!-->", "c", "", "S", false},  // a value completes a marker begun before it
        {"<!--<!--!a!-->!b!-->", "", "2", "", false},  // an empty value joins a head across its place
        {"<!--!b<!--!a!-->", "!-->", "2", "", false},  // a value closes a marker
        {"<!--!a!-->!--!b!-->", "<", "2", "", false},  // a value opens one
        {"no tags", "1", "2", "3", true},
        {"<!--!A!--> \xc3\xa9 <!--!SPACE!-->", "\xc3\x89", "", "s", true},
    };
    for (const auto& c : cases) {
        std::string sequential = c.text;
        const char* values[] = {c.a, c.b, c.space};
        for (std::size_t k = 0; k < 3; ++k) replaceTag(sequential, names[k], values[k]);
        const vorpix::markup::TagPlaces places(c.text, names, 3);
        auto filled = places.fill(c.text, [&](std::size_t k) { return std::string_view(values[k]); });
        EXPECT_EQ(filled.has_value(), c.oneParse) << c.text;
        if (filled) {
            EXPECT_EQ(*filled, sequential) << c.text;
        }
    }
}
