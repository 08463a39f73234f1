// TrapMsg_test.cpp - the window hook: a destroyed control window ends its control once and still
// reaches its own procedure; the table's 17 slots; unhooking and messages of unknown windows.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "editor/foundation/TrapMsg.h"
#include "editor/foundation/tests/RecordedLog.h"
#include "platform/ui/Label.h"

using namespace scrivane;

namespace {

using scrivane::testing::Log;

struct RecordingControl : IHookedControl {
    Log commands;
    void ExecCommand(const std::string& c, const std::string& t, std::int32_t n) override {
        commands.push_back(c + "|" + t + "|" + std::to_string(n));
    }
};

// The window's own procedure: it logs what reaches it and answers 7.
WindowProcedure recorder(Log& log) {
    return [&log](WindowHandle, std::uint32_t msg, std::int32_t, std::int32_t) {
        log.push_back(std::to_string(msg));
        return 7;
    };
}

// Windows whose handles a test chooses, so one handle can be given to a second window.
struct FakeWindows : IWindowProcedures {
    std::map<WindowHandle, WindowProcedure> procedures;
    WindowProcedure SetWindowProcedure(WindowHandle w, WindowProcedure p) override {
        std::swap(procedures[w], p);
        return p;
    }
    std::int32_t send(WindowHandle w, std::uint32_t msg) { return procedures[w](w, msg, 0, 0); }
};

}  // namespace

TEST(TrapMsg, DestroyingAHookedWindowEndsItsControlOnceAndTheWindowStillHearsBothMessages) {
    CControlWindows windows;
    auto window = std::make_unique<platform::ui::Label>("ctl");
    WindowHandle h = windows.Attach(*window);
    Log own;
    windows.SetWindowProcedure(h, recorder(own));
    auto control = std::make_shared<RecordingControl>();
    modTrapMsg::HookWindow(windows, h, control);
    // Any other message passes through with the window's own answer.
    EXPECT_EQ(windows.SendMessage(h, 0x000F), 7);
    EXPECT_EQ(windows.SendMessage(h, 0x000F), 7);  // from the cache
    window.reset();
    EXPECT_EQ(control->commands, (Log{"terminate||2"}));
    EXPECT_EQ(own, (Log{"15", "15", "2", "130"}));
    EXPECT_EQ(modTrapMsg::HookedCount(), 0);
}

TEST(TrapMsg, AWindowWhoseControlIsGoneIsUnhookedWithoutACommand) {
    CControlWindows windows;
    auto window = std::make_unique<platform::ui::Label>("ctl");
    WindowHandle h = windows.Attach(*window);
    Log own;
    windows.SetWindowProcedure(h, recorder(own));
    auto control = std::make_shared<RecordingControl>();
    modTrapMsg::HookWindow(windows, h, control);
    control.reset();
    window.reset();
    EXPECT_EQ(own, (Log{"2", "130"}));
    EXPECT_EQ(modTrapMsg::HookedCount(), 0);
}

TEST(TrapMsg, SeventeenWindowsCanBeHookedAndAnEighteenthIsNot) {
    FakeWindows windows;
    auto control = std::make_shared<RecordingControl>();
    Log own;
    for (WindowHandle h = 1; h <= 18; ++h) {
        windows.SetWindowProcedure(h, recorder(own));
        modTrapMsg::HookWindow(windows, h, control);
    }
    EXPECT_EQ(modTrapMsg::HookedCount(), 17);
    // The eighteenth keeps its own procedure: its destruction tells nobody.
    windows.send(18, WM_DESTROY);
    EXPECT_TRUE(control->commands.empty());
    windows.send(17, WM_DESTROY);
    EXPECT_EQ(control->commands, (Log{"terminate||2"}));
    for (WindowHandle h = 1; h <= 18; ++h) modTrapMsg::UnhookWindow(h);
    EXPECT_EQ(modTrapMsg::HookedCount(), 0);
}

TEST(TrapMsg, UnhookingAndUnknownWindows) {
    FakeWindows windows;
    Log own;
    windows.SetWindowProcedure(5, recorder(own));
    modTrapMsg::UnhookWindow(5);  // never hooked
    modTrapMsg::UnhookWindow(0);
    EXPECT_EQ(windows.send(5, 1), 7);
    // Nothing hooked, nothing passed on.
    EXPECT_EQ(modTrapMsg::WindowProc(99, 1, 0, 0), 0);
    modTrapMsg::HookWindow(windows, 0, std::make_shared<RecordingControl>());
    modTrapMsg::HookWindow(windows, 5, nullptr);
    EXPECT_EQ(modTrapMsg::HookedCount(), 0);
}

TEST(TrapMsg, AHandleGivenToAnotherWindowReachesThatWindowsProcedure) {
    FakeWindows windows;
    auto control = std::make_shared<RecordingControl>();
    Log first, second;
    windows.SetWindowProcedure(3, recorder(first));
    modTrapMsg::HookWindow(windows, 3, control);
    windows.send(3, 1);  // now the cached window
    modTrapMsg::UnhookWindow(3);
    windows.SetWindowProcedure(3, recorder(second));
    modTrapMsg::HookWindow(windows, 3, control);
    windows.send(3, 1);
    EXPECT_EQ(first, (Log{"1"}));
    EXPECT_EQ(second, (Log{"1"}));
    modTrapMsg::UnhookWindow(3);
}
