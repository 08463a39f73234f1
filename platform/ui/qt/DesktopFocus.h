// DesktopFocus.h - the display's keyboard focus, where the program must move it itself.
//
// A window the program hides while the display's focus is on it leaves that focus to the window
// manager, which gives it to another window at its own pace: the keys typed meanwhile reach no
// window of the program. A program holding the focus may hand it to another of its own windows.
#pragma once

class QWidget;

namespace platform::ui::qt {

// The display sends the keys to `w`'s window (Qt follows the display's focus, also to a window
// the program has hidden, until the window manager moves it).
bool HasDesktopFocus(const QWidget& w);
// A window manager runs on the display (it gives new windows the focus and activates the window
// a dialog belonged to when the dialog goes); true on a platform other than an X display.
bool DesktopHasWindowManager();
// Gives the display's focus to `to`'s window, where `from` has it and the display shows `to`;
// true when it was given. Nothing on a platform other than an X display.
bool HandDesktopFocus(const QWidget& from, QWidget& to);

}  // namespace platform::ui::qt
