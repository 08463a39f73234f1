// ContainerTestRuntime.h - the one Qt runtime of the container's window tests, offscreen, with
// Chromium's sandbox off for a test run as root.
#pragma once

#include <unistd.h>

#include <QApplication>

#include <cstdlib>
#include <functional>
#include <memory>
#include <filesystem>
#include <string>
#include <system_error>

#include "editor/container/frmScrivane.h"
#include "editor/container/qt/ScrivaneWindow.h"
#include "platform/ui/qt/QtRuntime.h"
#include "platform/ui/qt/testing/AfterTheTests.h"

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
        auto* rt = new platform::ui::qt::QtRuntime(argc, argv);
        platform::ui::qt::testing::deleteAfterTheTests(rt);
        return rt;
    }();
    return *runtime;
}

// Opens the form and shows it; true once the control is ready and its views are in the window.
inline bool OpenAndShow(platform::ui::qt::QtMessageLoop& loop, frmScrivane& form, ScrivaneWindow& window) {
    if (!form.Open()) return false;
    form.Show();
    return loop.RunUntil([&] { return form.Editor().ReadySignalled() && window.ViewsAttached(); },
                         loop.Now() + platform::ui::Millis(20000));
}

// Runs `act` with the form `shown` answers once it is visible and modal in front, at a later turn
// of the loop: what a user does in a dialog that the click about to be made opens.
template <typename FormType>
void WhenShown(platform::ui::qt::QtMessageLoop& loop, std::function<FormType*()> shown, std::function<void(FormType&)> act) {
    auto step = std::make_shared<std::function<void()>>();
    *step = [&loop, shown, act, step] {
        FormType* form = shown();
        if (!form || !form->Visible() || !QApplication::activeModalWidget()) {
            loop.Post(*step);
            return;
        }
        act(*form);
        *step = nullptr;  // the step no longer holds itself
    };
    loop.Post(*step);
}

}  // namespace scrivane::container::testing
