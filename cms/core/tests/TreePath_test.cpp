// TreePath_test.cpp - parents, levels, codes and identifiers of tree paths.
#include <gtest/gtest.h>

#include "cms/core/TreePath.h"

using vorpix::tree::allowsLevel99;
using vorpix::tree::idText;
using vorpix::tree::inSystemBranch;
using vorpix::tree::isNumericIdent;
using vorpix::tree::langOf;
using vorpix::tree::level;
using vorpix::tree::namesPage;
using vorpix::tree::normalizeIdent;
using vorpix::tree::parentPath;
using vorpix::tree::siteOf;

// Each row runs one path through all six functions, so a row also shows how their answers differ
// on short, empty or non-ASCII paths.
TEST(TreePath, PartsOfAPath) {
    struct Case {
        const char* path;
        // The expected parent is the path less its last three characters, not less its last dotted
        // part: "01.en.02.é" has ten characters, so seven remain, "01.en.0". Paths of three
        // characters or fewer give "".
        const char* parent;
        // The rows fit (characters - 5) / 3 rounded down: "01.en" gives 0, "01.en.02" gives 1, ten
        // characters still give 1, and the empty path gives -2.
        long level;
        const char* site;
        const char* lang;
        bool system;       // ".99" in it
        bool allows99;     // "99" in it
    } cases[] = {
        {"01.en", "01", 0, "01", "en", false, false},
        {"01.en.02", "01.en", 1, "01", "en", false, false},
        {"01.en.02.05", "01.en.02", 2, "01", "en", false, false},
        {"01.en.99", "01.en", 1, "01", "en", true, true},
        {"01.en.99.03", "01.en.99", 2, "01", "en", true, true},
        {"99.en.01", "99.en", 1, "99", "en", false, true},
        {"", "", -2, "", "", false, false},
        {"01", "", -1, "01", "", false, false},
        // characters outside ASCII count as one each
        {"01.\xC3\xA9n.02", "01.\xC3\xA9n", 1, "01", "\xC3\xA9n", false, false},
        {"01.en.\xC3\xA9\xC3\xA9", "01.en", 1, "01", "en", false, false},
        {"01.en.02.\xC3\xA9", "01.en.0", 1, "01", "en", false, false},  // after eight ASCII bytes
    };
    for (const auto& c : cases) {
        EXPECT_EQ(parentPath(c.path), c.parent) << c.path;
        EXPECT_EQ(level(c.path), c.level) << c.path;
        EXPECT_EQ(siteOf(c.path), c.site) << c.path;
        EXPECT_EQ(langOf(c.path), c.lang) << c.path;
        // "99.en.01" tells this check from the next one: its 99 has no dot before it, so it is
        // outside the system branch yet still allows level 99.
        EXPECT_EQ(inSystemBranch(c.path), c.system) << c.path;
        EXPECT_EQ(allowsLevel99(c.path), c.allows99) << c.path;
    }
}

TEST(TreePath, IdentifiersAndPageNames) {
    EXPECT_EQ(normalizeIdent("  01.EN.02 "), "01.en.02");
    EXPECT_EQ(normalizeIdent(" \xC3\x89T\xC3\x89 "), "\xC3\xA9t\xC3\xA9");  // letters outside ASCII lowered too
    EXPECT_EQ(normalizeIdent("\t01.EN "), "\t01.en");                        // only spaces trimmed
    EXPECT_EQ(normalizeIdent("   "), "");
    // A sign, a decimal point and surrounding spaces still count as numeric; an empty identifier
    // does not.
    struct Case {
        const char* ident;
        bool numeric;
    } cases[] = {{"42", true}, {"-1", true}, {"4.5", true}, {" 7 ", true}, {"01.en", false}, {"", false}, {"abc", false}};
    for (const auto& c : cases) EXPECT_EQ(isNumericIdent(c.ident), c.numeric) << c.ident;
    // Both conditions must hold: a positive id, and a path that reaches the language, as the five
    // characters of "01.en" do and the four of "01.e" do not.
    EXPECT_TRUE(namesPage(1, "01.en"));
    EXPECT_FALSE(namesPage(1, "01.e"));
    EXPECT_FALSE(namesPage(0, "01.en.01"));
    EXPECT_FALSE(namesPage(-1, "01.en.01"));
    EXPECT_EQ(idText(42), "42");
    EXPECT_EQ(idText(1.5), "1.5");
}
