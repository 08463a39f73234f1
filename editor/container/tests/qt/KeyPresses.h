// KeyPresses.h - keys as a keyboard sends them, written the way the window tests give them:
// "{Home}", "{S-Tab}" (Shift), "{C-z}" (Ctrl), "{C-S-z}", and text as typed.
#pragma once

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
            for (const QChar c : text) {
                // QTest types ASCII only (it asserts on anything else): a letter beyond it goes as
                // the key event of that letter with its text, as a keyboard that has it sends it.
                if (c.unicode() < 128) QTest::keyClicks(w, QString(c));
                else QTest::sendKeyEvent(QTest::Click, w, static_cast<Qt::Key>(c.toUpper().unicode()), QString(c), Qt::NoModifier);
            }
            i = next == std::string::npos ? keys.size() : next;
            continue;
        }
        const std::size_t close = keys.find('}', i);
        std::string name = keys.substr(i + 1, close - i - 1);
        i = close + 1;
        Qt::KeyboardModifiers mods;
        while (name.size() > 2 && name[1] == '-') {
            mods |= name[0] == 'C' ? Qt::ControlModifier : Qt::ShiftModifier;
            name = name.substr(2);
        }
        static const std::pair<const char*, Qt::Key> named[] = {
            {"Home", Qt::Key_Home},     {"End", Qt::Key_End},      {"Backspace", Qt::Key_Backspace},
            {"Delete", Qt::Key_Delete}, {"Tab", Qt::Key_Tab},      {"Return", Qt::Key_Return},
            {"Left", Qt::Key_Left},     {"Right", Qt::Key_Right},  {"Up", Qt::Key_Up},
            {"Down", Qt::Key_Down},     {"F3", Qt::Key_F3},        {"PageDown", Qt::Key_PageDown},
            {"F9", Qt::Key_F9},         {"Escape", Qt::Key_Escape},
        };
        Qt::Key key = Qt::Key_unknown;
        for (const auto& [n, k] : named)
            if (name == n) key = k;
        if (key == Qt::Key_Tab && (mods & Qt::ShiftModifier)) key = Qt::Key_Backtab;
        if (key == Qt::Key_unknown && name.size() == 1) key = static_cast<Qt::Key>(Qt::Key_A + (std::toupper(name[0]) - 'A'));
        QTest::keyClick(w, key, mods);
    }
}

}  // namespace scrivane::container::testing
