// WaitUntil.h - a window test's wait for what the page and the model do, with the event loop
// running: it ends as soon as the condition holds, and allows what a loaded machine running many
// window tests at once may need.
#pragma once

#include <QTest>

namespace platform::dom::testing {

constexpr int kPatienceMs = 30000;

// True once done() holds; false if it still does not after ms.
template <typename Done>
bool waitUntil(Done&& done, int ms = kPatienceMs) {
    return QTest::qWaitFor([&] { return static_cast<bool>(done()); }, ms);
}

}  // namespace platform::dom::testing
