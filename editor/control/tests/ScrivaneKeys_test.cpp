// ScrivaneKeys_test.cpp - the editor's shortcut keys as a writer presses them in the editing
// view: the keys the editing component has commands for run them through the editor's commands,
// which must do what the component's own handling of the key does (undo, redo after several
// undos, both keys of redo).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "editor/commands/Standard.h"
#include "editor/control/EditorShortcuts.h"
#include "editor/control/tests/ScrivaneFixture.h"
#include "platform/dom/Document.h"
#include "platform/dom/Selection.h"

using namespace scrivane;
using namespace scrivane::testing;

namespace {

struct Press {
    const char* name;
    std::vector<const char*> keys;  // "Enter", "C-z", "C-y", "C-S-z"; anything else is typed
    const char* body;               // the body after them
};

}  // namespace

TEST(ScrivaneKeys, UndoAndRedoKeysRunTheirCommands) {
    const Press rows[] = {
        {"two undos", {"x", "Enter", "y", "C-z", "C-z"}, "<P>abx</P>"},
        {"Ctrl+Y after two undos redoes both", {"x", "Enter", "y", "C-z", "C-z", "C-y", "C-y"}, "<P>abx</P><P>y</P>"},
        {"Ctrl+Shift+Z after two undos redoes both", {"x", "Enter", "y", "C-z", "C-z", "C-S-z", "C-S-z"},
         "<P>abx</P><P>y</P>"},
        {"Ctrl+Y after three undos, once", {"x", "Enter", "y", "C-z", "C-z", "C-z", "C-y"}, "<P>abx</P>"},
        {"Ctrl+Y with nothing undone", {"x", "C-y"}, "<P>abx</P>"},
    };
    for (const Press& row : rows) {
        SCOPED_TRACE(row.name);
        // The editor's own standard commands, as the program loads them (under the name the other
        // tests' double takes again).
        ScrivanePage page(true, [](CEditorClasses& classes) {
            classes.AddFeature("standard", [] { return std::make_shared<CStandard>(); });
        });
        Scrivane& c = page.ready("");
        ASSERT_TRUE(c.ReadySignalled());
        auto& component = *c.EditingHost()->Component();
        component.setDocumentHTML("<html><body><p>ab</p></body></html>");
        auto& dom = *component.DOM();
        auto text = dom.body()->firstChild()->firstChild()->self();
        dom.selection().setRange({text, 2}, {text, 2});
        for (const std::string key : row.keys) {
            platform::dom::KeyEvent k;
            if (key == "Enter") k.keyCode = 13;
            else if (key.rfind("C-", 0) == 0) {
                k.ctrlKey = true;
                k.shiftKey = key.rfind("C-S-", 0) == 0;
                k.keyCode = std::toupper(static_cast<unsigned char>(key.back()));
                // The editor's own shortcut runs the command: the component's handling is not
                // what the writer gets.
                ASSERT_NE(EditorShortcutAt(k.keyCode, true, false, k.shiftKey), nullptr) << key;
            } else {
                component.typeText(key);
                continue;
            }
            component.pressKey(k);
            page.loop.Advance(platform::ui::Millis(10));
        }
        EXPECT_EQ(dom.body()->innerHTML(), row.body);
    }
}

// Every key the editing component has a command for is one of the editor's shortcuts, of the
// editor's command of that name: the component's table decides both.
TEST(ScrivaneKeys, TheComponentsCommandKeysAreTheEditorsShortcuts) {
    for (const auto& k : platform::dom::commandKeys()) {
        SCOPED_TRACE(k.keyCode);
        const EditorShortcut* shortcut = EditorShortcutAt(k.keyCode, true, false, k.shift);
        ASSERT_NE(shortcut, nullptr);
        EXPECT_FALSE(shortcut->onKeyUp);
    }
    EXPECT_STREQ(EditorShortcutAt('Y', true, false, false)->command, "cmdredo");
    EXPECT_STREQ(EditorShortcutAt('Z', true, false, true)->command, "cmdredo");
    EXPECT_STREQ(EditorShortcutAt('Z', true, false, false)->command, "cmdundo");
}
