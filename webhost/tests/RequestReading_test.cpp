// RequestReading_test.cpp - the read phase's strict readers: targets, url-encoded text, cookies.
#include <gtest/gtest.h>

#include "webhost/CookieHeader.h"
#include "webhost/RequestTarget.h"
#include "webhost/UrlEncodedText.h"

using namespace webhost;

// Each row pairs a raw target with the decoded path and the untouched query: %20 in a path becomes
// a space, while pageId=%e9 keeps its escape. A backslash, also when written %5c, counts as a
// slash, and empty or "." segments fall away. A ".." segment refuses the whole target, even in
// /images/%2e%2e/x, which would not leave the root.
TEST(RequestTarget, AcceptsAndRefuses) {
    struct Case {
        const char* target;
        bool ok;
        const char* path;
        const char* query;
    } cases[] = {
        {"/vrx.asp?pageId=3", true, "/vrx.asp", "pageId=3"},
        {"/a%20b/c.html", true, "/a b/c.html", ""},
        {"/x?", true, "/x", ""},
        {"/app/a.asp?pageId=12&&view=all", true, "/app/a.asp", "pageId=12&&view=all"},
        {"/x.html#top", true, "/x.html", ""},
        // One spelling per path, whatever the client wrote.
        {"/./a/./b", true, "/a/b", ""},
        {"//myDocuments/01/x.txt", true, "/myDocuments/01/x.txt", ""},
        {"/%2e/myDocuments/x.txt", true, "/myDocuments/x.txt", ""},
        {"/%5cmyDocuments/x.txt", true, "/myDocuments/x.txt", ""},
        {"/myDocuments%5c01%5c001%5cx.txt", true, "/myDocuments/01/001/x.txt", ""},
        {"/a//b///", true, "/a/b/", ""},
        {"//apps", true, "/apps", ""},
        {"/a/.", true, "/a", ""},
        {"/", true, "/", ""},
        {"//", true, "/", ""},
        {"/../global.asa", false, "", ""},
        {"/images/..%2f..%2fglobal.asa", false, "", ""},
        {"/images/%2e%2e/x", false, "", ""},
        {"/images\\..\\x", false, "", ""},
        {"/a%00b", false, "", ""},
        {"/a%zz", false, "", ""},
        {"/a%4", false, "", ""},
        {"/%c3%28", false, "", ""},
        {"relative", false, "", ""},
        {"", false, "", ""},
        {"/vrx.asp?pageId=%", false, "", ""},
        {"/vrx.asp?pageId=%e9", true, "/vrx.asp", "pageId=%e9"},  // a windows-1252 site's bytes
        {"/vrx.asp?a=%00", false, "", ""},
    };
    // Refused rows leave path and query empty, since only an accepted target is compared further.
    for (const auto& c : cases) {
        auto t = readRequestTarget(c.target);
        ASSERT_EQ(t.has_value(), c.ok) << c.target;
        if (t) {
            EXPECT_EQ(t->path, c.path) << c.target;
            EXPECT_EQ(t->query, c.query) << c.target;
        }
    }
}

// Slashes stay as separators, but ? # and % are escaped, because a bare one in a file name would
// start a query, a fragment or an escape. The two UTF-8 bytes of the accented letter become
// %C3%A9.
TEST(RequestTarget, AnEncodedPathNamesOnlyThisHost) {
    EXPECT_EQ(encodedPath("/apps/"), "/apps/");
    EXPECT_EQ(encodedPath("/a b/caf\xC3\xA9?#%"), "/a%20b/caf%C3%A9%3F%23%25");
}

TEST(UrlEncodedText, EscapesMustBeWhole) {
    // Only the escapes are judged here, not the character set: %E2%82 is a cut-off UTF-8 sequence
    // and still passes.
    for (const char* good : {"", "pageId=12&&x=a+b%2Bc&flag", "caf%C3%A9=%E9", "a=%E2%82"})
        EXPECT_TRUE(isWellFormedUrlEncoded(good)) << good;
    for (const char* bad : {"a=%", "a=%4", "a=%zz", "a=%00", "%g1=2"}) EXPECT_FALSE(isWellFormedUrlEncoded(bad)) << bad;
    // The explicit length of 3 carries the raw null byte along; as a plain C string the text would
    // end after "a=" and pass.
    EXPECT_FALSE(isWellFormedUrlEncoded(std::string_view("a=\0", 3)));
    // The second argument decides whether a plus sign means a space.
    EXPECT_EQ(percentDecode("a+b%2F%C3%A9", true), "a b/\xC3\xA9");
    EXPECT_EQ(percentDecode("a+b", false), "a+b");
    // Decoding also demands valid UTF-8. In order: an overlong slash, a surrogate, a cut-off
    // sequence, a code point above U+10FFFF, a null byte and a bare percent sign.
    for (const char* bad : {"%C0%AF", "%ED%A0%80", "%E2%82", "%F4%90%80%80", "%00", "%"})
        EXPECT_FALSE(percentDecode(bad, false)) << bad;
}

TEST(CookieHeader, SplitsAndRefusesHugeOrBinary) {
    // A missing space after the semicolon, quotes round a value and a name without "=" are all
    // tolerated.
    auto cookies = readCookies("vorpix_session=abc; theme=\"dark\";empty=; lone");
    ASSERT_TRUE(cookies);
    EXPECT_EQ(cookieValue(*cookies, "vorpix_session"), "abc");
    EXPECT_EQ(cookieValue(*cookies, "theme"), "dark");
    EXPECT_EQ(cookieValue(*cookies, "empty"), "");
    // Names are matched by case. An absent name gives no value, unlike "empty" above, which gives
    // an empty one.
    EXPECT_FALSE(cookieValue(*cookies, "VORPIX_SESSION"));

    // The limit is inclusive: exactly maxCookieHeader bytes pass, one more refuses the whole
    // header.
    EXPECT_FALSE(readCookies(std::string(maxCookieHeader + 1, 'a')));
    EXPECT_TRUE(readCookies(std::string(maxCookieHeader, 'a')));
    EXPECT_FALSE(readCookies("a=\x01\x02"));
    EXPECT_FALSE(readCookies("a=caf\xC3\xA9"));
}
