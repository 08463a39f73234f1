// ContainerTestRuntime.h - the one Qt runtime of the container's window tests, offscreen, with
// Chromium's sandbox off for a test run as root.
#pragma once

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

#include "platform/ui/qt/QtRuntime.h"

namespace scrivane::container::testing {

inline platform::ui::qt::QtRuntime& Runtime() {
    static int argc = 1;
    static char name[] = "editor_container_qt_test";
    static char* argv[] = {name, nullptr};
    static platform::ui::qt::QtRuntime* runtime = [] {
        ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
        ::setenv("QTWEBENGINE_DISABLE_SANDBOX", "1", 0);
        // The toolbar layouts the program keeps go to a folder of this run, gone at its end: none
        // from an earlier run comes back.
        struct RunFolder {
            std::filesystem::path path =
                std::filesystem::temp_directory_path() / ("scrivane-bars-" + std::to_string(::getpid()));
            RunFolder() {
                std::filesystem::remove_all(path);
                std::filesystem::create_directories(path);
            }
            ~RunFolder() {
                std::error_code ignored;
                std::filesystem::remove_all(path, ignored);
            }
        };
        static const RunFolder folder;
        ::setenv("TEMP", folder.path.c_str(), 1);
        return new platform::ui::qt::QtRuntime(argc, argv);
    }();
    return *runtime;
}

}  // namespace scrivane::container::testing
