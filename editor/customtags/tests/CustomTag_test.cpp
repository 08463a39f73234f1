// CustomTag_test.cpp - a tag kind: captions made from names, the attribute lookup of an
// occurrence, copying, and the short caption of lists.
#include <gtest/gtest.h>

#include "editor/customtags/CustomTag.h"

namespace scrivane {

// Pins down how a tag kind derives its texts and what a copy carries over. The tables give input
// and expected result side by side, and a fresh object is made for each attribute and
// short-caption row, so no state passes between rows. The failure messages print the input, which
// identifies the row.
TEST(CustomTag, CaptionsMadeFromNames) {
    const std::pair<const char*, const char*> cases[] = {
        {"myTagName", "my Tag Name"}, {"order_line", "order line"}, {"h1", "h 1"},
        {"my:entry", "my: entry"},    {"XMLData", "XMLData"},       {"", ""},
    };
    for (const auto& [name, caption] : cases) EXPECT_EQ(NameToCaption(name), caption) << name;

    CCustomTag kind;
    kind.TagName("orderLine");
    // No description has been set yet, so the caption comes from the name; a blank one below falls
    // back the same way.
    EXPECT_EQ(kind.TagDescription(), "order Line");
    kind.TagDescription("   ");
    EXPECT_EQ(kind.TagDescription(), "order Line");
    kind.TagDescription("  Order line  ");
    EXPECT_EQ(kind.TagDescription(), "Order line");
}

// Names match without regard to case, and values may be quoted or bare. A missing name, an empty
// value and an unclosed quote all give the same empty text.
TEST(CustomTag, AttributeValueOfAnOccurrence) {
    const struct {
        const char* attributes;
        const char* name;
        const char* value;
    } cases[] = {
        {"id=main class=x", "id", "main"},
        {"id = \"main\"", "id", ""},  // white space before "=": not this form
        {"ID=\"main\"", "id", "main"},
        {"a='x y' b=2", "a", "x y"},
        {"a=\"\"", "a", ""},
        {"a=\"open", "a", ""},
        {"tagid=1 id=2", "id", "2"},  // a whole name only
        {"tagid=1", "id", ""},
        {"title=\"id=5\" id=7", "id", "7"},  // never inside another value
        {"checked a=1", "a", "1"},
        {"a=1", "", ""},
    };
    for (const auto& c : cases) {
        CCustomTag occurrence;
        occurrence.Attributes(c.attributes);
        EXPECT_EQ(occurrence.AttributeValue(c.name), c.value) << c.attributes << " / " << c.name;
    }
}

TEST(CustomTag, CopyTakesTheDefinitionNotTheOccurrence) {
    CCustomTag source;
    source.TagName("note");
    source.TagType(2);
    source.TagStyle("  color:red ");
    source.TagIcon("");
    source.TagShowIcon(true);
    source.Attributes("a=1");
    // A position belongs to the occurrence, so the copy must still have 0.
    source.TagStart = 7;
    CCustomTag copy;
    copy.CopyTag(source);
    EXPECT_EQ(copy.TagName(), "note");
    EXPECT_EQ(copy.TagType(), 2);
    EXPECT_EQ(copy.TagStyle(), "color:red");
    EXPECT_FALSE(copy.TagShowIcon());  // no picture to show
    EXPECT_EQ(copy.Attributes(), "");
    EXPECT_EQ(copy.TagStart, 0);
}

// Markup is dropped and whole words are kept. With a limit of 12, "one two..." takes 10
// characters, while adding "three" would need 16; a first word that is too long leaves only the
// dots.
TEST(CustomTag, ShortCaption) {
    const struct {
        const char* caption;
        long max;
        const char* shortened;
    } cases[] = {
        {"Price", 20, "Price"},
        {"A <b>bold</b> caption", 20, "A bold caption"},
        {"one two three four five", 12, "one two..."},
        {"averyveryverylongword", 5, "..."},
        {"<i>first</i> second third", 8, "first..."},
        {"line\r\nbreak", 20, "line break"},
    };
    for (const auto& c : cases) {
        CCustomTag kind;
        kind.TagDescription(c.caption);
        EXPECT_EQ(kind.ShortDescription(c.max), c.shortened) << c.caption;
    }
}

}  // namespace scrivane
