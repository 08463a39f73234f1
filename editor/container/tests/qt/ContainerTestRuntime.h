// ContainerTestRuntime.h - the one Qt runtime of the container's window tests, offscreen, with
// Chromium's sandbox off for a test run as root.
#pragma once

#include <cstdlib>

#include "platform/ui/qt/QtRuntime.h"

namespace scrivane::container::testing {

inline platform::ui::qt::QtRuntime& Runtime() {
    static int argc = 1;
    static char name[] = "editor_container_qt_test";
    static char* argv[] = {name, nullptr};
    static platform::ui::qt::QtRuntime* runtime = [] {
        ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
        ::setenv("QTWEBENGINE_DISABLE_SANDBOX", "1", 0);
        return new platform::ui::qt::QtRuntime(argc, argv);
    }();
    return *runtime;
}

}  // namespace scrivane::container::testing
