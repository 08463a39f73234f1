// Scrivane_keys.cpp - the control's handlers of the editing component's keys: the editor's
// shortcut keys run their commands, Ctrl+Tab leaves the editor, and every key refreshes the
// command states.
#include "editor/control/EditorShortcuts.h"
#include "editor/control/Scrivane.h"
#include "editor/control/StepRunner.h"

namespace scrivane {

using steps::Try;

void Scrivane::RunShortcutCommand(const char* command) {
    // As the bars' buttons reach the router: through the framework's command event.
    if (m_bInitialized && m_fw) Try([&] { m_fw->RaiseExecCommand(command, "", 0); });
}

void Scrivane::OnKeyDown(platform::dom::KeyEvent& key) {
    StartStatusWatch(false);
    // Enter in an XML document goes on in a new element of the kind it was pressed in: the
    // component's own Enter would write HTML paragraphs into the data.
    if (key.keyCode == 13 && !key.shiftKey && !key.ctrlKey && !key.altKey && m_bInitialized && m_fw && m_fw->HasEditor() &&
        m_fw->Editor()->IsXmlDocument()) {
        key.returnValue = false;
        RunShortcutCommand("cmdcusttagenter");
        return;
    }
    const EditorShortcut* shortcut = EditorShortcutAt(key.keyCode, key.ctrlKey, key.altKey, key.shiftKey);
    if (!shortcut || shortcut->onKeyUp || !m_bInitialized || !m_fw) return;
    // The command, not the component's own handling of the key.
    key.returnValue = false;
    RunShortcutCommand(shortcut->command);
}

void Scrivane::OnKeyUp(platform::dom::KeyEvent& key) {
    Try([&] {
        if (key.keyCode == 9 && key.ctrlKey && !key.altKey && !key.shiftKey) RaisePage("blur", "", 0);
        if (const EditorShortcut* shortcut = EditorShortcutAt(key.keyCode, key.ctrlKey, key.altKey, key.shiftKey);
            shortcut && shortcut->onKeyUp)
            RunShortcutCommand(shortcut->command);
    });
    StartStatusWatch(true);
}

bool Scrivane::RunShortcut(std::int32_t keyCode, bool ctrl, bool alt, bool shift) {
    const EditorShortcut* shortcut = EditorShortcutAt(keyCode, ctrl, alt, shift);
    if (!shortcut || !m_bInitialized || !m_fw) return false;
    const char* command = shortcut->command;
    AfterTheUsersInput([this, command] { RunShortcutCommand(command); });
    return true;
}

}  // namespace scrivane
