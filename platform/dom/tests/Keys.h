// Keys.h - the tests' keys, written as the window tests write them ("{C-Backspace}", "{S-Return}",
// "{C-v}", text as typed), pressed in an editing component as its view hands them over.
#pragma once

#include <string>

#include "platform/dom/Clipboard.h"
#include "platform/dom/EditingComponent.h"
#include "platform/dom/tests/Marked.h"

namespace platform::dom::testing {

// Presses the keys in order. "{C-v}" pastes `paste` as the view does with what the desktop's
// clipboard holds: markup after "html:", else plain text ("{C-c}" and "{C-x}" copy and cut,
// "{!bullets}" and "{!numbered}" are the bar's list commands).
inline void press(EditingComponent& c, const std::string& keys, const std::string& paste = "") {
    for (std::size_t i = 0; i < keys.size();) {
        if (keys[i] != '{') {
            const std::size_t next = keys.find('{', i);
            c.typeText(keys.substr(i, next == std::string::npos ? next : next - i));
            i = next == std::string::npos ? keys.size() : next;
            continue;
        }
        const std::size_t close = keys.find('}', i);
        std::string name = keys.substr(i + 1, close - i - 1);
        i = close + 1;
        KeyEvent k;
        while (name.size() > 2 && name[1] == '-') {
            (name[0] == 'C' ? k.ctrlKey : k.shiftKey) = true;
            name = name.substr(2);
        }
        if (name == "v" && k.ctrlKey) {
            // (With nothing given, what the keys cut or copied before.)
            const bool html = paste.rfind("html:", 0) == 0;
            if (!paste.empty()) Clipboard::instance().set(html ? paste.substr(5) : "", html ? paste.substr(5) : paste);
            c.ExecCommand(decmd::Paste);
            continue;
        }
        if ((name == "c" || name == "x") && k.ctrlKey) {
            c.ExecCommand(name == "c" ? decmd::Copy : decmd::Cut);
            continue;
        }
        if (name == "!bullets" || name == "!numbered") {
            c.ExecCommand(name == "!bullets" ? decmd::UnorderList : decmd::OrderList);
            continue;
        }
        if (name == "Backspace") k.keyCode = 8;
        else if (name == "Delete") k.keyCode = 46;
        else if (name == "Return") k.keyCode = 13;
        else if (name == "Tab") k.keyCode = 9;
        else if (name.size() == 1) k.keyCode = std::toupper(static_cast<unsigned char>(name[0]));
        c.pressKey(k);
    }
}

// The body, marked as Marked.h writes it, after the keys pressed in it.
inline std::string afterKeys(const std::string& body, const std::string& keys, const std::string& paste = "") {
    EditingComponent c;
    load(c, body);
    press(c, keys, paste);
    return marked(*c.DOM());
}

}  // namespace platform::dom::testing
