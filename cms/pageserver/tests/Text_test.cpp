// Text_test.cpp - the address filter of the hit logging, the query strings of feed addresses and
// the search without regard to case that the link rewriting walks with.
#include <gtest/gtest.h>

#include "cms/pageserver/FeedQuery.h"
#include "cms/pageserver/IpFilter.h"
#include "cms/pageserver/PageServerInternal.h"

namespace vorpix::pageserver {
namespace {

TEST(IpFilter, NormalizeIP) {
    EXPECT_EQ(normalizeIP("192.168.1.10"), "192168001010");
    EXPECT_EQ(normalizeIP("192.168.100.100"), "192168100100");
    EXPECT_EQ(normalizeIP(" 10. 0.0.7"), "010000000007");
    for (const char* bad : {"1.2.3", "1.2.3.4.5", "1.2.3.x", "1.2.3.1000", "", "1..2.3", "::1"})
        EXPECT_EQ(normalizeIP(bad), "") << bad;
}

TEST(IpFilter, WholeAddressesAndRanges) {
    struct Case {
        const char* filter;
        const char* address;
        bool filtered;
    } cases[] = {
        {"10.0.0.1-10.0.0.20", "10.0.0.7", true},
        {"10.0.0.1-10.0.0.20", "10.0.0.21", false},
        {"10.0.0.1-10.0.0.20", "10.0.0.1", true},
        {"10.0.0.12", "10.0.0.1", false},  // contained in an entry, not the entry
        {"10.0.0.12", "10.0.0.12", true},
        {"127.0.0.1, 10.0.0.12", "10.0.0.12", true},
        {"10.0.0.010", "10.0.0.10", true},   // the same address written with zeros
        {"intranet-host", "10.0.0.1", false},
        {"::1", "::1", true},
        {"", "10.0.0.1", false},
        {"10.0.0.1", "", false},
        {" 10.0.0.5 - 10.0.0.9 ", "10.0.0.9", true},
    };
    for (const auto& c : cases) EXPECT_EQ(ipFiltered(c.filter, c.address), c.filtered) << c.filter << " " << c.address;
}

TEST(NoCaseSearch, FindsTheFirstPlaceFromAnOffset) {
    constexpr auto npos = std::string::npos;
    struct Case {
        const char* text;
        const char* find;
        std::size_t from;
        std::size_t at;
    } cases[] = {
        {"<A HREF='x'>", "<a ", 0, 0},
        {"xx PAGE(2) page(3)", "page(", 0, 3},
        {"xx PAGE(2) page(3)", "page(", 4, 11},
        {"pPpage(", "page(", 0, 2},      // a candidate of each case that fails before the match
        {"Pagepage(", "PAGE(", 0, 4},
        {"page", "page(", 0, npos},      // the text ends inside the needle
        {"abc", "", 1, 1},
        {"abc", "", 4, npos},
        {"abc", "c", 3, npos},
        {"ab\xc3\xa9 page(", "page(", 0, 5},  // bytes outside ASCII pass as they are
        {"</A></a>", "</a>", 1, 4},
        // failing candidates of both cases in turn, and the capital found before a later small one
        {"PxpxPxpxPage", "page", 0, 8},
        {"pqpqpqpqpqpqpqpqPAGE", "page", 0, 16},
        {"page(0123456789page(", "page(", 1, 15},
    };
    for (const auto& c : cases) EXPECT_EQ(ifind(c.text, c.find, c.from), c.at) << c.text << " / " << c.find;
}

TEST(FeedQuery, EncodesNamesAndValuesWhole) {
    EXPECT_EQ(encodeFeedText("a b-c.d_e"), "a+b%2Dc%2Ed_e");
    EXPECT_EQ(encodeFeedText("x=1&y=2"), "x%3D1%26y%3D2");
    EXPECT_EQ(encodeFeedText("a#b\r\nc"), "a%23b%0D%0Ac");
    EXPECT_EQ(encodeFeedText("[\\^`]"), "%5B%5C%5E%60%5D");
    EXPECT_EQ(encodeFeedText("\xC3\xA9"), "%C3%A9");  // beyond ASCII: its UTF-8 bytes
    EXPECT_EQ(feedQueryString({{"q", "a b"}, {"", "dropped"}, {"n&x", "1"}}), "q=a+b&n%26x=1");
}

TEST(FeedQuery, AddressesTakeTheQuery) {
    EXPECT_EQ(withQuery("http://h/feed.asp", "a=1"), "http://h/feed.asp?a=1");
    EXPECT_EQ(withQuery("http://h/feed.asp?", "a=1"), "http://h/feed.asp?a=1");
    EXPECT_EQ(withQuery("http://h/feed.asp?x=2", "a=1"), "http://h/feed.asp?x=2&a=1");
    EXPECT_EQ(withQuery("http://h/feed.asp", ""), "http://h/feed.asp");
    EXPECT_EQ(feedAddress("  http:\\\\h\\a.xml "), "http://h/a.xml");
    auto stored = storedFeedParameters("a = 1, b=x=y ,noequals, =v");
    ASSERT_EQ(stored.size(), 3u);
    EXPECT_EQ(stored[0], (std::pair<std::string, std::string>{"a", "1"}));
    EXPECT_EQ(stored[1], (std::pair<std::string, std::string>{"b", "x=y"}));
    EXPECT_EQ(stored[2], (std::pair<std::string, std::string>{"", "v"}));
}

}  // namespace
}  // namespace vorpix::pageserver
