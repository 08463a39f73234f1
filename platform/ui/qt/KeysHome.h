// KeysHome.h - the window the keyboard goes back to once a dialog of the program has gone.
//
// Every modal window of the program (a form shown modally, a message box, a file, input or
// colour dialog) belongs to the window that had the keys when it came up: its owner. When it
// goes, the owner is made the active window again, and asked again as long as the desktop has
// not done so and no other dialog is in front: an X window manager gives the activation at its
// own pace, may give it to a dialog after that dialog is gone, or to nobody, and a window
// nobody activates never gets a key. Once the owner is active, its focus goes back where the
// form's model has it (see FormView), so typing reaches the control the user was in.
//
// A dialog that comes up while the activation is still on its way back (a second question right
// after a first) belongs to the same owner: the owner is the active window (a dialog too, for a
// question a dialog asks), else the window shown that last had the keys.
//
// Keys a dialog has no use for are typed ahead into its owner. The desktop sends the keys to the
// window it has the focus on: a dialog that takes no keys (a short task's), or one the program
// has closed that is still that window (it waits for the window manager to have done with it),
// or was at the moment the key was pressed (the task ran while the keys were typed), or the
// owner itself, which the dialog coming up blocks while the desktop has yet to move the focus
// (Qt drops those). Such keys go to the dialog where it takes keys and is not closed, as they
// do once the focus is there; else to the owner, in the order typed, once it has the keys
// again, and the keys typed at the owner meanwhile wait behind them.
#pragma once

#include <functional>

#include <QEvent>
#include <QString>

class QKeyEvent;
class QObject;
class QWidget;
class QWindow;

namespace platform::ui::qt::KeysHome {

// A key as it was typed, kept to be sent again later to where the keys go then.
struct TypedKey {
    QEvent::Type type;
    int key;
    Qt::KeyboardModifiers modifiers;
    QString text;
    bool autorepeat;
    ushort count;
    static TypedKey of(const QKeyEvent& event);
    // Through the window's shortcuts to its focus, as a key the window system gives it.
    void sendThrough(QWindow& window) const;
    // To the receiver itself.
    void sendTo(QObject& receiver) const;
    // A kept key is being sent again now (its first press was seen already).
    static bool Replaying();
};

// Starts following which window has the keys (the message loop does so as it
// starts).
void Follow();
// The window a modal window coming up now belongs to; null when the program has none shown.
QWidget* OwnerNow();
// Names `owner` as the owner of `dialog` for the window manager, which keeps the dialog above it
// and activates the owner when it goes. Nothing for a null owner.
void BelongTo(QWidget& dialog, QWidget* owner);
// A modal window of `owner` has gone: the activation goes back to it (see above).
void Return(QWidget* owner);
// From now on, keys that reach `dialog` while `closed` says it has no use for them or while it is
// hidden, and keys the desktop sends to the windows it blocks, are typed ahead (see above); until
// `dialog` is shown again. Nothing for a null owner.
void TypeAheadFrom(QWidget& dialog, QWidget* owner, std::function<bool()> closed);
// While held (calls nest), every key typed at a window of the program waits; once the last hold
// is let go they go, in the order typed, to the window they were typed at (to its focus then),
// behind the keys it has waiting already.
void HoldKeys(bool on);

// A hold of the keys (HoldKeys) while it lives or until it is let go.
class KeysHeld {
public:
    KeysHeld() { HoldKeys(true); }
    ~KeysHeld() { release(); }
    KeysHeld(const KeysHeld&) = delete;
    KeysHeld& operator=(const KeysHeld&) = delete;
    void release() {
        if (held_) HoldKeys(false);
        held_ = false;
    }

private:
    bool held_ = true;
};

}  // namespace platform::ui::qt::KeysHome
