// WebEngineTestApp.h - the one Qt application of a test program that shows WebEngine views
// offscreen.
#pragma once

#include <QApplication>
#include <unistd.h>

#include "platform/ui/qt/testing/AfterTheTests.h"

namespace platform::dom::testing {

// A new application that shows WebEngine views offscreen, quietly, as a test or a benchmark runs
// them; `argc` and `argv` must outlive it.
inline QApplication* newWebEngineApp(int& argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv("QT_LOGGING_RULES", "qt.webenginecontext.info=false");
    // Chromium's sandbox refuses to start as root; tests alone switch it off there.
    if (geteuid() == 0) qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    return new QApplication(argc, argv);
}

// Made on first use with the program's name; the same application for every later call, until
// the program's tests have run.
inline QApplication& webEngineTestApp(const char* programName) {
    static int argc = 1;
    static char* argv[] = {const_cast<char*>(programName), nullptr};
    static QApplication* instance = [] {
        QApplication* app = newWebEngineApp(argc, argv);
        platform::ui::qt::testing::deleteAfterTheTests(app);
        return app;
    }();
    return *instance;
}

}  // namespace platform::dom::testing
