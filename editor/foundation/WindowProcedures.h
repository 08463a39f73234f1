// WindowProcedures.h - window handles and window procedures for the controls of platform/ui: what
// the window hook needs of the platform's windows.
//
// A control given a handle here gets a window procedure (the default one answers 0). Messages sent
// to the handle go to its current procedure; replacing the procedure answers the one it replaces,
// as a window's subclassing does. When the control's window goes (Control::OnDestroy), WM_DESTROY
// and then WM_NCDESTROY are sent to it, and the handle is retired.
#pragma once

#include <cstdint>
#include <functional>
#include <map>

namespace platform::ui {
class Control;
}

namespace scrivane {

using WindowHandle = std::int32_t;
inline constexpr std::uint32_t WM_DESTROY = 0x0002;
inline constexpr std::uint32_t WM_NCDESTROY = 0x0082;

using WindowProcedure = std::function<std::int32_t(WindowHandle, std::uint32_t, std::int32_t, std::int32_t)>;

class IWindowProcedures {
public:
    virtual ~IWindowProcedures() = default;
    // Installs the procedure and answers the one it replaces (empty for an unknown window).
    virtual WindowProcedure SetWindowProcedure(WindowHandle window, WindowProcedure procedure) = 0;
};

class CControlWindows : public IWindowProcedures {
public:
    CControlWindows() = default;
    CControlWindows(const CControlWindows&) = delete;
    CControlWindows& operator=(const CControlWindows&) = delete;
    ~CControlWindows() override;

    // A new handle for the control's window, with the default procedure.
    WindowHandle Attach(platform::ui::Control& control);
    WindowProcedure SetWindowProcedure(WindowHandle window, WindowProcedure procedure) override;
    // Hands the message to the window's procedure; 0 for a window that is not there.
    std::int32_t SendMessage(WindowHandle window, std::uint32_t message, std::int32_t wParam = 0,
                             std::int32_t lParam = 0);
    bool IsWindow(WindowHandle window) const { return windows_.count(window) != 0; }

private:
    struct Window {
        platform::ui::Control* control = nullptr;
        std::size_t destroyToken = 0;
        WindowProcedure procedure;
    };
    void destroyed(WindowHandle window);

    std::map<WindowHandle, Window> windows_;
    WindowHandle next_ = 0x10000;
};

// The control windows of this thread, as the window hook's table is kept per thread.
CControlWindows& ThreadControlWindows();

}  // namespace scrivane
