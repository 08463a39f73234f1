// UrlPath_test.cpp - the one test of an address lying below a folder, over every spelling.
#include <gtest/gtest.h>

#include "platform/net/Url.h"
#include "platform/net/UrlPath.h"
#include "platform/net/tests/PathSpellings.h"

namespace {

using platform::net::Url;

TEST(UrlPath, EverySpellingIsJudgedAsTheServerReadsIt) {
    const auto root = Url::parse("http://feeds.example.org/feeds/");
    ASSERT_TRUE(root);
    for (const auto& s : platform::net::testing::kPathSpellings) {
        EXPECT_EQ(platform::net::pathIsBelow(s.path, "/feeds/"), s.below) << s.path;
        // The same spelling reached as an address of its own and as a reference from the folder
        // (a redirect's Location), as the feed reader meets it.
        if (auto address = Url::parse(std::string("http://feeds.example.org") + s.path)) {
            EXPECT_EQ(platform::net::isBelow(*address, *root), s.below) << s.path;
        }
        if (auto hop = Url::resolve(*root, s.path)) {
            EXPECT_FALSE(!s.below && platform::net::isBelow(*hop, *root)) << s.path;
        }
    }
}

TEST(UrlPath, SegmentsAreDecodedOnceAndFolded) {
    struct Case {
        const char* path;
        const char* folded;  // segments joined by "|", or "(none)" when refused
    } cases[] = {
        {"/a/b/", "a|b"},
        {"//a\\b//c", "a|b|c"},
        {"/a/%2e/b", "a|b"},
        {"/a/%252e%252e/b", "a|%2e%2e|b"},
        {"/a/../../b", "(none)"},
        {"/a/%2", "(none)"},
        {"/a/%ff", "(none)"},
    };
    for (const auto& c : cases) {
        std::string got = "(none)";
        if (auto segments = platform::net::servedSegments(c.path))
            if (auto folded = platform::net::foldedSegments(*segments, false)) {
                got.clear();
                for (const auto& s : *folded) got += (got.empty() ? "" : "|") + s;
            }
        EXPECT_EQ(got, c.folded) << c.path;
    }
}

TEST(UrlPath, ARootThatIsNoFolderHoldsItsOneResource) {
    EXPECT_TRUE(platform::net::pathIsBelow("/f/a.xml", "/f/a.xml"));
    EXPECT_FALSE(platform::net::pathIsBelow("/f/a.xml.bak", "/f/a.xml"));
    EXPECT_FALSE(platform::net::pathIsBelow("/f/a.xml/x", "/f/a.xml"));
    EXPECT_TRUE(platform::net::pathIsBelow("/f/", "/f/"));
    EXPECT_TRUE(platform::net::pathIsBelow("/f", "/f/"));  // the folder itself
    EXPECT_FALSE(platform::net::pathIsBelow("/", "/f/"));
}

}  // namespace
