// TrapMsg.cpp - the hook table of the thread, the installed procedure and the shut-down.
#include "editor/foundation/TrapMsg.h"

#include <array>
#include <exception>

#include "platform/com/PassedOver.h"

namespace scrivane::modTrapMsg {

namespace {

// Keeps, for each thread, which windows are hooked and which procedure each had before, and routes
// their messages. A message enters at WindowProc, which serves the last window from the cache and
// leaves others to DispatchHooked, which scans the slots and refills the cache. On a destroy
// message both run ShutDownWindow first, then call the previous procedure from a copy taken
// beforehand.
struct Slot {
    WindowHandle window = 0;
    WindowProcedure previous;
    IWindowProcedures* windows = nullptr;
    std::weak_ptr<IHookedControl> control;
};

struct Table {
    std::array<Slot, kSlots> slots;
    // The last window found, so its messages are passed on without a scan; cleared when that
    // window is unhooked, so a handle given later to another window never meets a stale entry.
    WindowHandle cachedWindow = 0;
    WindowProcedure cachedPrevious;
};

// One table per thread needs no lock, but a window must be unhooked on the thread that hooked it,
// as another thread's table has no slot for it.
Table& table() {
    thread_local Table t;
    return t;
}

Slot* findSlot(WindowHandle window) {
    // Window 0 marks a free slot, so a search for it would otherwise match the first free one.
    if (window == 0) return nullptr;
    for (auto& slot : table().slots)
        if (slot.window == window) return &slot;
    return nullptr;
}

bool isDestroy(std::uint32_t message) { return message == WM_DESTROY || message == WM_NCDESTROY; }

}  // namespace

void HookWindow(IWindowProcedures& windows, WindowHandle window, const std::shared_ptr<IHookedControl>& control) {
    if (!control || window == 0) return;
    for (auto& slot : table().slots) {
        if (slot.window != 0) continue;
        slot.window = window;
        slot.windows = &windows;
        // The call installs WindowProc and returns the procedure it replaces, which later messages
        // are passed on to.
        slot.previous = windows.SetWindowProcedure(window, &WindowProc);
        slot.control = control;
        return;
    }
}

void UnhookWindow(WindowHandle window) {
    Slot* slot = findSlot(window);
    if (!slot) return;
    // Taken out before the slot is reset, which would otherwise lose them.
    WindowProcedure previous = std::move(slot->previous);
    IWindowProcedures* windows = slot->windows;
    *slot = Slot{};
    Table& t = table();
    if (t.cachedWindow == window) {
        t.cachedWindow = 0;
        t.cachedPrevious = nullptr;
    }
    if (windows) windows->SetWindowProcedure(window, std::move(previous));
}

void ShutDownWindow(WindowHandle window) {
    std::shared_ptr<IHookedControl> control;
    try {
        Slot* slot = findSlot(window);
        if (!slot) return;
        control = slot->control.lock();
        // Unhooking comes after the lock, since it clears the slot's weak reference, and before
        // the command, so a destroy message arriving while the control ends finds no slot and
        // cannot send "terminate" twice.
        UnhookWindow(window);
        if (control) control->ExecCommand("terminate", "", 2);
    } catch (const std::exception&) {
        platform::com::passOver("the window's control is not told to end");
    }
}

std::int32_t DispatchHooked(WindowHandle window, std::uint32_t message, std::int32_t wParam, std::int32_t lParam) {
    Slot* slot = findSlot(window);
    if (!slot) return 0;
    Table& t = table();
    // The cache is filled before the shut-down so that unhooking clears it again; filled
    // afterwards, it would keep an entry for a dead window.
    t.cachedWindow = window;
    t.cachedPrevious = slot->previous;
    WindowProcedure previous = slot->previous;
    if (isDestroy(message)) ShutDownWindow(window);
    return previous ? previous(window, message, wParam, lParam) : 0;
}

std::int32_t WindowProc(WindowHandle window, std::uint32_t message, std::int32_t wParam, std::int32_t lParam) {
    Table& t = table();
    if (window != 0 && window == t.cachedWindow) {
        // A copy, because the shut-down empties cachedPrevious and the message must still be
        // passed on.
        WindowProcedure previous = t.cachedPrevious;
        if (isDestroy(message)) ShutDownWindow(window);
        return previous ? previous(window, message, wParam, lParam) : 0;
    }
    return DispatchHooked(window, message, wParam, lParam);
}

int HookedCount() {
    int count = 0;
    for (auto& slot : table().slots)
        if (slot.window != 0) ++count;
    return count;
}

}  // namespace scrivane::modTrapMsg
