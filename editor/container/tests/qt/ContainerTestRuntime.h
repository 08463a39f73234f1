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
// A window starts a process for its page: on a busy machine that takes far longer than the
// moment it takes otherwise.
inline bool OpenAndShow(platform::ui::qt::QtMessageLoop& loop, frmScrivane& form, ScrivaneWindow& window) {
    if (!form.Open()) return false;
    form.Show();
    return loop.RunUntil([&] { return form.Editor().ReadySignalled() && window.ViewsAttached(); },
                         loop.Now() + platform::ui::Millis(90000));
}

// A wait for a form: every few milliseconds `ready` is asked, and once it answers true the
// looking stops and `act` runs. The looking also stops when the wait goes, so a test that gave up
// before its dialog came leaves nothing behind that would reach into its gone frame later (in the
// next test, as a crash). Keep it for as long as the dialog may come.
class [[nodiscard]] FormWait {
public:
    FormWait(platform::ui::MessageLoop& loop, std::function<bool()> ready, std::function<void()> act)
        : state_(std::make_unique<State>(State{loop, std::move(ready), std::move(act)})) {
        State* s = state_.get();
        s->timer = loop.StartTimer(platform::ui::Millis(10), [s] {
            if (!s->looking || !s->ready()) return;
            s->stop();  // before acting: the act may turn the loop, and this timer with it
            s->act();
        });
    }
    FormWait(FormWait&&) = default;
    FormWait& operator=(FormWait&&) = delete;
    ~FormWait() {
        if (state_) state_->stop();
    }

private:
    struct State {
        platform::ui::MessageLoop& loop;
        std::function<bool()> ready;
        std::function<void()> act;
        platform::ui::MessageLoop::TimerId timer = 0;
        bool looking = true;
        void stop() {
            if (!looking) return;
            looking = false;
            loop.StopTimer(timer);
        }
    };
    std::unique_ptr<State> state_;
};

// Runs `act` with the form `shown` answers once it is visible and modal in front, at a later turn
// of the loop: what a user does in a dialog that the click about to be made opens.
template <typename FormType>
FormWait WhenShown(platform::ui::qt::QtMessageLoop& loop, std::function<FormType*()> shown, std::function<void(FormType&)> act) {
    auto form = std::make_shared<FormType*>(nullptr);
    return FormWait(
        loop,
        [form, shown] {
            *form = shown();
            return *form && (*form)->Visible() && QApplication::activeModalWidget();
        },
        [form, act] { act(**form); });
}

}  // namespace scrivane::container::testing
