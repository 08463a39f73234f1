// EditHtml.cpp - the edit-HTML feature: its command, state, context-menu entry and the HTML
// dialog's round trip.
#include "editor/commands/EditHtml.h"

#include <exception>

#include "editor/commands/DhtmlSel.h"
#include "editor/commands/frmHtml.h"
#include "editor/control/DhtmlEdit.h"
#include "editor/control/StepRunner.h"
#include "editor/foundation/ContextMenu.h"
#include "editor/foundation/DOMFilterService.h"
#include "editor/foundation/Framework.h"
#include "editor/foundation/Locale.h"
#include "editor/foundation/MsgBox.h"
#include "editor/foundation/Services.h"
#include "platform/com/PassedOver.h"
#include "platform/vb/Strings.h"

namespace scrivane {

namespace ui = platform::ui;
using steps::Try;

// Runs one command that takes the selection's markup through a dialog and back into the editor. A
// status change from the framework switches the command on the bars, while ExecCommand starts
// EditHtml, which goes round between the dialog and MarkupErrors until the markup passes or the
// user cancels. The framework pointer and the status token are set and dropped together; attaching
// releases the old ones first, so a second attach does not leave two handlers connected. Steps
// wrapped in Try may fail without ending the command.
void CEditHtml::AttachFramework(CFramework* framework) {
    ReleaseReferences();
    m_fw = framework;
    if (m_fw) statusToken_ = m_fw->StatusChanged.connect([this] { OnStatusChanged(); });
}

void CEditHtml::ReleaseReferences() {
    // Disconnecting needs the pointer, so it comes before the reset; a token of 0 stands for no
    // connection, and a second release does nothing.
    if (m_fw && statusToken_) Try([&] { m_fw->StatusChanged.disconnect(statusToken_); });
    statusToken_ = 0;
    m_fw = nullptr;
}

std::int32_t CEditHtml::ExecCommand(std::string& strCmdName, std::string&, std::int32_t&) {
    // The caller's string is changed even when the answer is 0: "cmdEditHTML" matches, and another
    // feature's name comes back in lower case too.
    strCmdName = platform::vb::LCase(strCmdName);
    if (!m_fw || !m_fw->IsStateWYSIWYG() || strCmdName != "cmdedithtml") return 0;
    EditHtml();
    return 3;
}

std::int32_t CEditHtml::QueryStatus(std::string& strCommand) {
    for (const auto& command : m_colCommands)
        if (command == strCommand) return m_fw && m_fw->IsStateWYSIWYG() ? COMMAND_ENABLED : COMMAND_DISABLED;
    return COMMAND_NOTSUPPORTED;
}

void CEditHtml::OnStatusChanged() {
    CTBCreator* menus = m_fw ? m_fw->Menus() : nullptr;
    if (!menus) return;
    // A read-only document turns the command off as well; without an editor the view alone
    // decides.
    const bool on = m_fw->IsStateWYSIWYG() && !(m_fw->HasEditor() && m_fw->Editor()->ReadOnly());
    for (const auto& command : m_colCommands) {
        if (!menus->AllCmdStateInfo().Exists(command)) continue;
        if (on) menus->AllCmdStateInfo().Item(command)->Enable();
        else menus->AllCmdStateInfo().Item(command)->Disable();
    }
}

void CEditHtml::AddContextMenu(CContextMenu* contextMenu) {
    try {
        if (!contextMenu || !m_fw || !m_fw->IsStateWYSIWYG()) return;
        CDhtmlEdit* editor = m_fw->Editor();
        if (!editor || editor->ReadOnly() || !editor->Selection()) return;
        // A selection whose markup is too long for the length raises, and no entry is added.
        if (editor->Selection()->RawHTMLLength() != 0)
            contextMenu->AddLocalized("mnuEHtm", "Edit HTML...", "cmdedithtml", false);
        else
            contextMenu->AddLocalized("mnuIHtm", "Insert HTML...", "cmdedithtml", false);
    } catch (const std::exception&) {
        platform::com::passOver("no HTML entry is added to the context menu");
    }
}

std::vector<std::string> CEditHtml::MarkupErrors(const std::string& html) const {
    std::vector<std::string> errors;
    // Without the service, or when a step fails before the check is done, the list stays empty,
    // and EditHtml then inserts the markup.
    Try([&] {
        auto clean = std::dynamic_pointer_cast<ICleanHtml>(m_fw->ServiceClass(modServiceNames::ServiceName(1)));
        if (!clean) return;
        // Read as the surface takes it in: custom tags and server blocks protected first.
        std::string prepared = html;
        // Only this copy is prepared; EditHtml inserts the text as it stands in the dialog.
        if (auto filter = std::dynamic_pointer_cast<CDOMFilterService>(m_fw->ServiceClass(modServiceNames::ServiceName(2))))
            Try([&] { filter->ReadyHtmlForDOM(prepared); });
        errors = clean->MarkupErrors(prepared);
    });
    return errors;
}

void CEditHtml::EditHtml() {
    CDhtmlEdit* editor = nullptr;
    Try([&] { editor = m_fw ? m_fw->Editor() : nullptr; });
    if (!editor) return;
    std::string text;
    Try([&] { text = editor->Selection()->HTML(); });
    frmHtml dialog(m_fw->Loop());
    // Points at a local object, so it must be cleared before this method returns.
    dialog_ = &dialog;
    Try([&] { m_fw->LoadForm(dialog); });
    if (!text.empty()) dialog.TextHTML.Text(text);
    dialog.Init();
    for (;;) {
        Try([&] { dialog.Show(dialog.Loop() ? ui::Modality::Modal : ui::Modality::Modeless); });
        if (dialog.Cancelled()) break;
        std::string html = dialog.TextHTML.Text();
        const std::vector<std::string> errors = MarkupErrors(html);
        if (errors.empty()) {
            Try([&] { editor->InsertFragmentHTML(html, true); });
            break;
        }
        // Nothing goes in: the user sees why and gets the text back to mend.
        Try([&] {
            const CLocale* locale = m_fw->Locale();
            std::string message = locale ? locale->LocalizeString("htmErr", "The HTML cannot be inserted until these errors are fixed:")
                                         : std::string("The HTML cannot be inserted until these errors are fixed:");
            message += "\r\n";
            // Each error brings its own line break; together with the one added above, the first
            // error follows an empty line.
            for (const auto& e : errors) message += "\r\n" + e;
            const std::string title = locale ? locale->LocalizeString("htm", "HTML") : std::string("HTML");
            if (ui::Prompt* prompt = m_fw->Prompt()) modMsgBox::ShowMessageBox(*prompt, message, ui::mb::IconExclamation, title);
        });
        // Without a loop the form is shown modeless and Show does not wait for the user, so
        // another pass would check the same text again without end.
        if (!dialog.Loop()) break;
    }
    // Unloading waits until the loop is left, since each pass shows the same form and reads its
    // text box.
    Try([&] { dialog.Unload(); });
    dialog_ = nullptr;
}

}  // namespace scrivane
