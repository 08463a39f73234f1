// EditorShortcuts.cpp - the table of the editor's shortcut keys.
#include "editor/control/EditorShortcuts.h"

namespace scrivane {

const std::vector<EditorShortcut>& EditorShortcuts() {
    static const std::vector<EditorShortcut> keys = {
        {'Z', true, false, "cmdundo"},
        {'Y', true, false, "cmdredo"},
        {'Z', true, true, "cmdredo"},
        {'S', true, false, "cmdsave"},
        {'F', true, false, "cmdfindreplace"},
        {'H', true, false, "cmdfindreplace", true},
        {114, false, false, "cmdfindnext", true},
        {'A', true, false, "cmdselectall"},
        {'B', true, false, "cmdbold"},
        {'I', true, false, "cmditalic"},
        {'U', true, false, "cmdunderline"},
        {'K', true, false, "cmdhyperlink"},
    };
    return keys;
}

const EditorShortcut* EditorShortcutAt(std::int32_t keyCode, bool ctrl, bool alt, bool shift) {
    if (alt) return nullptr;
    for (const auto& k : EditorShortcuts())
        if (k.keyCode == keyCode && k.ctrl == ctrl && k.shift == shift) return &k;
    return nullptr;
}

}  // namespace scrivane
