// EditorShortcuts.h - the keys a writer expects of the commands the editor's bars offer.
//
// Undo Ctrl+Z, redo Ctrl+Y and Ctrl+Shift+Z, save Ctrl+S, find Ctrl+F (and Ctrl+H), find next
// F3, select all Ctrl+A, bold Ctrl+B, italic Ctrl+I, underline Ctrl+U, link Ctrl+K: each runs
// the command of that name, as its button does. In the editing view the control runs them from
// the component's key events (Scrivane_keys.cpp); a window that shows the control binds the same
// keys for the rest of itself (EditorShortcutAt).
#pragma once

#include <cstdint>
#include <vector>

namespace scrivane {

struct EditorShortcut {
    std::int32_t keyCode = 0;  // the key's virtual-key code: 'Z' is 90, F3 is 114
    bool ctrl = false;
    bool shift = false;
    const char* command = "";
    // The control runs it when the key comes up (Ctrl+H and F3, which it always did so); the others
    // when the key goes down, before the component's own handling of the key.
    bool onKeyUp = false;
};

const std::vector<EditorShortcut>& EditorShortcuts();
// The shortcut of a key with its modifiers; null when it has none.
const EditorShortcut* EditorShortcutAt(std::int32_t keyCode, bool ctrl, bool alt, bool shift);

}  // namespace scrivane
