// SpellDialogSnapshot_test.cpp - the spelling dialog of a real dialog check shown in Qt offscreen,
// once with the rejected word and its suggestions and once while the user edits the word,
// rendered into PNGs under the build folder for reviewers; Cancel ends the check.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "editor/commands/SpellCheck.h"
#include "editor/commands/frmSpellCheck.h"
#include "editor/control/DhtmlEdit.h"
#include "editor/foundation/Framework.h"
#include "platform/dom/EditingComponent.h"
#include "platform/ui/Prompt.h"
#include "platform/ui/qt/QtRuntime.h"
#include "platform/ui/qt/Snapshot.h"

using namespace scrivane;
using namespace platform::ui::qt;
namespace fs = std::filesystem;

namespace {

// Builds the runtime on the first call and hands back the same one afterwards, since Qt allows a
// single application object per process. The argument count and vector are static because Qt needs
// them to outlive that object.
QtRuntime& runtime() {
    static int argc = 1;
    static char name[] = "scrivane_commands_qt_test";
    static char* argv[] = {name, nullptr};
    // The variable has to be set before the runtime is constructed, as Qt chooses its platform
    // plugin then; the 1 overrides a value inherited from the environment.
    static QtRuntime* instance = [] {
        ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
        return new QtRuntime(argc, argv);
    }();
    return *instance;
}

std::string snapshot(const std::string& name) { return std::string(VORPIX_BINARY_DIR) + "/snapshots/editor/" + name + ".png"; }

}  // namespace

TEST(SpellingDialogWindow, RendersTheWordItsSuggestionsAndAnEditedWord) {
    QtRuntime& rt = runtime();
    fs::path scratch = fs::path(VORPIX_BINARY_DIR) / "test-scratch" / "scrivane_commands_qt";
    // Clears what an earlier run left, so that an old words.dic cannot affect this check.
    fs::remove_all(scratch);

    CFramework fw;
    fw.Loop(&rt.Loop());
    auto prompt = std::make_shared<platform::ui::ScriptedPrompt>();
    fw.Prompt(prompt);
    fw.Config()->OpenConfiguration("<editor><features><spellcheck/></features></editor>");
    auto component = std::make_shared<platform::dom::EditingComponent>();
    component->setDocumentHTML("<html lang=\"en-US\"><body><p>Teh cat sat on the mat.</p></body></html>");
    fw.Editor()->Init(&fw.SurfaceFace(), component, nullptr, nullptr);
    CSpellCheck spell;
    spell.UserWordFile(scratch / "words.dic");
    spell.AttachFramework(&fw);

    SnapshotResult word, edited;
    std::string shown;
    std::vector<std::string> buttons;
    // Posted before the command runs, because ExecCommand returns only once the check has ended;
    // the loop runs this while the dialog is up.
    rt.Loop().Post([&] {
        frmSpellCheck& d = *spell.Dialog();
        shown = d.txtText.Text();
        // Captions are gathered in the order of Controls(), so the comparison below also fixes the
        // buttons' order.
        for (const auto& c : d.Controls())
            if (dynamic_cast<platform::ui::CommandButton*>(c.get())) buttons.push_back(c->Caption());
        word = RenderFormToPng(rt.Loop(), d, snapshot("frmSpellCheck"));
        // Selects all three letters of "Teh", so the typing goes over the word.
        d.txtText.SelStart(0);
        d.txtText.SelLength(3);
        d.txtText.UserType("Thee");
        edited = RenderFormToPng(rt.Loop(), d, snapshot("frmSpellCheck-edited"));
        // Cancel is posted, not clicked here, so this callback returns before the dialog closes.
        rt.Loop().Post([&d] { d.cmdCancel.UserClick(); });
    });
    std::string name = "cmdspellcheck", text;
    std::int32_t data = 0;
    EXPECT_EQ(spell.ExecCommand(name, text, data), 3);
    EXPECT_EQ(shown, "Teh");
    // The dialog's buttons, and no others.
    EXPECT_EQ(buttons, (std::vector<std::string>{"&Ignore", "I&gnore All", "&Change", "Change A&ll", "Cancel"}));
    EXPECT_TRUE(spell.Dialog()->Cancelled());
    EXPECT_TRUE(prompt->shown().empty());
    // No reference image is compared: a changed layout still passes.
    for (const auto* shot : {&word, &edited}) {
        EXPECT_TRUE(shot->written);
        EXPECT_FALSE(shot->blank);
    }
    spell.TerminateReferences();
}
