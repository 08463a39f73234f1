// KeyPresses.h - keys as a keyboard sends them, written the way the window tests give them:
// "{Home}", "{S-Tab}" (Shift), "{C-z}" (Ctrl), "{C-S-z}", "{A-x}" (Alt), "{PageUp}", "{F5}",
// and text as typed (an emoji too).
#pragma once

#include <QApplication>
#include <QInputMethodEvent>
#include <QTest>
#include <QWidget>

#include <cctype>
#include <string>
#include <utility>

namespace scrivane::container::testing {

// Sends the keys to the widget, one event pair each, in order.
inline void PressKeys(QWidget* w, const std::string& keys) {
    for (std::size_t i = 0; i < keys.size();) {
        if (keys[i] != '{') {
            const std::size_t next = keys.find('{', i);
            const QString text = QString::fromStdString(keys.substr(i, next == std::string::npos ? next : next - i));
            for (const char32_t c : text.toUcs4()) {
                // QTest types ASCII only (it asserts on anything else): a letter beyond it goes as
                // the key event of that letter with its text, as a keyboard that has it sends it;
                // one beyond the basic plane (an emoji) as an input method (an emoji picker)
                // sends it: its text whole, with no key of its own.
                const QString one = QString::fromUcs4(&c, 1);
                if (c < 128) QTest::keyClicks(w, one);
                else if (c > 0xFFFF) {
                    QInputMethodEvent typed;
                    typed.setCommitString(one);
                    QApplication::sendEvent(w, &typed);
                }
                else QTest::sendKeyEvent(QTest::Click, w, static_cast<Qt::Key>(one.toUpper().at(0).unicode()), one, Qt::NoModifier);
            }
            i = next == std::string::npos ? keys.size() : next;
            continue;
        }
        const std::size_t close = keys.find('}', i);
        std::string name = keys.substr(i + 1, close - i - 1);
        i = close + 1;
        Qt::KeyboardModifiers mods;
        while (name.size() > 2 && name[1] == '-') {
            mods |= name[0] == 'C' ? Qt::ControlModifier : name[0] == 'A' ? Qt::AltModifier : Qt::ShiftModifier;
            name = name.substr(2);
        }
        static const std::pair<const char*, Qt::Key> named[] = {
            {"Home", Qt::Key_Home},     {"End", Qt::Key_End},      {"Backspace", Qt::Key_Backspace},
            {"Delete", Qt::Key_Delete}, {"Tab", Qt::Key_Tab},      {"Return", Qt::Key_Return},
            {"Left", Qt::Key_Left},     {"Right", Qt::Key_Right},  {"Up", Qt::Key_Up},
            {"Down", Qt::Key_Down},     {"PageUp", Qt::Key_PageUp}, {"PageDown", Qt::Key_PageDown},
            {"Insert", Qt::Key_Insert}, {"Escape", Qt::Key_Escape}, {"Space", Qt::Key_Space},
        };
        Qt::Key key = Qt::Key_unknown;
        for (const auto& [n, k] : named)
            if (name == n) key = k;
        // F1 to F12.
        if (key == Qt::Key_unknown && name.size() >= 2 && name[0] == 'F' && std::isdigit(static_cast<unsigned char>(name[1])))
            if (const int f = std::stoi(name.substr(1)); f >= 1 && f <= 12) key = static_cast<Qt::Key>(Qt::Key_F1 + f - 1);
        if (key == Qt::Key_Tab && (mods & Qt::ShiftModifier)) key = Qt::Key_Backtab;
        if (key == Qt::Key_unknown && name.size() == 1 && std::isalpha(static_cast<unsigned char>(name[0])))
            key = static_cast<Qt::Key>(Qt::Key_A + (std::toupper(name[0]) - 'A'));
        if (key == Qt::Key_unknown && name.size() == 1 && std::isdigit(static_cast<unsigned char>(name[0])))
            key = static_cast<Qt::Key>(Qt::Key_0 + (name[0] - '0'));
        QTest::keyClick(w, key, mods);
    }
}

}  // namespace scrivane::container::testing
