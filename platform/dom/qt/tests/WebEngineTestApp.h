// WebEngineTestApp.h - the one Qt application of a test program that shows WebEngine views
// offscreen.
#pragma once

#include <QApplication>
#include <unistd.h>

namespace platform::dom::testing {

// Made on first use with the program's name; the same application for every later call.
inline QApplication& webEngineTestApp(const char* programName) {
    static int argc = 1;
    static char* argv[] = {const_cast<char*>(programName), nullptr};
    static QApplication* instance = [] {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        qputenv("QT_LOGGING_RULES", "qt.webenginecontext.info=false");
        // Chromium's sandbox refuses to start as root; tests alone switch it off there.
        if (geteuid() == 0) qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
        return new QApplication(argc, argv);
    }();
    return *instance;
}

}  // namespace platform::dom::testing
