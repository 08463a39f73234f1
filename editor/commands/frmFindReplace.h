// frmFindReplace.h - frmFindReplace, the find and replace dialog of the editor.
//
// The dialog holds the options of a search (find text, replacement, match case, whole word,
// direction, and the three flags only a command expression sets: no prompts, replace globally,
// stay in the selection), parses a one-line expression such as "/red/blue/gi" into them, says
// whether a text may be searched or matches the find text, and shows the three messages that
// close a search. It does not search: its buttons raise FindNext, Replace and ReplaceAll to its
// owner, which searches whatever it searches (the document, the source view) synchronously inside
// the handler and calls the message members where they apply. Each owner makes one dialog, loads
// it through CFramework::LoadForm, and keeps it: Cancel and the close box only hide it, so the
// texts, options and the two lists of recent entries (10 each, newest first) persist.
//
// Its messages go through the hub's prompt; while one is up every action button is disabled.
#pragma once

#include <cstdint>
#include <string>

#include "editor/foundation/FrameworkForm.h"
#include "platform/com/EventSource.h"
#include "platform/ui/Buttons.h"
#include "platform/ui/Containers.h"
#include "platform/ui/Form.h"
#include "platform/ui/Label.h"
#include "platform/ui/ListControls.h"
#include "platform/ui/Prompt.h"

namespace scrivane {

class frmFindReplace : public platform::ui::Form, public IFrameworkForm {
public:
    // The loop shows the dialog modally; without one it can do everything but that.
    explicit frmFindReplace(platform::ui::MessageLoop* loop = nullptr);

    // Sets the texts and options from an expression: [ignored/]find[/replacement][/flags], "\/"
    // standing for a "/" inside a field; the flags q g s w i u (either case) set no prompts,
    // globally, selection only, whole word, match case off (on when absent), up. Without a flags
    // part all six options are cleared. `findAndReplace` tells whether a replacement was given.
    void ParseExpression(const std::string& expression, bool& findAndReplace);
    bool PromptsDisabled() const { return promptsDisabled_; }
    void PromptsDisabled(bool on) { promptsDisabled_ = on; }
    // 1 to 255 characters, no line break.
    static bool IsFindText(const std::string& text);
    // Clears the expression flags, enables replacing unless read-only, and shows the dialog
    // modally (or brings it forward when it is up).
    void ShowDialog(bool readOnly);
    bool SearchGlobally() const { return searchGlobally_; }
    void SearchGlobally(bool on) { searchGlobally_ = on; }
    bool SearchSelection() const { return searchSelection_; }
    void SearchSelection(bool on) { searchSelection_ = on; }
    bool SearchUp() const;
    // Ignored while the direction is disabled.
    void SearchUp(bool on);
    bool DirectionDisabled() const { return directionDisabled_; }
    // Hides the Direction frame when true.
    void DirectionDisabled(bool on);
    bool MatchWholeWord() const;
    void MatchWholeWord(bool on);
    bool MatchCase() const;
    void MatchCase(bool on);
    // The text is the find text (case as Match case says) and not already the replacement.
    bool IsMatch(const std::string& text) const;
    std::string Text() const { return cmbFind.Text(); }
    void Text(const std::string& text) { cmbFind.Text(text); }
    std::string ReplacementText() const { return cmbReplace.Text(); }
    void ReplacementText(const std::string& text) { cmbReplace.Text(text); }
    // Yes/No "search the rest of the document?"; answered at once (false) while the search stays
    // in the selection, and (true) while prompts are disabled.
    bool ShowContinuePrompt();
    // Nothing while prompts are disabled or a message is up; held while a Replace All series
    // runs (see BeginReplaceAll).
    void ShowDoneMsg();
    void ShowReplacedMsg(std::int32_t nNumReplacements);
    // A Replace All series of its owner: the search that ends it tells nothing of its own; the
    // series' end tells the count, or, when nothing was replaced, that the document was searched.
    // Showing the dialog ends a series left behind.
    void BeginReplaceAll();
    void EndReplaceAll(std::int32_t nNumReplacements);
    void Init() {}
    void Localize(CFramework& framework) override;

    // To the owner.
    platform::com::EventSource<> FindNext;
    platform::com::EventSource<> Replace;
    platform::com::EventSource<> ReplaceAll;

    bool Busy() const { return busy_; }
    bool ReadOnly() const { return readOnly_; }

    platform::ui::Label& lblFindWhat;
    platform::ui::ComboBox& cmbFind;
    platform::ui::Label& lblReplaceWith;
    platform::ui::ComboBox& cmbReplace;
    platform::ui::CheckBox& chkWhole;
    platform::ui::CheckBox& chkCase;
    platform::ui::Frame& fraDir;
    platform::ui::OptionButton& optDir0;  // "Up"
    platform::ui::OptionButton& optDir1;  // "Down"
    platform::ui::CommandButton& cmdNext;
    platform::ui::CommandButton& cmdReplace;
    platform::ui::CommandButton& cmdReplaceAll;
    platform::ui::CommandButton& cmdCancel;

private:
    void build();
    void LoadTexts(CFramework& framework);
    void UpdateButtons();
    static void RememberEntry(platform::ui::ComboBox& box);
    std::int32_t Message(const std::string& text, std::int32_t style);

    bool promptsDisabled_ = false;
    bool searchGlobally_ = false;
    bool searchSelection_ = false;
    bool directionDisabled_ = false;
    bool busy_ = false;
    bool replacingAll_ = false;
    bool doneHeld_ = false;  // the series' last search said the document was searched
    bool readOnly_ = false;
    platform::ui::Prompt* prompt_ = nullptr;
    platform::ui::HeadlessPrompt headless_;
    std::string title_ = "Find and Replace";
    std::string continueText_ = "Finished searching the selection. Do you want to search the rest of the document?";
    std::string doneText_ = "Finished searching the document.";
    std::string foundText_ = "Search text was found. Replacements:";
};

}  // namespace scrivane
