// KeysHome.cpp - the activation brought back to a dialog's owner, at the desktop's pace.
#include "platform/ui/qt/KeysHome.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include <vector>

namespace platform::ui::qt::KeysHome {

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

void Return(QWidget* owner) {
    if (!owner) owner = OwnerNow();
    if (owner) Watch::start(owner);
}

}  // namespace platform::ui::qt::KeysHome
