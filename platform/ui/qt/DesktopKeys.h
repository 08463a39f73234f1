// DesktopKeys.h - a key of the X display's own events, as Qt names it.
//
// Qt drops a key the display sends to a window a modal dialog blocks before any filter of its
// events sees it; the keys home (KeysHome.cpp) takes such keys from the display's events itself
// and needs them as Qt's key events name them. Keys that type a character, with their
// modifiers, and the keys that edit and move (Return, Backspace, Tab, Escape, the arrows, Home,
// End, the function keys, the modifiers themselves). A key of an input method or a dead key is
// none.
#pragma once

#include <QEvent>
#include <QString>

#include <optional>

namespace platform::ui::qt {

struct DesktopKey {
    QEvent::Type type = QEvent::KeyPress;  // KeyPress or KeyRelease
    int key = 0;                           // a Qt::Key
    Qt::KeyboardModifiers modifiers;
    QString text;
    // The display's window the key was sent to.
    unsigned long window = 0;
};

// The key of an event of the display (an xcb event, as Qt's native event filters get it); none for
// another event, a key it cannot name, or where the program does not run on an X display.
std::optional<DesktopKey> DesktopKeyOf(const void* event);
// The display's keyboard map is read anew for the next key (the map is read once and kept, and
// the display tells of a change only to a program that reads its events then).
void ReadDesktopKeyboardAgain();

}  // namespace platform::ui::qt
