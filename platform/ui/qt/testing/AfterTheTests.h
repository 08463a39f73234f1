// AfterTheTests.h - a window test program's one Qt application goes once its tests have run,
// while the program is still whole.
//
// A test program makes its application on first use and keeps it for all its cases. Left to the
// program's end, it would outlive main: the web engine's threads would still run while the
// program's static objects are destroyed under them, which now and then corrupted the heap after
// every case had passed. Destroying the application when the tests end shuts the engine down
// first, as a program's own main does. The results are written by then.
#pragma once

#include <gtest/gtest.h>

namespace platform::ui::qt::testing {

// Deletes `app` (a QApplication, or what owns one) when the test program's run ends.
template <typename App>
void deleteAfterTheTests(App* app) {
    struct Listener : ::testing::EmptyTestEventListener {
        explicit Listener(App* a) : app(a) {}
        void OnTestProgramEnd(const ::testing::UnitTest&) override {
            delete app;
            app = nullptr;
        }
        App* app;
    };
    ::testing::UnitTest::GetInstance()->listeners().Append(new Listener(app));
}

}  // namespace platform::ui::qt::testing
