// DocumentScan_test.cpp - the store's markup scanner: white space, markup ends, the root start
// tag and the inserted default namespace; positions count characters.
#include "schemastore/DocumentScan.h"

#include <gtest/gtest.h>

using namespace scrivane::schemastore;

TEST(DocumentScan, WhiteSpace) {
    EXPECT_FALSE(IsWhiteSpace(""));
    EXPECT_TRUE(IsWhiteSpace("\xE2\x80\x8B")) << "zero-width space";
    EXPECT_TRUE(IsWhiteSpace("\t"));
    EXPECT_FALSE(IsWhiteSpace("a"));
    EXPECT_EQ(SkipSpaces("  a", 1), 3);
    EXPECT_EQ(SkipSpaces("   ", 1), 4);
    EXPECT_EQ(SkipSpaces("a", 0), 0);
    EXPECT_EQ(SkipSpaces("\xC3\xA9 \xE2\x80\x8B" "b", 2), 4) << "positions are characters";
    EXPECT_TRUE(IsMarkupText("  \r\n<a/>"));
    EXPECT_FALSE(IsMarkupText("a.xml"));
    EXPECT_FALSE(IsMarkupText(""));
}

TEST(DocumentScan, SkipMarkup) {
    struct Case {
        const char* text;
        long start;
        long expected;
    } cases[] = {
        {"<a b='x>y'>rest", 1, 11},    // ">" inside a quoted value does not end the tag
        {"<a b=\"1\" c=2>r", 1, 13},   // an unquoted value ends at ">"
        {"<a b=c d='>'>r", 1, 13},     // ... or at white space
        {"<a b=c/>r", 1, 8},           // ... or at "/"
        {"<!-- x > y -->z", 1, 14},    // the ">" of "-->"
        {"<!-- open", 1, 0},           // unterminated comment
        {"<![CDATA[x]]>", 1, 13},
        {"<a", 1, 0},
        {"text", 1, 0},
        {"<ab>", 1, 4},                // the last character is never examined, the end comes back
        {"<a b= ", 1, 8},              // past the text when "=" is near the end
        {"x<\xC3\xA9 a='1'>", 2, 10},  // characters, not bytes
    };
    for (const auto& c : cases) EXPECT_EQ(SkipMarkup(c.start, c.text), c.expected) << c.text;
}

TEST(DocumentScan, RootTagAndTheInsertedNamespace) {
    EXPECT_EQ(FindRootTagStart("<?xml version='1.0'?>\r\n<!-- c -->\r\n<root a='1'>x</root>"), 36);
    EXPECT_EQ(FindRootTagStart("<?xml version='1.0'?><!DOCTYPE r><?pi x?><r/>"), 42);
    EXPECT_EQ(FindRootTagStart("<root/>"), 0) << "no declaration";
    EXPECT_EQ(FindRootTagStart("<?xml version='1.0'?><!-- never closed <r/>"), 0) << "no endless scan";

    struct Case {
        std::string text, ns, expected;
    } cases[] = {
        {"<?xml version='1.0'?><root a='1'>x</root>", "urn:n", "<?xml version='1.0'?><root a='1' xmlns='urn:n'>x</root>"},
        {"<?xml version='1.0'?><root/>", "urn:n", "<?xml version='1.0'?><root xmlns='urn:n'/>"},
        {"<?xml version='1.0'?><root>URN:N</root>", "urn:n", "<?xml version='1.0'?><root>URN:N</root>"},
        {"<?xml version='1.0'?><root xmlns='urn:o'/>", "urn:n", "<?xml version='1.0'?><root xmlns='urn:o'/>"},
        {"<root a='1'/>", "urn:n", "<root a='1'/>"},
        {"<?xml version='1.0'?><root>", "", "<?xml version='1.0'?><root>"},
        {"<?xml version='1.0'?><r\xC3\xA9>x</r\xC3\xA9>", "urn:n", "<?xml version='1.0'?><r\xC3\xA9 xmlns='urn:n'>x</r\xC3\xA9>"},
    };
    for (auto c : cases) {
        InsertDefaultNameSpace(c.text, c.ns);
        EXPECT_EQ(c.text, c.expected);
    }
}
