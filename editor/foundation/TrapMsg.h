// TrapMsg.h - modTrapMsg: the window hook through which the editor control ends itself when its
// window is destroyed without the control being ended first (a page closed or replaced).
//
// The hook puts its own window procedure in front of the control window's procedure. On
// WM_DESTROY or WM_NCDESTROY it first unhooks the window and tells the control to run its command
// "terminate" (text "", number 2); every message, those included, then goes on to the procedure
// the window had before. Each thread has its own table of 17 slots; a window beyond that stays
// unhooked. The table holds the control weakly: a control that is gone gets no command.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "editor/foundation/WindowProcedures.h"

namespace scrivane {

// The control the hook tells to end.
class IHookedControl {
public:
    virtual ~IHookedControl() = default;
    virtual void ExecCommand(const std::string& cmdName, const std::string& text, std::int32_t number) = 0;
};

namespace modTrapMsg {

inline constexpr int kSlots = 17;

// Nothing for window 0 or no control, or when every slot of this thread is taken.
void HookWindow(IWindowProcedures& windows, WindowHandle window, const std::shared_ptr<IHookedControl>& control);
// Gives the window its previous procedure back and frees its slot; a window never hooked changes
// nothing.
void UnhookWindow(WindowHandle window);
// The procedure installed on hooked windows; 0 for a window in no slot.
std::int32_t WindowProc(WindowHandle window, std::uint32_t message, std::int32_t wParam, std::int32_t lParam);
std::int32_t DispatchHooked(WindowHandle window, std::uint32_t message, std::int32_t wParam, std::int32_t lParam);
void ShutDownWindow(WindowHandle window);
// The windows hooked on this thread.
int HookedCount();

}  // namespace modTrapMsg

}  // namespace scrivane
