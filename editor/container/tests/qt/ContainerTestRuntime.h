// ContainerTestRuntime.h - the one Qt runtime of the container's window tests, offscreen, with
// Chromium's sandbox off for a test run as root.
#pragma once

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "platform/ui/qt/QtRuntime.h"

namespace scrivane::container::testing {

inline platform::ui::qt::QtRuntime& Runtime() {
    static int argc = 1;
    static char name[] = "editor_container_qt_test";
    static char* argv[] = {name, nullptr};
    static platform::ui::qt::QtRuntime* runtime = [] {
        ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
        ::setenv("QTWEBENGINE_DISABLE_SANDBOX", "1", 0);
        // The toolbar layouts the program keeps go to a folder of this run: none from an earlier
        // run comes back.
        static const std::string temp = [] {
            auto folder = std::filesystem::temp_directory_path() / ("scrivane-bars-" + std::to_string(::getpid()));
            std::filesystem::remove_all(folder);
            std::filesystem::create_directories(folder);
            return folder.string();
        }();
        ::setenv("TEMP", temp.c_str(), 1);
        return new platform::ui::qt::QtRuntime(argc, argv);
    }();
    return *runtime;
}

}  // namespace scrivane::container::testing
