// RequestReading_test.cpp - the read phase's strict readers: targets, url-encoded text, cookies.
#include <gtest/gtest.h>

#include "webhost/CookieHeader.h"
#include "webhost/RequestTarget.h"
#include "webhost/UrlEncodedText.h"

using namespace webhost;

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
        {"/./a/./b", true, "/./a/./b", ""},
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
        {"/vrx.asp?pageId=%e9", false, "", ""},
        {"/vrx.asp?a=%00", false, "", ""},
    };
    for (const auto& c : cases) {
        auto t = readRequestTarget(c.target);
        ASSERT_EQ(t.has_value(), c.ok) << c.target;
        if (t) {
            EXPECT_EQ(t->path, c.path) << c.target;
            EXPECT_EQ(t->query, c.query) << c.target;
        }
    }
}

TEST(UrlEncodedText, PairsInOrderWithBlanksAndEmptyItems) {
    auto pairs = readUrlEncoded("pageId=12&&x=a+b%2Bc&flag&x=2&caf%C3%A9=%E2%82%AC");
    ASSERT_TRUE(pairs);
    NameValues expected{{"pageId", "12"}, {"x", "a b+c"}, {"flag", ""}, {"x", "2"}, {"café", "€"}};
    EXPECT_EQ(*pairs, expected);
    EXPECT_TRUE(readUrlEncoded("")->empty());
}

TEST(UrlEncodedText, RefusesMalformedUtf8) {
    for (const char* bad : {"a=%C0%AF", "a=%ED%A0%80", "a=%E2%82", "a=%F4%90%80%80", "a=%00", "a=\xC3"})
        EXPECT_FALSE(readUrlEncoded(bad)) << bad;
    EXPECT_TRUE(readUrlEncoded("a=%F0%9F%98%80"));
}

TEST(CookieHeader, SplitsAndRefusesHugeOrBinary) {
    auto cookies = readCookies("vorpix_session=abc; theme=\"dark\";empty=; lone");
    ASSERT_TRUE(cookies);
    EXPECT_EQ(cookieValue(*cookies, "vorpix_session"), "abc");
    EXPECT_EQ(cookieValue(*cookies, "theme"), "dark");
    EXPECT_EQ(cookieValue(*cookies, "empty"), "");
    EXPECT_FALSE(cookieValue(*cookies, "VORPIX_SESSION"));

    EXPECT_FALSE(readCookies(std::string(maxCookieHeader + 1, 'a')));
    EXPECT_TRUE(readCookies(std::string(maxCookieHeader, 'a')));
    EXPECT_FALSE(readCookies("a=\x01\x02"));
    EXPECT_FALSE(readCookies("a=caf\xC3\xA9"));
}
