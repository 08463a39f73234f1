// ViewAsCommands.cpp - the view-as feature's command dispatch, the edit commands and keys of the
// source view, the command states and toggles, and its context-menu entries.
#include <algorithm>

#include "editor/cleaning/SourceBox.h"
#include "editor/cleaning/ViewAs.h"
#include "editor/commands/frmViewAsProperties.h"
#include "editor/control/DhtmlEdit.h"
#include "editor/control/StepRunner.h"
#include "editor/foundation/ContextMenu.h"
#include "editor/foundation/Framework.h"
#include "editor/foundation/Locale.h"
#include "editor/foundation/MenuCmdStateInfo.h"
#include "editor/foundation/MenuCmdStateList.h"
#include "editor/foundation/TBCreator.h"
#include "platform/dom/Clipboard.h"
#include "platform/ui/Form.h"
#include "platform/vb/Strings.h"
#include "toolbar/CommandItem.h"

namespace scrivane {

namespace vb = platform::vb;
using steps::Try;

namespace {

// Carries out the commands, keys and context menu of an editor that switches between a WYSIWYG
// view and a source view. ExecCommand resolves a name, then either changes the view or hands an
// edit to one of the Source methods, and tells its caller whether the command was taken.
// QueryStatus and OnStatusChanged report which commands are available, while IsCommandEnabled adds
// the configuration's own switches for the menu. The framework's current view drives these
// answers, in places together with ReadOnly(). Name lists are compared exactly, so names have to
// be lower-cased before they are looked up.
bool OneOf(const std::string& name, std::initializer_list<const char*> names) {
    return std::any_of(names.begin(), names.end(), [&](const char* n) { return name == n; });
}

// The commands a read-only editor still allows, and those the WYSIWYG view leaves to the
// standard feature.
constexpr std::initializer_list<const char*> kReadOnlyAllowed = {
    "cmdfind", "cmdfindreplace", "cmdfindnext", "cmdcopy", "cmdselectall", "cmdviewasproperties",
    "cmdviewaswysiwyg", "cmdviewashtml", "cmdviewasbodyminimal", "cmdviewaswholeminimal",
    "cmdviewasbodycleanhtml", "cmdviewaswholecleanhtml", "cmdviewasbodyxhtml", "cmdviewaswholexhtml"};
constexpr std::initializer_list<const char*> kViewEnabled = {
    "cmdviewaswysiwyg", "cmdviewashtml", "cmdviewasbodyminimal", "cmdviewaswholeminimal",
    "cmdviewasbodycleanhtml", "cmdviewaswholecleanhtml", "cmdviewasbodyxhtml", "cmdviewaswholexhtml"};
constexpr std::initializer_list<const char*> kSourceOnly = {"cmdfind", "cmdfindreplace", "cmdfindnext",
                                                            "cmdcopy", "cmdselectall", "cmdviewasproperties"};

// What ExecCommand returns: 0 leaves the command to others, 1 recognises it but did nothing, 3
// means it was dispatched.
constexpr std::int32_t kNotMine = 0, kNothingToDo = 1, kDone = 3;

}  // namespace

std::int32_t CViewAs::ExecCommand(std::string& cmdName, std::string& text, std::int32_t& data) {
    if (!m_fw) return kNotMine;
    std::string resolved = cmdName;
    // The resolved copy serves just to recognise view switches. Edit commands are matched on the
    // caller's own name, and cmdName itself stays unchanged.
    ResolveViewCommand(resolved);
    const std::string view = vb::LCase(resolved);
    const std::string name = vb::LCase(cmdName);

    if (m_fw->IsStateWYSIWYG()) {
        if (view == "cmdviewaswysiwyg") return kNothingToDo;
        if (IsSourceForm(view)) {
            ShowSource(view);
            return kDone;
        }
        // These act on the source view, so here they are answered with 1 and no action. A name
        // outside the list, such as cmdclean or cmdselectall, gets 0 instead.
        if (OneOf(name, {"cmdviewasproperties", "cmdfind", "cmdfindreplace", "cmdfindnext", "cmdcut", "cmdcopy",
                         "cmdpaste", "cmdpastetext", "cmdundo", "cmdredo", "cmddelete"}))
            return kNothingToDo;
        return kNotMine;
    }

    if (view == "cmdviewaswysiwyg") {
        ShowWysiwyg(view);
        return kDone;
    }
    if (IsSourceForm(view)) return kNothingToDo;
    // data is input and output here: zero passes true to CleanSource, cmdfindreplace stores the
    // number of replacements or a 0/1 result in it, and cmdfindnext stores 1 for a hit and 0 for
    // none.
    if (name == "cmdclean") CleanSource(data == 0);
    else if (name == "cmdviewasproperties") ShowViewPreferences();
    else if (name == "cmdfind") FindInSource({}, data);
    else if (name == "cmdfindreplace") data = FindInSource(text, data);
    else if (name == "cmdfindnext") data = FindNextInSource(text) ? 1 : 0;
    else if (name == "cmdcut") SourceCut();
    else if (name == "cmdcopy") SourceCopy();
    else if (name == "cmdpaste") SourcePaste();
    else if (name == "cmdpastetext") SourcePasteText();
    else if (name == "cmdundo") SourceUndo();
    else if (name == "cmdredo") SourceRedo();
    else if (name == "cmddelete") SourceDelete();
    else if (name == "cmdselectall") SourceSelectAll();
    else return kNotMine;
    // Also reached when a Source method returned early, for example without a source window, so 3
    // does not prove that the text changed.
    return kDone;
}

// A name missing from commands_ is unsupported rather than disabled. The view switches are enabled
// in both views, the rest only while the source shows.
std::int32_t CViewAs::QueryStatus(std::string& command) {
    const std::string name = vb::LCase(command);
    if (std::find(commands_.begin(), commands_.end(), name) == commands_.end()) return COMMAND_NOTSUPPORTED;
    if (OneOf(name, kViewEnabled)) return COMMAND_ENABLED;
    return m_fw && !m_fw->IsStateWYSIWYG() ? COMMAND_ENABLED : COMMAND_DISABLED;
}

void CViewAs::OnStatusChanged() {
    if (!m_fw || !m_fw->Menus()) return;
    CTBCreator& menus = *m_fw->Menus();
    const bool wysiwyg = m_fw->IsStateWYSIWYG();
    const bool readOnly = ReadOnly();
    for (const std::string& name : commands_) {
        // Item(name) is dereferenced below, so commands the menus do not know have to be skipped
        // first.
        if (!menus.AllCmdStateInfo().Exists(name)) continue;
        const std::int16_t shown = wysiwyg ? 0 : 1;
        // toggleState_ remembers the view last shown on the two buttons (0 WYSIWYG, 1 source), so
        // they are toggled once per change of view and not again for each command in the loop.
        if (toggleState_ != shown) {
            toggleState_ = shown;
            Try([&] {
                if (auto item = menus.CommandItem("cmdviewaswysiwyg")) item->CmdToggledOn(wysiwyg);
            });
            Try([&] {
                if (auto item = menus.CommandItem("cmdviewashtml")) item->CmdToggledOn(!wysiwyg);
            });
        }
        CMenuCmdStateInfo& state = *menus.AllCmdStateInfo().Item(name);
        bool on;
        // View switches are on in both views, the kSourceOnly group throughout the source view,
        // and the remaining commands only if the editor is not read-only as well. In a read-only
        // source view cmdcopy is therefore on while cmdcut would be off.
        if (OneOf(name, kViewEnabled)) on = true;
        else if (OneOf(name, kSourceOnly)) on = !wysiwyg;
        else on = !wysiwyg && !readOnly;
        on ? state.Enable() : state.Disable();
    }
}

bool CViewAs::IsCommandEnabled(const std::string& command, const std::string& section) {
    const std::string name = vb::LCase(command);
    // Tested before the configuration, so an option that enables cmdcut cannot bring it back in a
    // read-only editor.
    if (ReadOnly() && !OneOf(name, kReadOnlyAllowed)) return false;
    bool enabled = true;
    if (!m_fw || !m_fw->Config()) return enabled;
    Try([&] {
        CConfigStore& store = *m_fw->Config();
        if (!section.empty()) {
            // The section is selected and then read back. If it did not become the current one,
            // its options are not searched and the default of true stands.
            store.Feature(section);
            if (store.Feature() != section) return;
        }
        std::string option;
        if (!store.FirstOption(option)) return;
        do {
            // In a do-while, continue jumps to the condition, so a skipped option still advances
            // to the next one. The first option with the right name decides.
            if (option != "command" && option != "cmd") continue;
            if (vb::LCase(store.OptionAttribute("name")) != name) continue;
            enabled = store.OptionSwitch("enabled", true);
            return;
        } while (store.NextOption(option));
    });
    return enabled;
}

void CViewAs::AddContextMenu(CContextMenu* menu) {
    if (!menu || !m_fw) return;
    CLocale* locale = m_fw->Locale();
    auto caption = [&](const char* key, const char* text) {
        return Localized(locale, key, text);
    };
    if (m_fw->IsStateWYSIWYG()) {
        const bool a = IsCommandEnabled("cmdviewaswysiwyg", "viewas");
        const bool b = IsCommandEnabled("cmdviewashtml", "viewas");
        // The separator is added only if at least one entry follows it. In both views the last
        // argument of Add is true just for the view now showing.
        if (a || b) menu->AddSeparator();
        if (a) menu->Add(caption("mnuWYS", "View as WYSIWYG"), "cmdviewaswysiwyg", true);
        if (b) menu->Add(caption("mnuHTML", "View as HTML"), "cmdviewashtml", false);
        return;
    }
    struct Entry {
        const char* key;
        const char* text;
        const char* command;
    };
    const Entry editing[] = {{"mnuCut", "Cut", "cmdcut"},
                             {"mnuCp", "Copy", "cmdcopy"},
                             {"mnuPas", "Paste", "cmdpaste"},
                             {"cmdPasTxt", "Paste Text", "cmdpastetext"}};
    bool any = false;
    // In a read-only editor Copy is the only one of the four that can pass IsCommandEnabled; it
    // alone is enough to set any and bring in Select All.
    for (const Entry& e : editing)
        if (IsCommandEnabled(e.command, "standard")) {
            menu->Add(caption(e.key, e.text), e.command, false);
            any = true;
        }
    if (any) {
        menu->AddSeparator();
        menu->Add(caption("mnuSelA", "Select All"), "cmdselectall", false);
    }
    // Clean HTML depends on the read-only state alone; no configuration switch is looked up for
    // it.
    if (!ReadOnly()) {
        menu->AddSeparator();
        menu->Add(caption("mnuClean", "Clean HTML"), "cmdclean", false);
        menu->AddSeparator();
    }
    if (IsCommandEnabled("cmdviewasproperties", "viewas")) {
        menu->AddSeparator();
        menu->Add(caption("mnuVPref", "Preferences..."), "cmdviewasproperties", false);
    }
    if (IsCommandEnabled("cmdviewaswysiwyg", "viewas")) {
        menu->AddSeparator();
        menu->Add(caption("mnuWYS", "View as WYSIWYG"), "cmdviewaswysiwyg", false);
    }
    if (IsCommandEnabled("cmdviewashtml", "viewas")) menu->Add(caption("mnuHTML", "View as HTML"), "cmdviewashtml", true);
}

// The edit commands work only on a bound source view that has a window.
#define SOURCE_WINDOW_OR_RETURN \
    if (!m_fw || !source_ || source_->hWnd() == 0) return

void CViewAs::SourceCut() {
    SOURCE_WINDOW_OR_RETURN;
    source_->Cut();
}

void CViewAs::SourceCopy() {
    SOURCE_WINDOW_OR_RETURN;
    source_->Copy();
}

void CViewAs::SourcePaste() {
    SOURCE_WINDOW_OR_RETURN;
    source_->Paste();
    // Has to follow the paste, so that the format is applied with the new text already in place.
    ApplySourceFormat();
}

void CViewAs::SourcePasteText() {
    if (!source_) return;
    Try([&] { source_->SelText(platform::dom::Clipboard::instance().text()); });
    ApplySourceFormat();
}

void CViewAs::SourceUndo() {
    SOURCE_WINDOW_OR_RETURN;
    // sourceChanged_ must be set as well as the box having a step to undo, so undo does nothing in
    // a source view not yet marked as changed.
    if (!sourceChanged_ || !source_->CanUndo()) return;
    source_->Undo();
    if (prefs_) Try([&] { prefs_->ReadSourceFormat(); });
}

bool CViewAs::SourceCanUndo() const { return m_fw && source_ && source_->hWnd() != 0 && source_->CanUndo(); }

void CViewAs::SourceRedo() {
    SOURCE_WINDOW_OR_RETURN;
    source_->Redo();
}

void CViewAs::SourceDelete() {
    SOURCE_WINDOW_OR_RETURN;
    source_->DeleteSelection();
}

#undef SOURCE_WINDOW_OR_RETURN

void CViewAs::SourceSelectAll() {
    if (!m_fw || !source_) return;
    source_->SelStart(0);
    source_->SelLength(source_->Length());
}

void CViewAs::ShowViewPreferences() {
    // prefs_ may still be empty, so it is loaded first and then checked before the modal form is
    // shown.
    LoadPreferences();
    if (prefs_) Try([&] { prefs_->Show(platform::ui::Modality::Modal); });
}

// The branch for key 86 only reapplies the format; it inserts no text itself.
void CViewAs::HandleSourceKeyUp(std::int16_t keyCode, std::int16_t shift) {
    // The Ctrl bit is tested on its own, so shift == 3 counts as Ctrl too (3 & 2 = 2). Find next,
    // in the last branch, needs shift == 0.
    const bool ctrl = (shift & 2) != 0;
    if (keyCode == 65 && ctrl) SourceSelectAll();
    else if ((keyCode == 70 || keyCode == 72) && ctrl) FindInSource({}, 0);
    else if (keyCode == 86 && ctrl) ApplySourceFormat();
    else if (keyCode == 114 && shift == 0) FindNextInSource({});
}

}  // namespace scrivane
