// DesktopFocus.cpp - the display's focus handed between the program's own windows.
#include "platform/ui/qt/DesktopFocus.h"

#ifdef VORPIX_XCB
#include <xcb/xcb.h>
#endif

#include <QGuiApplication>
#include <QWidget>
#include <QWindow>

namespace platform::ui::qt {

bool HasDesktopFocus(const QWidget& w) {
    const QWindow* window = w.windowHandle();
    return window && QGuiApplication::focusWindow() == window;
}

#ifdef VORPIX_XCB

bool HandDesktopFocus(const QWidget& from, QWidget& to) {
    // (The display refuses the focus to a window it does not show: one minimized, say.)
    if (!HasDesktopFocus(from) || !to.isVisible() || !to.windowHandle() || !to.windowHandle()->isExposed()) return false;
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    xcb_connection_t* connection = x11 ? x11->connection() : nullptr;
    if (!connection) return false;
    xcb_set_input_focus(connection, XCB_INPUT_FOCUS_PARENT, static_cast<xcb_window_t>(to.winId()), XCB_CURRENT_TIME);
    xcb_flush(connection);
    return true;
}

#else

bool HandDesktopFocus(const QWidget&, QWidget&) { return false; }

#endif

}  // namespace platform::ui::qt
