// The conversions and searches take runs of characters at a time: they must answer as reading one
// character at a time does, wherever in a run a character beyond ASCII or the one sought stands.
#include <gtest/gtest.h>

#include <random>

#include "editor/foundation/TextChars.h"
#include "platform/vb/Utf8.h"

namespace scrivane {
namespace {

namespace utf8 = platform::vb::utf8;

Chars decodedOneByOne(std::string_view s) {
    Chars out;
    for (std::size_t pos = 0; pos < s.size();) out.push_back(utf8::next(s, pos));
    return out;
}

std::string encodedOneByOne(CharsView chars) {
    std::string out;
    for (char32_t c : chars) utf8::append(out, c);
    return out;
}

// Texts of 0..70 ASCII characters with one other piece at every place: the pieces fall at each
// offset of a run and across the ends of runs.
std::vector<std::string> textsWithOnePiece() {
    const std::vector<std::string> pieces = {"\xC3\xA9", "\xE2\x82\xAC", "\xF0\x9F\x98\x80", "\xFF", "\xC3", "\x80<"};
    std::vector<std::string> texts;
    for (std::size_t length = 0; length <= 70; ++length) {
        std::string ascii;
        for (std::size_t k = 0; k < length; ++k) ascii += static_cast<char>('a' + k % 26);
        texts.push_back(ascii);
        for (const std::string& piece : pieces)
            for (std::size_t at = 0; at <= length; at += (length > 40 ? 7 : 1))
                texts.push_back(ascii.substr(0, at) + piece + ascii.substr(at));
    }
    return texts;
}

TEST(TextChars, ConversionsAnswerAsOneCharacterAtATime) {
    for (const std::string& s : textsWithOnePiece()) {
        const Chars chars = text::toChars(s);
        EXPECT_EQ(chars, decodedOneByOne(s)) << s;
        EXPECT_EQ(text::toUtf8(chars), encodedOneByOne(chars)) << s;
    }
    // Characters whose high bits are set beyond the code space are no ASCII either.
    for (std::size_t at = 0; at < 40; ++at) {
        Chars chars(40, U'x');
        chars[at] = static_cast<char32_t>(0x80000041u);
        EXPECT_EQ(text::toUtf8(chars), encodedOneByOne(chars)) << at;
    }
}

TEST(TextChars, SearchesFindTheFirstPlace) {
    std::mt19937 random(7);
    const char32_t alphabet[] = {U'a', U'C', U'c', U'<', U'>', U'\u00e9', U'\u212a', U'k', U'K', U' ',
                                 static_cast<char32_t>(0x80000063u)};
    for (int round = 0; round < 3000; ++round) {
        Chars hay(random() % 60, U'a');
        for (auto& c : hay) c = alphabet[random() % std::size(alphabet)];
        const std::size_t from = hay.empty() ? 0 : random() % (hay.size() + 1);
        EXPECT_EQ(text::findChar(hay, U'<', from), hay.find(U'<', from)) << text::toUtf8(hay);
        for (CharsView needle : {CharsView(U"c"), CharsView(U"ck"), CharsView(U"<c"), CharsView(U"k")}) {
            long naive = 0;
            for (std::size_t i = from; i + needle.size() <= hay.size() && !naive; ++i) {
                bool same = true;
                for (std::size_t k = 0; k < needle.size() && same; ++k)
                    same = text::sameChar(hay[i + k], needle[k], CompareMode::Text);
                if (same) naive = static_cast<long>(i) + 1;
            }
            EXPECT_EQ(text::find(hay, needle, static_cast<long>(from) + 1, CompareMode::Text), naive)
                << text::toUtf8(hay) << " / " << text::toUtf8(needle);
        }
    }
}

}  // namespace
}  // namespace scrivane
