// StringFunctions_test.cpp - text removal and replacement, URL coding, character tests, and the
// URL and file routines, as tables.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <unistd.h>

#include "editor/foundation/FileFunctions.h"
#include "editor/foundation/StringFunctions.h"

using namespace scrivane;
namespace sf = scrivane::modStringFunctions;
namespace ff = scrivane::modFileFunctions;

// With an empty end marker the start text alone is removed; with an end marker everything from the
// start marker through the end marker goes. An empty start marker removes nothing and counts 0.
TEST(StringFunctions, RemoveText) {
    struct Case {
        const char* text;
        const char* start;
        const char* end;
        bool firstOnly;
        CompareMode mode;
        const char* result;
        long count;
    } cases[] = {
        {"a<b>c<b>d", "<b>", "", false, CompareMode::Binary, "acd", 2},
        {"a<b><b>c", "<b>", "", false, CompareMode::Binary, "ac", 2},
        {"a<<b>b>c", "<b>", "", false, CompareMode::Binary, "a<b>c", 1},  // searched on from where it was
        {"a<B>c", "<b>", "", false, CompareMode::Text, "ac", 1},
        {"a<B>c", "<b>", "", false, CompareMode::Binary, "a<B>c", 0},
        {"x[1]y[2]z", "[", "]", false, CompareMode::Binary, "xyz", 2},
        {"x[1]y[2]z", "[", "]", true, CompareMode::Binary, "xy[2]z", 1},
        {"x[1]y[2", "[", "]", false, CompareMode::Binary, "xy[2", 1},  // no end marker: that start stays
        {"abc", "", "", false, CompareMode::Binary, "abc", 0},
    };
    for (const auto& c : cases) {
        std::string t = c.text;
        // Starts at a value no case expects, so a call that forgets to write the count is noticed,
        // also where 0 is right.
        long count = -1;
        sf::RemoveText(t, c.start, c.end, c.firstOnly, count, c.mode);
        EXPECT_EQ(t, c.result) << c.text;
        EXPECT_EQ(count, c.count) << c.text;
    }
}

// The guard leaves an occurrence alone if it already begins the replacement text. In "a & b &amp;
// c" it skips the second "&" and counts 1; without it both are replaced, giving "&amp;amp;" and 2.
// Inserted text is not searched again, otherwise replacing "&" by "&amp;" would never end.
TEST(StringFunctions, ReplaceAllWithAndWithoutGuard) {
    struct Case {
        const char* text;
        const char* search;
        const char* repl;
        bool firstOnly;
        bool guard;
        CompareMode mode;
        const char* result;
        long count;
    } cases[] = {
        {"a & b &amp; c", "&", "&amp;", false, true, CompareMode::Binary, "a &amp; b &amp; c", 1},
        {"a & b &amp; c", "&", "&amp;", false, false, CompareMode::Binary, "a &amp; b &amp;amp; c", 2},
        {"aXbxc", "x", "-", false, false, CompareMode::Text, "a-b-c", 2},
        {"aXbxc", "x", "-", true, false, CompareMode::Text, "a-bxc", 1},
        {"abc", "", "z", false, false, CompareMode::Binary, "abc", 0},
        {"aaa", "a", "", false, false, CompareMode::Binary, "", 3},
        {"\xC3\xA9t\xC3\xA9", "\xC3\xA9", "e", false, false, CompareMode::Binary, "ete", 2},
    };
    for (const auto& c : cases) {
        std::string t = c.text;
        long count = -1;
        sf::ReplaceAll(t, c.search, c.repl, c.firstOnly, count, c.mode, c.guard);
        EXPECT_EQ(t, c.result) << c.text;
        EXPECT_EQ(count, c.count) << c.text;
    }
}

TEST(StringFunctions, RangesCrLfAndMarkerPairs) {
    std::string t = "h\xC3\xA9llo";
    // Positions count characters from 1, not bytes: position 2 with length 1 covers both bytes of
    // the é.
    sf::ReplaceRange(t, 2, 1, "e");
    EXPECT_EQ(t, "hello");
    sf::ReplaceRange(t, 4, 5, "x");  // beyond the end: unchanged
    EXPECT_EQ(t, "hello");
    // Position 0 lies before the first character, so this call changes nothing either.
    sf::ReplaceRange(t, 0, 1, "x");
    EXPECT_EQ(t, "hello");

    t = "a\r\nb\rc\nd\r\n";
    sf::RemoveCrLf(t);
    // A carriage return and line feed go as a pair; the lone "\r" after b and the lone "\n" after
    // c stay.
    EXPECT_EQ(t, "ab\rc\nd");
    EXPECT_EQ(sf::CompareIgnoringCrLf("a\r\nB", "ab", CompareMode::Text), 0);
    // Once the line break is out, "aB" meets "ab". In binary order "B" (0x42) sorts before "b"
    // (0x62), hence -1, while the text comparison above finds them equal.
    EXPECT_EQ(sf::CompareIgnoringCrLf("a\r\nB", "ab", CompareMode::Binary), -1);
    EXPECT_EQ(sf::CompareIgnoringCrLf("b", "a"), 1);

    // Unlike RemoveText, this takes out the markers and keeps the text between them. Markers
    // without a partner go as well, as "a[b" shows below.
    t = "x]a[b]c[d";
    sf::RemoveMarkerPairs(t, "[", "]");  // the end marker before the start marker goes first
    EXPECT_EQ(t, "xabcd");
    t = "a[b";
    sf::RemoveMarkerPairs(t, "[", "]");
    EXPECT_EQ(t, "ab");
}

TEST(StringFunctions, UrlCoding) {
    // A blank becomes "%20", not "+", and URLDecode matches that by leaving "+" as it is.
    EXPECT_EQ(sf::URLEncode("a b"), "a%20b");
    EXPECT_EQ(sf::URLEncode("$-_.+!*'()"), "$-_.+!*'()");
    EXPECT_EQ(sf::URLEncode("\xC3\xA9/\xE2\x82\xAC"), "%E9%2F%80");  // windows-1252 codes
    EXPECT_EQ(sf::URLEncode("\xE4\xB8\x80"), "%3F");                  // not in the code page: "?"
    EXPECT_EQ(sf::URLDecode("a%20b+c"), "a b+c");
    // The bytes are read as windows-1252, so 0x80 becomes the euro sign, three bytes in UTF-8.
    EXPECT_EQ(sf::URLDecode("%E9%80"), "\xC3\xA9\xE2\x82\xAC");
    // Incomplete codes raise no error. A "%" at the end is dropped, and in "%4" at the end the
    // digit stays as text. In "%4G!" the 4 gives the value and the G is consumed, leaving
    // character 4 and "!".
    EXPECT_EQ(sf::URLDecode("ab%"), "ab");
    EXPECT_EQ(sf::URLDecode("ab%4"), "ab4");
    EXPECT_EQ(sf::URLDecode("%4G!"), std::string("\x04!"));
}

TEST(StringFunctions, CharacterTests) {
    // Each character outside the identifier set turns into one underscore; the é takes two bytes
    // but gives one.
    EXPECT_EQ(sf::ToIdentifier("a-b c\xC3\xA9"), "a_b_c_");
    EXPECT_TRUE(sf::IsQuoteChar("'"));
    EXPECT_TRUE(sf::IsQuoteChar("\""));
    EXPECT_FALSE(sf::IsQuoteChar("''"));
    struct Case {
        const char* text;
        bool white;
    } cases[] = {{"", false}, {"\t", true}, {"\xE2\x80\x8B", true}, {"\r\n", true}, {"\n\r", false}, {"a", false}};
    // The pair "\r\n" counts as one white space in that order, the reverse does not, and empty
    // text is not white.
    for (const auto& c : cases) EXPECT_EQ(sf::IsWhiteSpace(c.text), c.white) << c.text;
    EXPECT_EQ(sf::FindFirstOf(1, "ab cd\tef", " \t"), 3);
    // The answer is counted from the start of the whole text, not from where the search began:
    // from 4 on, the tab is found at 6. 0 means not found.
    EXPECT_EQ(sf::FindFirstOf(4, "ab cd\tef", " \t"), 6);
    EXPECT_EQ(sf::FindFirstOf(1, "abc", ""), 0);
}

TEST(FileFunctions, UrlsAndPaths) {
    EXPECT_EQ(ff::GetHostPart("http://host.example/a/b"), "http://host.example");
    EXPECT_EQ(ff::GetHostPart("http://host.example/a/b", true), "host.example");
    EXPECT_EQ(ff::GetHostPart("http://host.example"), "http://host.example");
    // A drive path comes back whole, and text with neither scheme nor drive gives an empty host
    // part.
    EXPECT_EQ(ff::GetHostPart("c:\\\\share\\x"), "c:\\\\share\\x");
    EXPECT_EQ(ff::GetHostPart("no/scheme"), "");

    std::string scheme, host, port, path, query;
    // The scheme keeps its colon and the query its "?", but the port comes without the colon in
    // front of it.
    ff::ParseURL("http://www.x.com:8080/a/b.htm?q=1", scheme, host, port, path, query);
    EXPECT_EQ(scheme, "http:");
    EXPECT_EQ(host, "www.x.com");
    EXPECT_EQ(port, "8080");
    EXPECT_EQ(path, "/a/b.htm");
    EXPECT_EQ(query, "?q=1");
    // The same variables are passed again, so the call has to empty the scheme left by the
    // previous one. With no scheme or leading slash, the first segment is taken as the host, and
    // the backslash becomes a slash.
    ff::ParseURL("images\\a.gif", scheme, host, port, path, query);
    EXPECT_EQ(scheme, "");
    EXPECT_EQ(host, "images");
    EXPECT_EQ(path, "/a.gif");
    ff::ParseURL("/root/a", scheme, host, port, path, query);
    EXPECT_EQ(host, "");
    EXPECT_EQ(path, "/root/a");

    struct Join {
        const char* a;
        const char* b;
        const char* append;
        const char* join;
    } joins[] = {
        {"a/", "/b", "a/b", "a/b"}, {"a", "b", "a/b", "a/b"}, {"", "b", "b", "/b"},
        {"a", "", "a", "a/"},       {"a/", "b", "a/b", "a/b"}, {"a", "/b", "a/b", "a/b"},
    };
    // The two routines agree when both parts have text and differ when one is empty: AppendURL
    // returns the other part alone, JoinURL still puts the slash in, so "a" and "" give "a" and
    // "a/".
    for (const auto& j : joins) {
        EXPECT_EQ(ff::AppendURL(j.a, j.b), j.append) << j.a << "+" << j.b;
        EXPECT_EQ(ff::JoinURL(j.a, j.b), j.join) << j.a << "+" << j.b;
    }
    EXPECT_EQ(ff::GetURLFolder("http://x/a/b.gif"), "http://x/a/");
    EXPECT_EQ(ff::GetURLFolder("b.gif"), "");
    // The extension is what follows the dot, without regard to a slash behind it.
    EXPECT_EQ(ff::GetExtension("dir.x/file"), "x/file");
    EXPECT_EQ(ff::GetExtension("file"), "");
    EXPECT_TRUE(ff::IsAbsoluteURL("//server/x"));
    EXPECT_TRUE(ff::IsAbsoluteURL("c:\\x"));
    EXPECT_TRUE(ff::IsRelativeURL("a/b"));
    EXPECT_TRUE(ff::IsRootRelativeURL("/a"));
    // Two leading slashes name a server, so this is absolute and not relative to the root.
    EXPECT_FALSE(ff::IsRootRelativeURL("//a"));
}

TEST(FileFunctions, FileExists) {
    // The process number keeps test runs going on side by side out of each other's directory.
    auto dir = std::filesystem::temp_directory_path() / ("scrv_fe_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    // The unnamed stream closes at the end of the statement, so the file is complete before it is
    // looked for.
    std::ofstream(dir / "f.txt") << "x";
    EXPECT_TRUE(ff::FileExists((dir / "f.txt").string()));
    EXPECT_FALSE(ff::FileExists((dir / "missing").string()));
    // A directory exists on disk but does not count as a file.
    EXPECT_FALSE(ff::FileExists(dir.string()));
    EXPECT_FALSE(ff::FileExists(""));
    std::filesystem::remove_all(dir);
}
