// ReadBackMemo_test.cpp - which placeholders the kept read-back answers stand for, and which tags
// end inside themselves to every reading.
#include <gtest/gtest.h>

#include "editor/customtags/CustomTag.h"
#include "editor/customtags/ReadBackMemo.h"
#include "editor/foundation/TextChars.h"

using namespace scrivane;
using scrivane::customtags::ReadBackMemo;
using scrivane::customtags::tagsEndWithin;

namespace {

CCustomTag occurrence(const std::string& id) {
    CCustomTag tag;
    tag.TagName("site:price");
    tag.TagType(1);
    tag.ElementId(id);
    return tag;
}

const Chars kOpening = U"<SPAN ID='nvkct5001' class='Safe Tag' ctagnomen='site:price' ctagtype='1'>";
const long kContentAt = static_cast<long>(kOpening.size()) + 1;

}  // namespace

TEST(ReadBackMemo, AnAnswerStandsForPlaceholdersOfItsShapeOnly) {
    struct Row {
        const char* what;
        const char* id;
        Chars placeholder;
        bool kept;  // answered from the first placeholder's check
    };
    const Row rows[] = {
        {"the same placeholder", "nvkct5001", kOpening + U"12</SPAN>", true},
        {"another id of as many digits", "nvkct7342", U"<SPAN ID='nvkct7342'" + kOpening.substr(20) + U"12</SPAN>", true},
        {"other letters and digits of the same length", "nvkct5001", kOpening + U"Ab</SPAN>", true},
        {"an id of more digits", "nvkct50012", U"<SPAN ID='nvkct50012'" + kOpening.substr(20) + U"12</SPAN>", false},
        {"a content of another length", "nvkct5001", kOpening + U"123</SPAN>", false},
        {"a content with other punctuation", "nvkct5001", kOpening + U"1.</SPAN>", false},
        {"a content that holds a tag", "nvkct5001", kOpening + U"<b>1</b></SPAN>", false},
        {"another attribute of the start tag", "nvkct5001",
         U"<SPAN ID='nvkct5001' class='Safe Tag' ctagnomen='site:price' ctagtype='4'>12</SPAN>", false},
    };
    for (const Row& row : rows) {
        ReadBackMemo memo;
        const CCustomTag first = occurrence("nvkct5001");
        const Chars firstPlaceholder = kOpening + U"12</SPAN>";
        ASSERT_FALSE(memo.find(first, false, firstPlaceholder, kContentAt, 2)) << row.what;
        memo.keep(true);
        const long at = static_cast<long>(row.placeholder.find(U"'>") + 3);
        const long length = static_cast<long>(row.placeholder.rfind(U"</SPAN>")) + 1 - at;
        EXPECT_EQ(memo.find(occurrence(row.id), false, row.placeholder, at, length).has_value(), row.kept)
            << row.what << " at " << at << " for " << length;
    }
}

TEST(ReadBackMemo, ContentIsOnlyLeftOutWhereTheTagsAroundItEndBeforeIt) {
    // A start tag whose quotes do not close: the readings run on into the content, and on to the
    // id's digits, so that no answer is kept.
    const Chars open = U"<SPAN ID='nvkct5001' style='a ctagnomen='site:price' ctagtype='1'>";
    const long at = static_cast<long>(open.size()) + 1;
    ReadBackMemo memo;
    const CCustomTag tag = occurrence("nvkct5001");
    ASSERT_FALSE(memo.find(tag, false, open + U"12</SPAN>", at, 2));
    memo.keep(false);
    EXPECT_FALSE(memo.find(tag, false, open + U"34</SPAN>", at, 2));
    EXPECT_FALSE(memo.find(tag, false, open + U"12</SPAN>", at, 2));
}

TEST(ReadBackMemo, TagsEndWithinThemselves) {
    struct Row {
        CharsView text;
        bool ends;
    };
    const Row rows[] = {
        {U"<a b='1' c=\"2\">text</a>", true},
        {U"<a b=1>", false},         // an unquoted value ends where each reading ends it
        {U"<a b= '1'>", false},      // a blank after "=" is passed by some readings only
        {U"<a 'b'>", false},         // a quote that opens no value
        {U"<a b='1>", false},        // a quote that does not close
        {U"<a b='1' <c>", false},    // a "<" inside a tag starts a tag to one reading
        {U"<a b='1'", false},        // no end
        {U"&nbsp;<!-- x --></a>", true},
        {U"a > b</a>", true},
    };
    for (const Row& row : rows) EXPECT_EQ(tagsEndWithin(row.text, 0, 0), row.ends) << text::toUtf8(row.text);
    // A stretch left out is not read: here an unclosed quote in it.
    const CharsView text = U"<a b='1'>x'y</a>";
    EXPECT_TRUE(tagsEndWithin(text, 9, 12));
    // A tag must end before the stretch does.
    EXPECT_FALSE(tagsEndWithin(U"<a b='1'>", 4, 9));
}
