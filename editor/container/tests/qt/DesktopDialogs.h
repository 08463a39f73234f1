// DesktopDialogs.h - a writer's hands at a desktop with a window manager: keys pressed where the
// keyboard's keys go now, the desktop's own message boxes and file dialogs answered by clicks and
// keys as they come up in front, and the display's own mouse and keyboard.
#pragma once

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QProcess>
#include <QPointer>
#include <QTest>
#include <QTimer>
#include <QWidget>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "editor/container/tests/qt/ContainerTestFiles.h"
#include "editor/container/tests/qt/ContainerTestWindow.h"
#include "editor/container/tests/qt/KeyPresses.h"
#include "editor/container/tests/qt/KeysBack.h"

namespace scrivane::container::testing {

// Where the keyboard's keys go now: the focused widget, else the active window.
inline QWidget* KeyTarget() {
    if (QWidget* w = QApplication::focusWidget()) return w;
    return QApplication::activeWindow();
}

// Presses the keys (as KeyPresses.h writes them) where the keyboard's keys go now, as a person
// does; where they go nowhere, the test fails there and no key is sent.
inline void PressWhereTheKeysGo(const std::string& keys) {
    QWidget* target = KeyTarget();
    if (!target) {
        ADD_FAILURE() << "the keys \"" << keys << "\" go nowhere: " << WhereTheKeysGo();
        return;
    }
    scrivane::container::testing::PressKeys(target, keys);
}

// Types the text and then presses Ctrl+S where the keys go, as a person does.
inline void TypeAndSave(const QString& text) { PressWhereTheKeysGo(text.toStdString() + "{C-s}"); }

// Waits as a writer does after a save before typing again: until the save's dialog has gone, the
// keys are in the page and the page shows its caret again (it has the focus), which the desktop
// and the page's own process give back at their own pace. False when that never came.
inline bool UntilTheWriterCanTypeAgain(OpenWindow& w) {
    return w.until([&] {
        return !QApplication::activeModalWidget() && KeysIn(w.topWindow(), w.view) &&
               w.view->evaluate("String(document.hasFocus())") == "true";
    }, 60000);
}

// Watches the desktop's dialogs in front while it lives: each message box that comes up is
// answered with the next of `answers` (by a click on the button of that text, or by the keys
// written in braces, such as "{Return}"; OK once they are used up) and its text kept, each file
// dialog gets `file` typed into its name field and Enter, its folder kept, and any other dialog
// is closed with Escape, as a person leaves a dialog opened only to look. A picture of each goes under the snapshots. Like a person, it answers a
// dialog once the desktop shows it in front (active), not while the window manager has yet to
// put it up: a window withdrawn before the manager mapped it may be mapped all the same, and
// keep the keys. One the manager leaves inactive for long is brought to the front first.
class DesktopDialogs {
public:
    // With `leaveOthers`, dialogs other than message boxes and file dialogs are the test's own.
    explicit DesktopDialogs(std::vector<QString> answers = {}, std::string file = {}, std::string name = "dialog",
                            bool leaveOthers = false)
        : answers_(std::move(answers)), file_(std::move(file)), name_(std::move(name)), leaveOthers_(leaveOthers) {
        // A watch made before the first window needs the application its timer runs in.
        Runtime();
        QObject::connect(&timer_, &QTimer::timeout, [this] { look(); });
        timer_.start(50);
    }
    std::vector<std::string> boxes;        // the texts of the message boxes, in order
    std::vector<std::string> fileFolders;  // the folder each file dialog showed first
    int others = 0;                        // the other dialogs closed with Escape

private:
    void look() {
        QWidget* front = QApplication::activeModalWidget();
        if (!front || front == answered_ || !front->isVisible()) return;
        if (leaveOthers_ && !qobject_cast<QMessageBox*>(front) && !qobject_cast<QFileDialog*>(front)) return;
        if (front != waitingFor_) {
            waitingFor_ = front;
            waited_.start();
            clickedInto_ = false;
        }
        if (!front->isActiveWindow()) {
            if (waited_.elapsed() >= 3000 && !clickedInto_) {
                clickedInto_ = true;
                front->activateWindow();
            }
            // Answered all the same in the end, so that a test fails where the keys went astray
            // instead of waiting for ever.
            if (waited_.elapsed() < 6000) return;
        }
        answered_ = front;
        if (auto* box = qobject_cast<QMessageBox*>(front)) {
            boxes.push_back(box->text().toStdString());
            box->grab().save(QString::fromStdString(SnapshotPath(name_ + "-box-" + std::to_string(boxes.size()))));
            const QString wanted = next_ < answers_.size() ? answers_[next_++] : QStringLiteral("OK");
            if (wanted.startsWith('{')) {
                QWidget* focus = QApplication::focusWidget();
                return scrivane::container::testing::PressKeys(focus && focus->window() == box ? focus : box,
                                                               wanted.toStdString());
            }
            for (QAbstractButton* b : box->buttons())
                if (b->text().remove('&') == wanted) return QTest::mouseClick(b, Qt::LeftButton);
            ADD_FAILURE() << "no button " << wanted.toStdString() << " in \"" << boxes.back() << "\"";
            box->reject();
        } else if (auto* dialog = qobject_cast<QFileDialog*>(front)) {
            fileFolders.push_back(dialog->directory().absolutePath().toStdString());
            dialog->grab().save(QString::fromStdString(SnapshotPath(name_ + "-files")));
            auto* field = dialog->findChild<QLineEdit*>("fileNameEdit");
            if (!field || file_.empty()) return dialog->reject();
            QTest::keyClicks(field, QString::fromStdString(file_));
            QTest::keyClick(field, Qt::Key_Return);
        } else {
            ++others;
            front->grab().save(QString::fromStdString(SnapshotPath(name_ + "-other-" + std::to_string(others))));
            QWidget* focus = QApplication::focusWidget();
            QTest::keyClick(focus && focus->window() == front ? focus : front, Qt::Key_Escape);
        }
    }

    std::vector<QString> answers_;
    std::size_t next_ = 0;
    std::string file_;
    std::string name_;
    bool leaveOthers_ = false;
    QPointer<QWidget> answered_;
    QPointer<QWidget> waitingFor_;
    QElapsedTimer waited_;
    bool clickedInto_ = false;
    QTimer timer_;
};

// The caret put at the end of the page's last paragraph with a click and End, as a writer does.
inline void ToTheEndOf(OpenWindow& w, const std::string& word) {
    QTest::mouseClick(w.input(), Qt::LeftButton, {}, w.wordAt(word));
    w.settle();
    QTest::keyClick(w.input(), Qt::Key_End);
    w.settle();
}

inline std::string BodyText(OpenWindow& w) { return w.view->evaluate("document.body.innerText"); }

// The display's own mouse and keyboard (xdotool, with its key names), started without waiting.
// Whatever it was given is sent to the end, also where the test leaves early: a key stopped in
// the middle would stay down on the display.
class Hands {
public:
    Hands() = default;
    Hands(const Hands&) = delete;
    Hands& operator=(const Hands&) = delete;
    ~Hands() {
        if (busy()) process_->waitForFinished(60000);
    }
    void start(const QStringList& args) {
        if (busy()) process_->waitForFinished(60000);
        process_ = std::make_unique<QProcess>();
        process_->start("xdotool", args);
        process_->waitForStarted(5000);
    }
    bool busy() const { return process_ && process_->state() != QProcess::NotRunning; }
    bool done() const { return process_ && !busy(); }

private:
    std::unique_ptr<QProcess> process_;
};

inline QStringList ClickAt(const QPoint& global, int button = 1) {
    return {"mousemove", QString::number(global.x()), QString::number(global.y()), "click", QString::number(button)};
}

inline QStringList ClickOn(QWidget* w) { return ClickAt(w->mapToGlobal(w->rect().center())); }

// The keys, typed after what came before without a pause for anything to come up.
inline QStringList Then(const QStringList& keys) { return QStringList{"key", "--delay", "40"} + keys; }

}  // namespace scrivane::container::testing
