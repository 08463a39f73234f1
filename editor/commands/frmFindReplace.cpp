// frmFindReplace.cpp - the find and replace dialog's controls, its expression parser, its
// buttons and its messages.
#include "editor/commands/frmFindReplace.h"

#include <vector>

#include "editor/commands/DialogForm.h"
#include "editor/control/StepRunner.h"
#include "editor/foundation/Framework.h"
#include "editor/foundation/Locale.h"
#include "editor/foundation/MsgBox.h"
#include "platform/vb/Strings.h"

namespace scrivane {

namespace ui = platform::ui;
namespace vb = platform::vb;
using steps::Try;

namespace {

// A field of the expression from `position` on: a part ending with "\" is joined with the next
// by a "/", so "\/" does not split. `position` ends past the field.
std::string JoinPart(const std::vector<std::string>& parts, long n, long& position) {
    // The caller must pass a position no greater than n. For "a\/b" the parts are "a\" and "b":
    // the backslash is dropped and the two become "a/b", with the position moved on by two.
    std::string text = parts[static_cast<std::size_t>(position)];
    for (;;) {
        ++position;
        // A backslash at the end of the very last part has nothing to join with, so it stays in
        // the text.
        if (text.empty() || text.back() != '\\' || position > n) break;
        text.pop_back();
        text += "/" + parts[static_cast<std::size_t>(position)];
    }
    return text;
}

// The letter must be given in lower case; its capital is worked out from it, so 'g' finds both "g"
// and "G".
bool HasLetter(const std::string& flags, char letter) {
    for (char c : flags)
        if (c == letter || c == letter - 'a' + 'A') return true;
    return false;
}

}  // namespace

frmFindReplace::frmFindReplace(ui::MessageLoop* loop)
    : ui::Form(loop),
      lblFindWhat(Add<ui::Label>("lblFindWhat")),
      cmbFind(Add<ui::ComboBox>("cmbFind")),
      lblReplaceWith(Add<ui::Label>("lblReplaceWith")),
      cmbReplace(Add<ui::ComboBox>("cmbReplace")),
      chkWhole(Add<ui::CheckBox>("chkWhole")),
      chkCase(Add<ui::CheckBox>("chkCase")),
      fraDir(Add<ui::Frame>("fraDir")),
      optDir0(AddAt<ui::OptionButton>("optDir", 0, &fraDir)),
      optDir1(AddAt<ui::OptionButton>("optDir", 1, &fraDir)),
      cmdNext(Add<ui::CommandButton>("cmdNext")),
      cmdReplace(Add<ui::CommandButton>("cmdReplace")),
      cmdReplaceAll(Add<ui::CommandButton>("cmdReplaceAll")),
      cmdCancel(Add<ui::CommandButton>("cmdCancel")) {
    build();
}

void frmFindReplace::build() {
    MakeDialogForm(*this, "Find And Replace", "findAndRepl", ui::StartUpPosition::CenterScreen, 0, 0, 6960, 2475);

    lblFindWhat.Caption("Fi&nd What:");
    lblFindWhat.Tag("findWhat");
    lblFindWhat.Move(120, 120, 1905, 255);
    cmbFind.Move(2040, 120, 2895, 315);
    lblReplaceWith.Caption("R&eplace With:");
    lblReplaceWith.Tag("findRepW");
    lblReplaceWith.Move(120, 480, 1905, 255);
    cmbReplace.Move(2040, 480, 2895, 315);
    chkWhole.Caption("Match &whole word only");
    chkWhole.Tag("findWhole");
    chkWhole.Move(120, 840, 4095, 375);
    chkCase.Caption("Match &case");
    chkCase.Tag("findCase");
    chkCase.Move(120, 1200, 4095, 375);
    fraDir.Caption("Direction");
    fraDir.Tag("findDir");
    fraDir.Move(120, 1560, 4455, 735);
    optDir0.Caption("&Up");
    optDir0.Tag("findUp");
    optDir0.Move(120, 240, 1815, 375);
    optDir1.Caption("&Down");
    optDir1.Tag("findDn");
    optDir1.Move(2040, 240, 2055, 375);
    // Down is the direction until the user or SearchUp changes it.
    optDir1.Value(true);
    cmdNext.Default(true);
    PlaceButton(cmdNext, "&Find Next", "findNext", 5040, 120, 1850);
    PlaceButton(cmdReplace, "&Replace", "cmdReplace", 5040, 720, 1850);
    PlaceButton(cmdReplaceAll, "Replace &All", "findRepAll", 5040, 1320, 1850);
    cmdCancel.Cancel(true);
    PlaceButton(cmdCancel, "Cancel", "stdCancel", 5040, 1920, 1850);

    OnLoad.connect([this] { UpdateButtons(); });
    cmbFind.OnChange.connect([this] { UpdateButtons(); });
    // Choosing a recent entry puts it into the box as typing does.
    cmbFind.OnClick.connect([this] { UpdateButtons(); });
    // The dialog does no searching of its own: each button records the texts in the lists of
    // recent entries and then raises an event for its listener to act on.
    cmdNext.OnClick.connect([this] {
        RememberEntry(cmbFind);
        FindNext.raise();
    });
    cmdReplace.OnClick.connect([this] {
        RememberEntry(cmbFind);
        RememberEntry(cmbReplace);
        Replace.raise();
    });
    cmdReplaceAll.OnClick.connect([this] {
        RememberEntry(cmbFind);
        RememberEntry(cmbReplace);
        ReplaceAll.raise();
    });
    cmdCancel.OnClick.connect([this] {
        // The focus returns to the find box while the dialog is still visible, so the next showing
        // can start there. A refusal must not keep the dialog from hiding.
        Try([&] { cmbFind.SetFocus(); });
        Hide();
    });
    // The close box hides the dialog; other closes go ahead.
    OnQueryUnload.connect([this](std::int16_t& cancel, std::int16_t mode) {
        // Cancelling the unload keeps the form alive with its recent entries and options. Other
        // kinds of unload are let through, so the form can still be destroyed.
        if (mode != ui::unloadmode::FormControlMenu) return;
        cancel = 1;
        Hide();
    });
}

void frmFindReplace::Localize(CFramework& framework) {
    if (CLocale* locale = framework.Locale()) locale->LocalizeForm(*this);
    LoadTexts(framework);
}

void frmFindReplace::LoadTexts(CFramework& framework) {
    // The prompt is replaced even by null, in which case Message falls back to headless_. Without
    // a locale the texts stay as they are.
    prompt_ = framework.Prompt();
    const CLocale* locale = framework.Locale();
    if (!locale) return;
    title_ = locale->LocalizeString("findAndRepl", "Find and Replace");
    continueText_ = locale->LocalizeString(
        "splContFin", "Finished searching the selection. Do you want to search the rest of the document?");
    doneText_ = locale->LocalizeString("findFinish", "Finished searching the document.");
    foundText_ = locale->LocalizeString("findFound", "Search text was found. Replacements:");
}

// Splits "/find/replace/flags" at each "/". For "/cat/dog/gi" the parts are "", "cat", "dog" and
// "gi", so n is 3: the empty first field is passed over, "cat" is searched for, "dog" replaces it,
// and "gi" searches globally without regard to case. An expression without slashes is all search
// text.
void frmFindReplace::ParseExpression(const std::string& expression, bool& findAndReplace) {
    findAndReplace = false;
    if (expression.empty()) return;
    Try([&] {
        std::vector<std::string> parts;
        std::size_t from = 0;
        for (std::size_t at; (at = expression.find('/', from)) != std::string::npos; from = at + 1)
            parts.push_back(expression.substr(from, at - from));
        parts.push_back(expression.substr(from));
        const long n = static_cast<long>(parts.size()) - 1;
        long position = 0;
        std::string find = JoinPart(parts, n, position);
        // A field before the first slash counts as the search text only if nothing but flags
        // follows: "cat/i" searches for "cat", while "/cat/i" drops its empty first field and
        // takes the second.
        if (position < n) find = JoinPart(parts, n, position);
        if (!find.empty()) Text(find);
        if (position < n) {
            ReplacementText(JoinPart(parts, n, position));
            findAndReplace = true;
        }
        // The position equals n only when one part is left over for the flags. It lies beyond n
        // when the last field used up the final part, as in "cat" or "a\/b". Case is matched when
        // there is a flags part without "i", but not when there is no flags part at all.
        if (position == n) {
            const std::string& flags = parts[static_cast<std::size_t>(n)];
            PromptsDisabled(HasLetter(flags, 'q'));
            SearchGlobally(HasLetter(flags, 'g'));
            SearchSelection(HasLetter(flags, 's'));
            MatchWholeWord(HasLetter(flags, 'w'));
            MatchCase(!HasLetter(flags, 'i'));
            SearchUp(HasLetter(flags, 'u'));
        } else {
            PromptsDisabled(false);
            SearchGlobally(false);
            SearchSelection(false);
            MatchWholeWord(false);
            MatchCase(false);
            SearchUp(false);
        }
    });
}

// Accepts 1 to 255 characters without a line break; an empty text is refused by the lower bound.
bool frmFindReplace::IsFindText(const std::string& text) {
    const long n = vb::Len(text);
    return n >= 1 && n <= 255 && text.find_first_of("\r\n") == std::string::npos;
}

void frmFindReplace::ShowDialog(bool readOnly) {
    // What belongs to one search starts off again at each showing, whereas whole word, case and
    // direction live in the controls and keep their last setting.
    replacingAll_ = doneHeld_ = false;
    promptsDisabled_ = false;
    searchSelection_ = false;
    searchGlobally_ = false;
    readOnly_ = readOnly;
    cmbReplace.Enabled(!readOnly);
    lblReplaceWith.Enabled(!readOnly);
    UpdateButtons();
    // A dialog that is already up is not shown a second time; it only gets the focus back.
    if (Visible()) {
        Try([&] { cmbFind.SetFocus(); });
        return;
    }
    // Without a message loop there is no modal showing: the dialog stays up until hidden.
    Show(Loop() ? ui::Modality::Modal : ui::Modality::Modeless);
}

bool frmFindReplace::SearchUp() const { return optDir0.Value(); }

void frmFindReplace::SearchUp(bool on) {
    // While the direction is disabled a request is ignored, so the buttons keep the choice they
    // had. Otherwise the opposite button is set rather than this one cleared, as one of the pair
    // has to be on.
    if (directionDisabled_) return;
    if (on) optDir0.Value(true);
    else optDir1.Value(true);
}

void frmFindReplace::DirectionDisabled(bool on) {
    directionDisabled_ = on;
    fraDir.Visible(!on);
}

bool frmFindReplace::MatchWholeWord() const { return chkWhole.Value() == ui::check::Checked; }

void frmFindReplace::MatchWholeWord(bool on) { chkWhole.Value(on ? ui::check::Checked : ui::check::Unchecked); }

bool frmFindReplace::MatchCase() const { return chkCase.Value() == ui::check::Checked; }

void frmFindReplace::MatchCase(bool on) { chkCase.Value(on ? ui::check::Checked : ui::check::Unchecked); }

bool frmFindReplace::IsMatch(const std::string& text) const {
    // A text that already equals the replacement exactly is no match. Replacing "cat" by "Cat"
    // without regard to case, "CAT" matches but "Cat" does not, so finished places are not
    // replaced again.
    if (text.empty() || text == ReplacementText()) return false;
    return vb::StrComp(text, Text(), MatchCase() ? vb::CompareMode::Binary : vb::CompareMode::Text) == 0;
}

std::int32_t frmFindReplace::Message(const std::string& text, std::int32_t style) {
    // While a message is up all four buttons are disabled, and the done and replaced messages are
    // suppressed so that they do not stack. The Try makes sure the flag falls again even if
    // showing the message fails; the answer is then OK, which ShowContinuePrompt takes as no.
    busy_ = true;
    UpdateButtons();
    std::int32_t answer = ui::button::OK;
    Try([&] { answer = modMsgBox::ShowMessageBox(prompt_ ? *prompt_ : headless_, text, style, title_); });
    busy_ = false;
    UpdateButtons();
    return answer;
}

bool frmFindReplace::ShowContinuePrompt() {
    // A search limited to the selection never goes on. With prompts disabled any other search goes
    // on without asking.
    if (searchSelection_ || promptsDisabled_) return !searchSelection_;
    return Message(continueText_, ui::mb::YesNo | 256) == ui::button::Yes;
}

void frmFindReplace::ShowDoneMsg() {
    // During Replace All the message is only noted, and EndReplaceAll decides whether it is still
    // wanted.
    if (replacingAll_) {
        doneHeld_ = true;
        return;
    }
    if (promptsDisabled_ || busy_) return;
    Message(doneText_, ui::mb::OK);
}

void frmFindReplace::BeginReplaceAll() {
    replacingAll_ = true;
    doneHeld_ = false;
}

void frmFindReplace::EndReplaceAll(std::int32_t nNumReplacements) {
    // The note is copied and both flags are cleared first; otherwise ShowDoneMsg would hold the
    // message again instead of showing it. Five replacements give only the message with the count,
    // none with a held note gives the done message, and none without a note gives no message.
    const bool done = doneHeld_;
    replacingAll_ = doneHeld_ = false;
    if (nNumReplacements > 0) ShowReplacedMsg(nNumReplacements);
    else if (done) ShowDoneMsg();
}

void frmFindReplace::ShowReplacedMsg(std::int32_t nNumReplacements) {
    if (promptsDisabled_ || busy_) return;
    Message(foundText_ + " " + std::to_string(nNumReplacements), ui::mb::OK);
}

void frmFindReplace::UpdateButtons() {
    // The busy state comes before everything else. Once it ends, the buttons are worked out anew
    // from the find text and the read-only flag, so no earlier state has to be kept.
    if (busy_) {
        for (ui::CommandButton* b : {&cmdNext, &cmdReplace, &cmdReplaceAll, &cmdCancel}) b->Enabled(false);
        return;
    }
    cmdCancel.Enabled(true);
    const bool text = !cmbFind.Text().empty();
    cmdNext.Enabled(text);
    cmdReplace.Enabled(text && !readOnly_);
    cmdReplaceAll.Enabled(text && !readOnly_);
}

// Keeps the newest entry on top. A text already listed in another case, such as "Cat" after "cat",
// is not added and the old entry does not move up.
void frmFindReplace::RememberEntry(ui::ComboBox& box) {
    Try([&] {
        const std::string text = vb::Trim(box.Text());
        if (text.empty()) return;
        for (int i = 0; i < box.ListCount(); ++i)
            if (vb::StrComp(box.List(i), text, vb::CompareMode::Text) == 0) return;
        // The last entry makes room before the new one goes in at the top, so a list of ten stays
        // at ten.
        if (box.ListCount() >= 10) box.RemoveItem(box.ListCount() - 1);
        box.AddItem(text, 0);
    });
}

}  // namespace scrivane
