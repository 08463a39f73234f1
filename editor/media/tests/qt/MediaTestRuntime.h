// MediaTestRuntime.h - the one Qt runtime of the media dialogs' window tests (one application
// object per process), offscreen, with Chromium's sandbox off for a test run as root and web
// views for the dialogs' web browser controls; and where the tests leave their pictures.
#pragma once

#include <cstdlib>
#include <string>

#include "platform/dom/qt/BrowserView.h"
#include "platform/ui/qt/QtRuntime.h"
#include "platform/ui/qt/testing/AfterTheTests.h"

namespace scrivane::testing {

inline platform::ui::qt::QtRuntime& MediaRuntime() {
    static int argc = 1;
    static char name[] = "scrivane_media_qt_test";
    static char* argv[] = {name, nullptr};
    static platform::ui::qt::QtRuntime* runtime = [] {
        ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
        ::setenv("QTWEBENGINE_DISABLE_SANDBOX", "1", 0);
        auto* rt = new platform::ui::qt::QtRuntime(argc, argv);
        platform::dom::qt::RegisterBrowserViews();
        platform::ui::qt::testing::deleteAfterTheTests(rt);
        return rt;
    }();
    return *runtime;
}

// Where a window test leaves its picture for reviewers.
inline std::string SnapshotFile(const std::string& name) {
    return std::string(VORPIX_BINARY_DIR) + "/snapshots/editor/" + name + ".png";
}

}  // namespace scrivane::testing
