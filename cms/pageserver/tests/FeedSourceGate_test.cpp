// FeedSourceGate_test.cpp - the views one feed source may hold at once, and their release.
#include "cms/pageserver/FeedSourceGate.h"

#include <gtest/gtest.h>

#include <vector>

using vorpix::pageserver::FeedSourceGate;

TEST(FeedSourceGate, AServerServesSoManyViewsAtOnceAndTheNextIsToldAtOnce) {
    const int most = FeedSourceGate::kViewsPerSource;
    std::string busy;
    std::vector<FeedSourceGate::Pass> held;
    // Addresses of one server in every spelling its views may use count as one source.
    const char* spellings[] = {"http://feeds.example:8080/a.xml", "http://FEEDS.example:8080/b.xsl?x=1",
                               "http://feeds.example:8080/c"};
    for (int i = 0; i < most; ++i) {
        auto pass = FeedSourceGate::enter({spellings[i % 3]}, busy);
        ASSERT_TRUE(pass) << i;
        held.push_back(std::move(*pass));
    }
    EXPECT_FALSE(FeedSourceGate::enter({"http://feeds.example:8080/d"}, busy));
    EXPECT_EQ(busy, "feeds.example:8080");
    EXPECT_EQ(FeedSourceGate::busyText(busy), "feeds.example:8080 is already answering " + std::to_string(most) +
                                                  " views of this feed's pages; this view did not wait for it.");
    // Another port, another scheme, another host: other sources. A view whose second source is
    // the full one takes neither.
    for (const char* other : {"http://feeds.example:8081/a", "https://feeds.example:8080/a", "http://other.example:8080/a"})
        EXPECT_TRUE(FeedSourceGate::enter({other}, busy)) << other;
    EXPECT_FALSE(FeedSourceGate::enter({"http://other.example/a.xml", "http://feeds.example:8080/a.xsl"}, busy));
    // Texts that are no address (a file, nothing) need no pass.
    EXPECT_TRUE(FeedSourceGate::enter({"", "/srv/docs/01/items.xml"}, busy));

    // A view that goes gives its place to the next; one view's two addresses of one server count once.
    held.pop_back();
    auto next = FeedSourceGate::enter({"http://feeds.example:8080/a.xml", "http://feeds.example:8080/a.xsl"}, busy);
    EXPECT_TRUE(next);
    EXPECT_FALSE(FeedSourceGate::enter({"http://feeds.example:8080/a.xml"}, busy));
    next.reset();
    held.clear();
    for (int i = 0; i < most; ++i) {
        auto pass = FeedSourceGate::enter({spellings[0]}, busy);
        ASSERT_TRUE(pass) << "every place came back: " << i;
        held.push_back(std::move(*pass));
    }
    EXPECT_FALSE(FeedSourceGate::enter({spellings[0]}, busy));
}
