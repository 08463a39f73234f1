// KeysHome.cpp - the activation brought back to a dialog's owner, at the desktop's pace.
#include "platform/ui/qt/KeysHome.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <QWindow>

namespace platform::ui::qt::KeysHome {

namespace {

bool IsOwnWindow(const QWidget* w) {
    return w && w->isWindow() && w->isVisible() && !w->isModal() && !(w->windowType() == Qt::Popup) &&
           !(w->windowType() == Qt::ToolTip);
}

// The last window outside any dialog that had the keys; followed from the moment the first
// dialog asks, and from the program's first window on where the message loop starts it.
class Home : public QObject {
public:
    static Home& instance() {
        static Home* home = new Home(qApp);
        return *home;
    }
    QPointer<QWidget> window;

private:
    explicit Home(QObject* parent) : QObject(parent) {
        QObject::connect(qApp, &QGuiApplication::focusWindowChanged, this, [this](QWindow* focused) {
            if (!focused) return;
            for (QWidget* w : QApplication::topLevelWidgets())
                if (w->windowHandle() == focused && IsOwnWindow(w)) window = w;
        });
        if (IsOwnWindow(QApplication::activeWindow())) window = QApplication::activeWindow();
    }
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
        QWidget* modal = QApplication::activeModalWidget();
        const bool done = !owner_ || !owner_->isVisible() || owner_->isActiveWindow() ||
                          (modal && modal->isVisible()) || since_.elapsed() > kGiveUp;
        if (done) {
            timer_.stop();
            deleteLater();
            return;
        }
        if (asked_ < 0 || since_.elapsed() - asked_ >= kAskEvery) {
            asked_ = since_.elapsed();
            owner_->raise();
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
    Home& home = Home::instance();
    QWidget* active = QApplication::activeWindow();
    if (IsOwnWindow(active)) return active;
    if (home.window && home.window->isVisible()) return home.window;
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
