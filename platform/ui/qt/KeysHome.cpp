// KeysHome.cpp - the activation brought back to a dialog's owner, at the desktop's pace.
#include "platform/ui/qt/KeysHome.h"

#include "platform/ui/qt/DesktopFocus.h"
#include "platform/ui/qt/DesktopKeys.h"

#include <QAbstractNativeEventFilter>
#include <QApplication>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include <algorithm>
#include <optional>
#include <vector>

QT_BEGIN_NAMESPACE
// Qt's own entry for a key of the window system (the one its test library types with): the key
// goes through the window's shortcuts and to its focus as a key pressed there does.
Q_GUI_EXPORT void qt_handleKeyEvent(QWindow* window, QEvent::Type type, int key, Qt::KeyboardModifiers modifiers,
                                    const QString& text, bool autorepeat, ushort count);
QT_END_NAMESPACE

namespace platform::ui::qt::KeysHome {

namespace {
int replaying = 0;
// While it lives, a kept key is being sent again.
struct Replay {
    Replay() { ++replaying; }
    ~Replay() { --replaying; }
    Replay(const Replay&) = delete;
    Replay& operator=(const Replay&) = delete;
};
}  // namespace

bool TypedKey::Replaying() { return replaying > 0; }

TypedKey TypedKey::of(const QKeyEvent& e) {
    return {e.type(), e.key(), e.modifiers(), e.text(), e.isAutoRepeat(), static_cast<ushort>(e.count())};
}

void TypedKey::sendThrough(QWindow& window) const {
    const Replay replay;
    qt_handleKeyEvent(&window, type, key, modifiers, text, autorepeat, count);
}

void TypedKey::sendTo(QObject& receiver) const {
    const Replay replay;
    QKeyEvent again(type, key, modifiers, text, autorepeat, count);
    QCoreApplication::sendEvent(&receiver, &again);
}

namespace {

bool IsOwnWindow(const QWidget* w) {
    return w && w->isWindow() && w->isVisible() && w->windowType() != Qt::Popup && w->windowType() != Qt::ToolTip;
}

// Qt can lose the active window while the desktop's focus stays on one of the program's windows:
// an activation that comes while a popup is up is dropped, and a window that was active and is
// hidden or given a parent (the web view's input widget, made anew for each page) clears it
// without the focus moving. The desktop sends nothing new, asking again brings nothing, and the
// keys go nowhere. Qt is told what the desktop did: the window with the desktop's focus is the
// active one. True when it was mended.
bool MendActiveWindow() {
    QWindow* focused = QGuiApplication::focusWindow();
    if (!focused || !focused->isVisible() || QApplication::activePopupWidget()) return false;
    QWidget* modal = QApplication::activeModalWidget();
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (w->windowHandle() != focused || !IsOwnWindow(w) || QApplication::activeWindow() == w) continue;
        if (modal && modal != w) return false;
        QApplication::setActiveWindow(w);
        return true;
    }
    return false;
}

// The windows that last had the keys, the latest last; followed from the moment the message loop
// starts.
class Home : public QObject {
public:
    // One for each application: it goes with the application it belongs to, and a program that
    // makes another application after it gets one of its own.
    static Home& instance() {
        static QPointer<Home> home;
        if (!home) home = new Home(qApp);
        return *home;
    }
    // The latest of them still shown.
    QWidget* latest() const {
        for (auto it = windows_.rbegin(); it != windows_.rend(); ++it)
            if (IsOwnWindow(*it)) return *it;
        return nullptr;
    }

private:
    explicit Home(QObject* parent) : QObject(parent) {
        QObject::connect(qApp, &QGuiApplication::focusWindowChanged, this, [this](QWindow* focused) {
            if (!focused) return;
            for (QWidget* w : QApplication::topLevelWidgets())
                if (w->windowHandle() == focused && IsOwnWindow(w)) add(w);
        });
        if (IsOwnWindow(QApplication::activeWindow())) add(QApplication::activeWindow());
        // The keys gone from every widget: mended once Qt has done with the change.
        QObject::connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* now) {
            if (!now) QTimer::singleShot(0, this, [] { MendActiveWindow(); });
        });
    }
    void add(QWidget* w) {
        std::erase_if(windows_, [w](const QPointer<QWidget>& p) { return !p || p == w; });
        windows_.emplace_back(w);
        if (windows_.size() > 16) windows_.erase(windows_.begin());
    }
    std::vector<QPointer<QWidget>> windows_;
};

// The keys typed ahead from closed dialogs into their owners (see KeysHome.h).
class TypeAhead : public QObject, public QAbstractNativeEventFilter {
public:
    static TypeAhead& instance() {
        static QPointer<TypeAhead> ahead;
        if (!ahead) ahead = new TypeAhead(qApp);
        return *ahead;
    }
    void from(QWidget& dialog, QWidget* owner, std::function<bool()> closed) {
        std::erase_if(sources_, [&dialog](const Source& s) { return !s.dialog || s.dialog == &dialog; });
        if (!owner) return;
        sources_.push_back({&dialog, owner, std::move(closed)});
        ReadDesktopKeyboardAgain();
    }
    // The keys waiting for `owner` go to it while it has the keys; true when none wait for it.
    // A window hidden gets none of them.
    bool deliver(QWidget* owner) {
        if (!owner) return true;
        std::erase_if(waiting_, [owner](const Waiting& k) { return !k.owner || (k.owner == owner && !owner->isVisible()); });
        for (;;) {
            auto next = std::find_if(waiting_.begin(), waiting_.end(), [owner](const Waiting& k) { return k.owner == owner; });
            if (next == waiting_.end() || next->held) break;
            // (A key may open a dialog: the rest wait until it has gone.) A key held while a
            // command came (typed at the window when it had the keys) needs no activation back.
            if (next->fromHold ? !inFront(owner) : !ready(owner)) return false;
            const Waiting k = *next;
            waiting_.erase(next);
            delivering_ = true;
            if (k.at && k.at->isVisible() && k.at->window() == owner) {
                // Sent to a widget that was not where the keys went (a program's own key): there.
                k.key.sendTo(*k.at);
            } else if (QWindow* window = owner->windowHandle()) {
                k.key.sendThrough(*window);
            }
            delivering_ = false;
        }
        if (std::any_of(waiting_.begin(), waiting_.end(), [owner](const Waiting& k) { return k.owner == owner; })) return false;
        // The closed dialogs of this owner gone, with their keys, once the desktop's focus has
        // left them too: until its window manager has moved the focus, the desktop sends a
        // dialog it no longer shows the keys typed meanwhile.
        std::erase_if(sources_, [owner](const Source& s) {
            return !s.dialog || (s.owner == owner && !s.dialog->isVisible() && !HasDesktopFocus(*s.dialog));
        });
        return true;
    }
    void hold(bool on) {
        if (on && !held_) holdAt_ = QApplication::activeWindow();
        held_ = std::max(0, held_ + (on ? 1 : -1));
        if (held_) return;
        // At the next turn: after what was done meanwhile has settled.
        QTimer::singleShot(0, this, [this] {
            if (held_) return;
            toDialog();
            for (Waiting& k : waiting_) k.held = false;
            deliverAll();
        });
    }
    // The keys of an owner gone or left for good.
    void forget(QWidget* owner) {
        std::erase_if(waiting_, [owner](const Waiting& k) { return !k.owner || k.owner == owner; });
    }

private:
    struct Source {
        QPointer<QWidget> dialog;
        QPointer<QWidget> owner;
        std::function<bool()> closed;
    };
    struct Waiting {
        QPointer<QWidget> owner;
        TypedKey key;
        bool held = false;      // typed while held: it goes where the keys go once let go
        bool fromHold = false;  // ... and was so
        QPointer<QWidget> at;   // ... sent to a widget other than the window's focus: to it
    };

    explicit TypeAhead(QObject* parent) : QObject(parent) {
        qApp->installEventFilter(this);
        qApp->installNativeEventFilter(this);
        // The owner may get the keys back without the watch seeing it.
        QObject::connect(qApp, &QApplication::focusChanged, this, [this] { QTimer::singleShot(0, this, [this] { deliverAll(); }); });
    }
    // A window other than the one the hold began at, in front of it: a dialog or menu that came
    // up meanwhile, whose keys are its own.
    bool cameUp(QWidget* window) const {
        return window && window != holdAt_ &&
               (window == QApplication::activeModalWidget() || window == QApplication::activePopupWidget());
    }
    // The keys held go to a dialog that came up meanwhile and takes keys, as the keys typed once
    // it is there do.
    void toDialog() {
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal || !modal->isVisible() || modal == holdAt_) return;
        for (const Source& s : sources_)
            if (s.dialog == modal && s.closed()) return;
        for (Waiting& k : waiting_) {
            if (!k.held) continue;
            k.owner = modal;
            k.held = false;
            k.at = nullptr;
        }
    }
    void deliverAll() {
        if (held_) toDialog();
        std::vector<QPointer<QWidget>> owners;
        for (const Waiting& k : waiting_) owners.push_back(k.owner);
        for (const QPointer<QWidget>& o : owners) deliver(o);
    }
    // The owner has the keys: active, with no other window in front.
    static bool ready(QWidget* owner) { return owner->isActiveWindow() && inFront(owner); }
    static bool inFront(QWidget* owner) {
        QWidget* modal = QApplication::activeModalWidget();
        return owner->isVisible() && (!modal || modal == owner) && !QApplication::activePopupWidget();
    }
    bool eventFilter(QObject* o, QEvent* e) override {
        const QEvent::Type type = e->type();
        if (delivering_ || (type != QEvent::KeyPress && type != QEvent::KeyRelease && type != QEvent::ShortcutOverride))
            return false;
        auto* w = qobject_cast<QWidget*>(o);
        if (!w || (sources_.empty() && waiting_.empty() && !held_)) return false;
        QWidget* window = w->window();
        // Held: the key waits for the window it was typed at. Only the user's: a key sent by code
        // (the web view hands a key its page left alone on to its parent) is no key typed.
        const bool hold = held_ && e->spontaneous() && !cameUp(window);
        QWidget* owner = hold ? window : nullptr;
        for (const Source& s : sources_)
            if (s.dialog == window && s.owner && (!s.dialog->isVisible() || s.closed())) owner = s.owner;
        // A key at an owner that still has keys to come goes behind them.
        if (!owner && std::any_of(waiting_.begin(), waiting_.end(), [window](const Waiting& k) { return k.owner == window; }) &&
            !deliver(window))
            owner = window;
        if (!owner) return false;
        // Not a shortcut of the dialog's: the key is the owner's.
        if (type == QEvent::ShortcutOverride) {
            e->accept();
            return true;
        }
        const auto* k = static_cast<QKeyEvent*>(e);
        // (Keys a dialog of the hold's window hands on wait with them.)
        const bool held = hold || (held_ && owner == holdAt_);
        QPointer<QWidget> at = held && w != window->focusWidget() ? w : nullptr;
        waiting_.push_back({owner, TypedKey::of(*k), held, held, at});
        deliver(owner);
        return true;
    }

    // A key the desktop sent to a window a dialog of ours blocks (the desktop has yet to move the
    // focus to the dialog as it comes up) is the dialog's, as it is once the focus is there: it
    // goes to the dialog once that is active, or on to the owner where the dialog takes no keys
    // or is closed. Qt drops the keys of a blocked window before any filter of its events sees
    // them.
    bool nativeEventFilter(const QByteArray& type, void* message, qintptr*) override {
        if (sources_.empty() || type != "xcb_generic_event_t") return false;
        const std::optional<DesktopKey> key = DesktopKeyOf(message);
        if (!key) return false;
        // Qt gives a key to its focus window, else to the window the display sent it to.
        QWidget* at = nullptr;
        if (QWindow* focus = QGuiApplication::focusWindow())
            for (QWidget* w : QApplication::topLevelWidgets())
                if (w->windowHandle() == focus) at = w;
        if (!at) at = QWidget::find(static_cast<WId>(key->window));
        QWidget* modal = QApplication::activeModalWidget();
        if (!at || !modal || at->window() == modal || modal->isAncestorOf(at)) return false;
        for (const Source& s : sources_) {
            if (s.dialog != modal || !s.owner || !s.dialog->isVisible()) continue;
            // (The dialog's keys wait too: until it is active, it has no focus to give them to.)
            QWidget* to = s.closed() ? s.owner.data() : s.dialog.data();
            waiting_.push_back({to, {key->type, key->key, key->modifiers, key->text, false, 1}, false, false, {}});
            deliver(to);
            return true;
        }
        return false;
    }

    std::vector<Source> sources_;
    std::vector<Waiting> waiting_;
    bool delivering_ = false;
    int held_ = 0;
    QPointer<QWidget> holdAt_;  // the active window when the hold began
};

// Asks for the owner's activation until it has it, another dialog is in front, the owner has
// gone, or long enough has passed; one at a time.
class Watch : public QObject {
public:
    explicit Watch(QWidget* owner) : QObject(qApp), owner_(owner) {
        since_.start();
        QObject::connect(&timer_, &QTimer::timeout, this, [this] { look(); });
        timer_.start(kStep);
        look();
    }
    static void start(QWidget* owner) {
        static QPointer<Watch> current;
        if (current) current->deleteLater();
        current = new Watch(owner);
    }

private:
    static constexpr int kStep = 50;       // ms between looks
    static constexpr int kAskEvery = 500;  // ms between requests to the window manager
    static constexpr int kGiveUp = 20000;  // ms

    void look() {
        // Another dialog in front gives the keys back itself when it goes.
        QWidget* modal = QApplication::activeModalWidget();
        const bool done = !owner_ || !owner_->isVisible() || owner_->isActiveWindow() ||
                          (modal && modal != owner_ && modal->isVisible()) || since_.elapsed() > kGiveUp;
        if (done) {
            if (!owner_ || !owner_->isVisible() || since_.elapsed() > kGiveUp) TypeAhead::instance().forget(owner_);
            else TypeAhead::instance().deliver(owner_);
            timer_.stop();
            deleteLater();
            return;
        }
        if (MendActiveWindow() && owner_->isActiveWindow()) return;
        if (asked_ < 0 || since_.elapsed() - asked_ >= kAskEvery) {
            asked_ = since_.elapsed();
            // (The window manager raises what it activates.)
            owner_->activateWindow();
        }
    }

    QPointer<QWidget> owner_;
    QElapsedTimer since_;
    qint64 asked_ = -1;
    QTimer timer_;
};

}  // namespace

void Follow() { Home::instance(); }

QWidget* OwnerNow() {
    QWidget* active = QApplication::activeWindow();
    if (IsOwnWindow(active)) return active;
    if (QWidget* latest = Home::instance().latest()) return latest;
    QWidget* modal = QApplication::activeModalWidget();
    if (IsOwnWindow(modal)) return modal;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (IsOwnWindow(w) && w->windowType() == Qt::Window) return w;
    return nullptr;
}

void BelongTo(QWidget& dialog, QWidget* owner) {
    if (!owner || owner == &dialog) return;
    dialog.winId();  // the native window, to name its owner
    QWindow* self = dialog.windowHandle();
    QWindow* parent = owner->windowHandle();
    // Never an owner that this window already owns (a dialog shown again from the one it opened):
    // Qt walks a window's owners to the top, and a ring of them never ends.
    bool ring = false;
    for (QWindow* w = parent; w && !ring; w = w->transientParent()) ring = w == self;
    if (self && parent && !ring) self->setTransientParent(parent);
}

void TypeAheadFrom(QWidget& dialog, QWidget* owner, std::function<bool()> closed) {
    TypeAhead::instance().from(dialog, owner, std::move(closed));
}

void HoldKeys(bool on) { TypeAhead::instance().hold(on); }

void Return(QWidget* owner) {
    if (!owner) owner = OwnerNow();
    if (owner) Watch::start(owner);
}

}  // namespace platform::ui::qt::KeysHome
