// KeysBack.h - where the keyboard's keys go now, and the wait for them to reach a window again
// after a click, a dialog or the desktop's own activation moved them.
#pragma once

#include <QApplication>
#include <QGuiApplication>
#include <QTest>
#include <QWidget>
#include <QWindow>

#include <cstdlib>
#include <string>

namespace scrivane::container::testing {

// Where the keys would go now, as a failure names it: the widget, the window that has them and
// what the desktop last activated.
inline std::string WhereTheKeysGo() {
    auto title = [](const QWidget* w) { return w ? "\"" + w->windowTitle().toStdString() + "\"" : std::string("none"); };
    QWidget* focus = QApplication::focusWidget();
    QWindow* window = QGuiApplication::focusWindow();
    QWidget* ofWindow = nullptr;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (window && w->windowHandle() == window) ofWindow = w;
    return std::string("focus: ") + (focus ? focus->metaObject()->className() : "none") +
           ", active window: " + title(QApplication::activeWindow()) +
           ", modal: " + title(QApplication::activeModalWidget()) +
           ", popup: " + (QApplication::activePopupWidget() ? QApplication::activePopupWidget()->metaObject()->className() : "none") +
           ", focus window: " +
           (window ? "\"" + window->title().toStdString() + "\"" + (window->isVisible() ? "" : " (hidden)") : "none") +
           (window ? std::string(ofWindow ? ", a window of " + std::string(ofWindow->metaObject()->className()) : ", of no widget") : "");
}

// Nobody activates the program's windows but the program and the writer: offscreen, or on a
// display without a window manager (cmake/run-with-window-manager with VORPIX_WINDOW_MANAGER=none).
inline bool WithoutWindowManager() {
    const char* manager = std::getenv("VORPIX_WINDOW_MANAGER");
    return QGuiApplication::platformName() == "offscreen" || (manager && std::string(manager) == "none");
}

// The keys go to `window`: it is the active window and no dialog stands in front of it; with
// `within`, the focus is on that widget or one inside it.
inline bool KeysIn(QWidget* window, QWidget* within = nullptr) {
    if (!window || !window->isActiveWindow()) return false;
    QWidget* modal = QApplication::activeModalWidget();
    if (modal && modal->window() != window) return false;
    if (!within) return true;
    QWidget* focus = QApplication::focusWidget();
    return focus && (focus == within || within->isAncestorOf(focus));
}

// Waits until the keys go to `window` (see KeysIn): a busy desktop gives the activation back at
// its own pace, so the bound is generous. False when they did not come.
inline bool WaitKeysIn(QWidget* window, QWidget* within = nullptr, int ms = 30000) {
    return QTest::qWaitFor([&] { return KeysIn(window, within); }, ms);
}

// A window the test has just shown made the active one, the focus on `within` when given: the
// desktop activates a new window at its own pace and may pass a request by, so it is asked again
// each second, for up to a minute. False when it never came.
inline bool BringToFront(QWidget* window, QWidget* within = nullptr) {
    for (int second = 0; second < 60; ++second) {
        window->activateWindow();
        if (within) within->setFocus();
        if (WaitKeysIn(window, within, 1000)) return true;
    }
    return false;
}

}  // namespace scrivane::container::testing
