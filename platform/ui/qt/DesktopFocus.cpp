// DesktopFocus.cpp - the display's focus handed between the program's own windows.
#include "platform/ui/qt/DesktopFocus.h"

#ifdef VORPIX_XCB
#include <xcb/xcb.h>

#include <cstdlib>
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

namespace {

xcb_connection_t* displayConnection() {
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    return x11 ? x11->connection() : nullptr;
}

}  // namespace

bool DesktopHasWindowManager() {
    xcb_connection_t* connection = displayConnection();
    if (!connection) return true;
    // The manager names its own window on the root window, as the desktop's conventions ask.
    const char name[] = "_NET_SUPPORTING_WM_CHECK";
    xcb_intern_atom_reply_t* atom =
        xcb_intern_atom_reply(connection, xcb_intern_atom(connection, 1, sizeof name - 1, name), nullptr);
    if (!atom) return true;
    const xcb_atom_t check = atom->atom;
    std::free(atom);
    if (check == XCB_ATOM_NONE) return false;
    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(connection)).data;
    if (!screen) return true;
    xcb_get_property_reply_t* property = xcb_get_property_reply(
        connection, xcb_get_property(connection, 0, screen->root, check, XCB_ATOM_WINDOW, 0, 1), nullptr);
    if (!property) return false;
    const bool named = xcb_get_property_value_length(property) >= 4;
    std::free(property);
    return named;
}

bool HandDesktopFocus(const QWidget& from, QWidget& to) {
    // (The display refuses the focus to a window it does not show: one minimized, say.)
    if (!HasDesktopFocus(from) || !to.isVisible() || !to.windowHandle() || !to.windowHandle()->isExposed()) return false;
    xcb_connection_t* connection = displayConnection();
    if (!connection) return false;
    xcb_set_input_focus(connection, XCB_INPUT_FOCUS_PARENT, static_cast<xcb_window_t>(to.winId()), XCB_CURRENT_TIME);
    xcb_flush(connection);
    return true;
}

#else

bool DesktopHasWindowManager() { return true; }
bool HandDesktopFocus(const QWidget&, QWidget&) { return false; }

#endif

}  // namespace platform::ui::qt
