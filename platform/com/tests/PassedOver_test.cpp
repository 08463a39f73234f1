// PassedOver_test.cpp - a failure passed over is told in one line with its reason; the end of a
// response is never passed over.
#include "platform/com/PassedOver.h"

#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>

#include "platform/com/ComError.h"

using namespace platform::com;

// Throws inside a try block and calls passOver from the catch-all handler, then checks either the
// line written to stderr or that the exception travels on. passOver is given only the reason, so
// it must be called while the exception is still being handled.
TEST(PassedOver, TellsWhatWasCaughtAndWhyTheWorkGoesOnInOneLine) {
    struct Case {
        std::function<void()> fail;
        const char* told;
    } cases[] = {
        {[] { throw ComError(53, "File not found"); }, "passed over: the list is shown without it: error 53: File not found\n"},
        {[] { throw std::runtime_error("two\nlines"); }, "passed over: the list is shown without it: two\\x0alines\n"},
        {[] { throw 7; }, "passed over: the list is shown without it: an exception of unknown type\n"},
    };
    for (const auto& c : cases) {
        testing::internal::CaptureStderr();
        try {
            c.fail();
        } catch (...) {
            // The line break in "two\nlines" has to come out as the four characters \x0a, which
            // keeps the report on one line.
            passOver("the list is shown without it");
        }
        EXPECT_EQ(testing::internal::GetCapturedStderr(), c.told);
    }
}

TEST(PassedOver, TheEndOfAResponseIsThrownOn) {
    bool ended = false;
    try {
        try {
            throw ResponseEnd{};
        } catch (...) {
            // Must leave by throwing, so that the outer handler sets the flag.
            passOver("never");
        }
    } catch (const ResponseEnd&) {
        ended = true;
    }
    EXPECT_TRUE(ended);
}
