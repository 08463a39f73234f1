// ByteRange_test.cpp - what a Range header asks of a file.
#include <gtest/gtest.h>

#include "webhost/ByteRange.h"

using namespace webhost;

TEST(ByteRange, OneRangeIsServedAndEverythingElseIsAnsweredWhole) {
    using Kind = ByteRange::Kind;
    // Expected results for a file of 1000 bytes, whose last byte is 999. "bytes=-10" counts from
    // the end, so it starts at 1000 - 10 = 990; "bytes=990-5000" is cut at the end and leaves 1000
    // - 990 = 10 bytes. A start at 1000 or beyond is unsatisfiable, while a reversed, malformed or
    // multiple range falls back to the whole file.
    struct Case {
        const char* header;
        Kind kind;
        std::uint64_t first, length;
    } cases[] = {
        {"bytes=0-99", Kind::Part, 0, 100},
        {"bytes=100-", Kind::Part, 100, 900},
        {"bytes=990-5000", Kind::Part, 990, 10},  // past the end: up to it
        {"bytes=-10", Kind::Part, 990, 10},
        {"bytes=-5000", Kind::Part, 0, 1000},
        {"Bytes = 5-5 ", Kind::Part, 5, 1},
        {"bytes=, 7-8,", Kind::Part, 7, 2},  // empty elements of the list
        {"bytes=999-99999999999999999999999", Kind::Part, 999, 1},
        {"bytes=1000-", Kind::Unsatisfiable, 0, 0},
        {"bytes=99999999999999999999999-", Kind::Unsatisfiable, 0, 0},
        {"bytes=-0", Kind::Unsatisfiable, 0, 0},
        {"bytes=0-1,5-6", Kind::Whole, 0, 0},  // several: the whole file, never more than it
        {"bytes=0-,0-,0-", Kind::Whole, 0, 0},
        {"bytes=9-3", Kind::Whole, 0, 0},
        {"bytes=a-3", Kind::Whole, 0, 0},
        {"bytes=3", Kind::Whole, 0, 0},
        {"bytes=-", Kind::Whole, 0, 0},
        {"bytes=+1-2", Kind::Whole, 0, 0},
        {"items=0-1", Kind::Whole, 0, 0},
        {"0-1", Kind::Whole, 0, 0},
        {"", Kind::Whole, 0, 0},
    };
    for (const auto& c : cases) {
        ByteRange r = byteRangeOf(c.header, 1000);
        EXPECT_EQ(r.kind, c.kind) << c.header;
        // The zeros in the other rows are only fillers, so first and length are compared for a
        // part alone.
        if (c.kind == Kind::Part) {
            EXPECT_EQ(r.first, c.first) << c.header;
            EXPECT_EQ(r.length, c.length) << c.header;
        }
    }
    // An empty file has no byte to give, so even "bytes=-1" and "bytes=0-", which would yield a
    // part of any longer file, are unsatisfiable.
    EXPECT_EQ(byteRangeOf("bytes=-1", 0).kind, Kind::Unsatisfiable);
    EXPECT_EQ(byteRangeOf("bytes=0-", 0).kind, Kind::Unsatisfiable);
}
