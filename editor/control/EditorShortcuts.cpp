// EditorShortcuts.cpp - the table of the editor's shortcut keys.
#include "editor/control/EditorShortcuts.h"

#include "platform/dom/EditingComponent.h"

namespace scrivane {

namespace {

namespace decmd = platform::dom::decmd;

// The editor's command of each of the editing component's commands its keys run.
const char* commandOf(std::int32_t id) {
    switch (id) {
    case decmd::Undo: return "cmdundo";
    case decmd::Redo: return "cmdredo";
    case decmd::SelectAll: return "cmdselectall";
    case decmd::Bold: return "cmdbold";
    case decmd::Italic: return "cmditalic";
    case decmd::Underline: return "cmdunderline";
    default: return nullptr;
    }
}

}  // namespace

const std::vector<EditorShortcut>& EditorShortcuts() {
    static const std::vector<EditorShortcut> keys = [] {
        // The editing component's keys are its table's (one place says which key undoes, which
        // redoes), run as the editor's commands of the same name.
        std::vector<EditorShortcut> out;
        for (const auto& k : platform::dom::commandKeys())
            if (const char* command = commandOf(k.command)) out.push_back({k.keyCode, true, k.shift, command});
        out.insert(out.end(), {
                                  {'S', true, false, "cmdsave"},
                                  {'F', true, false, "cmdfindreplace"},
                                  {'H', true, false, "cmdfindreplace", true},
                                  {114, false, false, "cmdfindnext", true},
                                  {'K', true, false, "cmdhyperlink"},
                              });
        return out;
    }();
    return keys;
}

const EditorShortcut* EditorShortcutAt(std::int32_t keyCode, bool ctrl, bool alt, bool shift) {
    if (alt) return nullptr;
    for (const auto& k : EditorShortcuts())
        if (k.keyCode == keyCode && k.ctrl == ctrl && k.shift == shift) return &k;
    return nullptr;
}

}  // namespace scrivane
