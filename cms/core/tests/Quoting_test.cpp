// Quoting_test.cpp - the quoting helpers against their cases.
#include "cms/core/Quoting.h"

#include <gtest/gtest.h>

#include "platform/asp/Server.h"

using namespace vorpix;

// Pins the exact output of the text helpers that prepare values for SQL, scripts, URLs and HTML
// attributes, each with its own table of inputs and expected texts. The helpers share no state
// here, so the tests can run in any order. sqlQuote doubles even an apostrophe that is already
// doubled, so a value must pass through it once only.
TEST(Quoting, SqlQuoteDoublesApostrophesOnly) {
    struct Case {
        const char* in;
        const char* out;
    } cases[] = {
        {"", ""},
        {"O'Brien", "O''Brien"},
        {"''", "''''"},
        {"N'x' -- ; /* \\ % _", "N''x'' -- ; /* \\ % _"},
        {"\u65E5'\U0001F600", "\u65E5''\U0001F600"},
    };
    for (auto& c : cases) EXPECT_EQ(sqlQuote(c.in), c.out) << c.in;
}

TEST(Quoting, JoinedTextKeepsEveryPartWholeAndInOrder) {
    using namespace std::string_literals;
    const std::string longer(300, 'x');  // beyond any text kept in the string itself
    struct Case {
        // The parts are views and own no text, so longer has to be declared before the table and
        // outlive it.
        std::initializer_list<std::string_view> parts;
        std::string out;
    } cases[] = {
        {{}, ""},
        {{"", "", ""}, ""},
        {{"select ", "", "a", " from t where id = ", "12"}, "select a from t where id = 12"},
        {{std::string_view("a\0b", 3), "c"}, "a\0bc"s},
        {{longer, "'", longer}, longer + "'" + longer},
    };
    for (const auto& c : cases) {
        // The part with a zero byte is given its length, 3, because a plain literal would end at
        // that byte; joined with "c" it must come to four bytes.
        const std::string joined = joinedText(c.parts);
        EXPECT_EQ(joined, c.out);
        EXPECT_EQ(joined.size(), c.out.size());
    }
}

TEST(Quoting, JsQuoteEscapesEachCharacterOnce) {
    struct Case {
        const char* in;
        const char* out;
    } cases[] = {
        {"", ""},
        {"\\'", "\\\\\\'"},  // backslash, apostrophe -> three backslashes and the apostrophe
        {"say \"hi\"", "say \\\"hi\\\""},
        {"it's", "it\\'s"},
        {"a\r\n</script>", "a\r\n</script>"},  // nothing else is escaped
    };
    // Escaping has to be done in one pass: apostrophes first and backslashes second would double
    // the backslash just added and turn the two characters of the second row into five instead of
    // four.
    for (auto& c : cases) {
        EXPECT_EQ(jsQuote(c.in), c.out) << c.in;
        EXPECT_EQ(jsEncode(c.in), c.out) << c.in;
    }
}

TEST(Quoting, ConvertSpecialEncodesTheThreeRangesInTheAnsiCodePage) {
    struct Case {
        const char* in;
        const char* out;
    } cases[] = {
        {"", ""},
        {"a b-c.d_e", "a b%2Dc%2Ed_e"},
        {"x=1&y=2", "x%3D1%26y%3D2"},
        {"!\"#$%&'()*+,-./", "%21%22%23%24%25%26%27%28%29%2A%2B%2C%2D%2E%2F"},
        {":;<=>?", "%3A%3B%3C%3D%3E%3F"},
        {"{|}~", "%7B%7C%7D%7E"},
        {"@[\\]^_`09AZaz", "@[\\]^_`09AZaz"},
        {"caf\u00E9 \u20AC", "caf\u00E9 \u20AC"},  // codes above 126 pass unchanged
        {"\u65E5", "%3F"},                        // not in the code page: counts as "?"
        {"\t\n", "\t\n"},
    };
    // The ranges are "!" to "/", ":" to "?" and "{" to "~"; blanks, digits, letters and the signs
    // between them stay. The percent sign lies in the first range, so encoding twice changes the
    // text again.
    for (auto& c : cases) EXPECT_EQ(convertSpecial(c.in), c.out) << c.in;
}

TEST(Quoting, UrlencodeKeepsPairSeparators) {
    platform::asp::MemoryServer server;
    struct Case {
        const char* in;
        const char* out;
    } cases[] = {
        {"", ""},
        {"a=1&b=2", "a=1&b=2"},
        {"q=x=y&z", "q=x=y&z"},
        {"name=J\u00FCrgen M\u00FCller&p=/a b", "name=J%C3%BCrgen+M%C3%BCller&p=%2Fa+b"},
        {"v=%3d", "v=%253d"},  // an encoded "%" stays encoded
    };
    for (auto& c : cases) {
        // Both forms, with and without a server object, must agree. Text is encoded as UTF-8
        // bytes, so one u-umlaut becomes %C3%BC, and a blank becomes a plus sign.
        EXPECT_EQ(urlencode(c.in), c.out) << c.in;
        EXPECT_EQ(urlencode(c.in, server), c.out) << c.in;
    }
}

TEST(Quoting, HtmlAttributeKeepsAStoredNameInsideEitherQuote) {
    struct Case {
        const char* in;
        const char* out;
    } cases[] = {
        {"demo.css", "demo.css"},
        {"x.css\"><script>alert(1)</script>", "x.css&quot;&gt;&lt;script&gt;alert(1)&lt;/script&gt;"},
        {"it's & more", "it&#39;s &amp; more"},
    };
    // The ampersand is encoded too, so a name that already holds entities would be encoded a
    // second time.
    for (auto& c : cases) EXPECT_EQ(htmlAttribute(c.in), c.out) << c.in;
}
