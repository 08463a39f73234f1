// StandardCommands.cpp - the standard formatting commands run on the editing component.
#include "editor/control/StandardCommands.h"

#include <map>

#include "editor/control/DhtmlEdit.h"
#include "editor/foundation/ContextMenu.h"
#include "editor/foundation/EditorClasses.h"
#include "editor/foundation/Framework.h"
#include "platform/dom/EditingComponent.h"

namespace scrivane {

namespace decmd = platform::dom::decmd;

namespace {

// Without a component there is no snapshot to go back to.
bool CanRestoreSnapshot(CDhtmlEdit& editor) {
    try {
        // An exception counts as "no snapshot", so both running and querying Undo fall back to the
        // component's own undo.
        return editor.CanRestoreUndoSnapshot();
    } catch (...) {
        return false;
    }
}

}  // namespace

// Names are matched exactly, case included. The result 0 is reserved for "not owned", which both
// callers test before they use the number. "cmdclean" is not in the table and gives 0 as well, so
// the callers deal with it first.
std::int32_t StandardCommands::CommandId(const std::string& cmdName) {
    static const std::map<std::string, std::int32_t> ids = {
        {"cmdbold", decmd::Bold},
        {"cmditalic", decmd::Italic},
        {"cmdunderline", decmd::Underline},
        {"cmdundo", decmd::Undo},
        {"cmdredo", decmd::Redo},
        {"cmdcut", decmd::Cut},
        {"cmdcopy", decmd::Copy},
        {"cmdpaste", decmd::Paste},
        {"cmddelete", decmd::Delete},
        {"cmdselectall", decmd::SelectAll},
        {"cmdindent", decmd::Indent},
        {"cmdoutdent", decmd::Outdent},
        {"cmdorderlist", decmd::OrderList},
        {"cmdunorderlist", decmd::UnorderList},
        {"cmdjustifyleft", decmd::JustifyLeft},
        {"cmdjustifycenter", decmd::JustifyCenter},
        {"cmdjustifyright", decmd::JustifyRight},
        {"cmdremoveformat", decmd::RemoveFormat},
        {"cmdunlink", decmd::Unlink},
    };
    auto it = ids.find(cmdName);
    return it == ids.end() ? 0 : it->second;
}

std::int32_t StandardCommands::ExecCommand(std::string& cmdName, std::string&, std::int32_t& data) {
    if (!framework_ || !framework_->HasEditor()) return FEATURE_NOT_HANDLED;
    CDhtmlEdit& editor = *framework_->Editor();
    // This has to come before the table lookup, which would answer 0 and pass the command on as
    // not handled. No cleaning is done here: the branch only reports, handing over true when data
    // is 0, and in a view other than WYSIWYG it answers handled without a message.
    if (cmdName == "cmdclean") {
        if (framework_->IsStateWYSIWYG()) editor.ShowCleanDoneMessage(data == 0);
        return FEATURE_HANDLED;
    }
    const std::int32_t id = CommandId(cmdName);
    if (id == 0) return FEATURE_NOT_HANDLED;
    // Right after a whole-document replacement (a clean) the snapshot is the step back.
    if (id == decmd::Undo && CanRestoreSnapshot(editor)) editor.RestoreUndoSnapshot();
    else editor.ExecEditorCommand(id, 0);
    // The check runs on the document after the paste, so it is skipped when the component flagged
    // an error.
    if (id == decmd::Paste && !editor.domError) editor.CheckHtml();
    return FEATURE_HANDLED;
}

std::int32_t StandardCommands::QueryStatus(std::string& command) {
    if (!framework_ || !framework_->HasEditor()) return COMMAND_NOTSUPPORTED;
    CDhtmlEdit& editor = *framework_->Editor();
    if (command == "cmdclean") return editor.ReadOnly() ? COMMAND_DISABLED : COMMAND_ENABLED;
    const std::int32_t id = CommandId(command);
    if (id == 0) return COMMAND_NOTSUPPORTED;
    // Mirrors the choice made in ExecCommand: as long as a snapshot can be restored, Undo is
    // enabled whatever the component says about its own undo. Change the two together, or the
    // button will disagree with what the command does.
    if (id == decmd::Undo && CanRestoreSnapshot(editor)) return COMMAND_ENABLED;
    return editor.EditorCommandStatus(id);
}

void StandardCommands::AddContextMenu(CContextMenu* contextMenu) {
    if (!contextMenu || !framework_ || !framework_->HasEditor() || !framework_->IsStateWYSIWYG()) return;
    // A read-only document gets no entry, in line with QueryStatus, which reports the command as
    // disabled there.
    if (framework_->Editor()->ReadOnly()) return;
    // Offered where the configuration defines the command.
    CConfigStore* config = framework_->Config();
    if (!config || !config->CommandDefined("cmdclean")) return;
    CLocale* locale = framework_->Locale();
    contextMenu->AddSeparator();
    // Without a locale the built-in English caption is used; with one, the same text is the
    // default handed to the lookup. The entry carries the command name that ExecCommand and
    // QueryStatus recognise.
    if (auto item = contextMenu->Add(locale ? locale->LocalizeString("mnuClean", "Clean HTML") : "Clean HTML",
                                     "cmdclean", false))
        item->CmdGray(false);
    contextMenu->AddSeparator();
}

void registerStandardCommands(CEditorClasses& classes) {
    // The lookup creates a feature just to see whether the name is taken and drops it at once. A
    // second call of this function therefore adds nothing.
    if (classes.CreateFeature("standard")) return;
    // The factory makes a new object on each call, so each created feature holds a framework
    // pointer of its own.
    classes.AddFeature("standard", [] { return std::make_shared<StandardCommands>(); });
}

}  // namespace scrivane
