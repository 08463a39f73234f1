// WindowProcedures.cpp - handles, procedures and the destruction messages of control windows.
#include "editor/foundation/WindowProcedures.h"

#include "platform/ui/Control.h"

namespace scrivane {

// Keeps a table from window handle to control and current procedure, and routes messages through
// it. Attach adds an entry and hooks the control's OnDestroy; that signal leads to destroyed,
// which sends the last two messages through SendMessage. The destructor disconnects the hooks
// still in the table, because their callbacks capture this object.
CControlWindows::~CControlWindows() {
    for (auto& [handle, window] : windows_)
        if (window.control) window.control->OnDestroy.disconnect(window.destroyToken);
}

WindowHandle CControlWindows::Attach(platform::ui::Control& control) {
    WindowHandle handle = next_++;
    Window window;
    window.control = &control;
    window.procedure = [](WindowHandle, std::uint32_t, std::int32_t, std::int32_t) { return 0; };
    window.destroyToken = control.OnDestroy.connect([this, handle] { destroyed(handle); });
    windows_.emplace(handle, std::move(window));
    return handle;
}

WindowProcedure CControlWindows::SetWindowProcedure(WindowHandle window, WindowProcedure procedure) {
    auto it = windows_.find(window);
    if (it == windows_.end()) return {};
    // After the swap the parameter holds the former procedure, which a subclassing caller can keep
    // and forward to.
    std::swap(it->second.procedure, procedure);
    return procedure;
}

std::int32_t CControlWindows::SendMessage(WindowHandle window, std::uint32_t message, std::int32_t wParam,
                                          std::int32_t lParam) {
    auto it = windows_.find(window);
    if (it == windows_.end() || !it->second.procedure) return 0;
    // A copy: the procedure may replace itself while it runs.
    WindowProcedure procedure = it->second.procedure;
    return procedure(window, message, wParam, lParam);
}

void CControlWindows::destroyed(WindowHandle window) {
    // The entry has to outlast both messages, since SendMessage looks the handle up and would
    // answer 0 once it is erased.
    SendMessage(window, WM_DESTROY);
    SendMessage(window, WM_NCDESTROY);
    windows_.erase(window);
}

CControlWindows& ThreadControlWindows() {
    thread_local CControlWindows windows;
    return windows;
}

}  // namespace scrivane
