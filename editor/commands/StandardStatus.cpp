// StandardStatus.cpp - the standard feature's part of a status refresh (enabled, latched, the list
// entries that match the selection), the state of one command, and its context-menu entries.
#include <exception>

#include "editor/commands/DhtmlSel.h"
#include "editor/commands/Standard.h"
#include "editor/control/DhtmlEdit.h"
#include "editor/control/StepRunner.h"
#include "editor/foundation/ContextMenu.h"
#include "editor/foundation/Framework.h"
#include "editor/foundation/StylesheetFace.h"
#include "editor/foundation/TBCreator.h"
#include "platform/dom/EditingComponent.h"
#include "platform/vb/Conversions.h"
#include "toolbar/CommandItem.h"
#include "toolbar/ToolbarTypes.h"

namespace scrivane {

namespace decmd = platform::dom::decmd;
using steps::Try;

namespace {

// Commands of other types are not asked for a state of their own: they reach the last branch of
// OnStatusChanged, which enables them by the editing mode alone.
bool HasOwnState(std::int32_t type) { return type == etbStyleToggle || type == etbStyleListBox; }

// The commands that switch a display property of the editing component.
bool IsDisplayCommand(const std::string& name) {
    for (const char* c : {"cmdabsolutedropmode", "cmdshowborders", "cmdshowdetails", "cmdsnaptogrid"})
        if (name == c) return true;
    return false;
}

// Pairs a command that sets a value with the one that reads it back, so UpdateList can show the
// current value. Commands without such a partner give 0, on which UpdateList returns without
// touching the item.
std::int32_t QueryIdOf(std::int32_t id) {
    switch (id) {
    case decmd::SetBackColor: return decmd::GetBackColor;
    case decmd::SetBlockFmt: return decmd::GetBlockFmt;
    case decmd::SetFontName: return decmd::GetFontName;
    case decmd::SetFontSize: return decmd::GetFontSize;
    case decmd::SetForeColor: return decmd::GetForeColor;
    default: return 0;
    }
}

}  // namespace

// Refreshes the table row by row, each in a Try of its own, so that a row whose query fails does
// not keep the later ones from being refreshed. Nothing happens without a framework, and the rows
// need both the menus and the editing component.
void CStandard::OnStatusChanged() {
    if (!m_fw) return;
    CTBCreator* menus = m_fw->Menus();
    // The flag is set before the build, so a status change arriving while the table is being built
    // does not start a second build.
    if (!m_bCommandsBuilt) {
        m_bCommandsBuilt = true;
        BuildCommandTable(menus);
    }
    if (!menus || !m_objEdit) return;
    const bool readOnly = m_objEdit->ReadOnly();
    const bool wysiwyg = m_fw->IsStateWYSIWYG();
    for (auto& row : m_aCommands) {
        Try([&] {
            // In a read-only document a row not marked for it is disabled without asking the
            // component for a status.
            if (readOnly && !row.bReadOnlyCommand) {
                menus->RequestStatus(row.strMenuCommand, false);
                return;
            }
            // The sources are tried in a fixed order: the component's command id, then the
            // document command, then the name behind an "xcmd" prefix, so "xcmdunderline" asks for
            // "underline". A row with an id therefore never gets as far as its document command.
            if (row.strDECommand >= 1 && HasOwnState(row.eCmdType)) {
                UpdateRow(row, m_objEdit->EditorCommandStatus(row.strDECommand), true, true);
            } else if (!row.strDocCommand.empty() && HasOwnState(row.eCmdType)) {
                UpdateRow(row, m_objEdit->QueryDocCommandStatus(row.strDocCommand), false, false);
            } else if (row.strMenuCommand.compare(0, 4, "xcmd") == 0 && HasOwnState(row.eCmdType)) {
                UpdateRow(row, m_objEdit->QueryDocCommandStatus(row.strMenuCommand.substr(4)), false, false);
            } else if (HasOwnState(row.eCmdType) && IsDisplayCommand(row.strMenuCommand)) {
                // The component's display properties latch their buttons as they stand.
                std::string name = row.strMenuCommand;
                // QueryStatus takes its argument by non-const reference, so it gets a copy and the
                // table's own name stays as it is.
                UpdateRow(row, QueryStatus(name), false, false);
            } else {
                menus->RequestStatus(row.strMenuCommand, wysiwyg);
                // The style list is refilled before the caption is set, and both use the same
                // element. Without a selection object that element is null.
                if (wysiwyg && row.strMenuCommand == "cmdselstyle" && m_objStylesheet) {
                    CDhtmlSel* sel = m_objEdit->Selection();
                    platform::dom::ElementPtr element = sel ? sel->Element() : nullptr;
                    m_objStylesheet->RefreshStyleList(element);
                    if (auto item = menus->CommandItem("cmdselstyle"))
                        item->CmdText(m_objStylesheet->StyleCaptionOf(element));
                }
            }
        });
    }
}

// Reads a status as a scale: 0 changes nothing on the toolbar, 1 and 2 disable, 3 and up enable,
// and exactly 7 also latches. Only a toggle stores its status, so a repeated 7 stops at the first
// line. A list box goes on each time its status is unchanged, because the value it shows may
// differ after the caret has moved.
void CStandard::UpdateRow(StandardCommandInfo& row, std::int32_t status, bool listUpdate, bool componentRow) {
    if (status == row.lCurrentState) return;
    if (row.eCmdType == etbStyleToggle) row.lCurrentState = status;
    if (status == 0) return;
    CTBCreator* menus = m_fw->Menus();
    auto item = menus->CommandItem(row.strMenuCommand);
    if (!item || !item->CmdVisible()) return;
    if (status < 3) {
        menus->RequestStatus(row.strMenuCommand, false);
    } else {
        // A component row also needs WYSIWYG mode to be enabled. The other rows are taken at their
        // word; for the display commands QueryStatus has already worked the mode into the status.
        menus->RequestStatus(row.strMenuCommand, componentRow ? m_fw->IsStateWYSIWYG() : true);
        // Filling the list has its own Try, so a value that cannot be read still lets the latch
        // below be set.
        if (listUpdate) Try([&] { UpdateList(row); });
    }
    item->CmdToggledOn(status == 7);
}

// Shows the value at the selection in the toolbar item. The reading command must itself report at
// least 3, otherwise the item keeps what it shows. For colors, font name and font size a status of
// 11 clears the choice with index -1 instead of reading a value.
void CStandard::UpdateList(StandardCommandInfo& row) {
    const std::int32_t query = QueryIdOf(row.strDECommand);
    if (query == 0) return;
    const std::int32_t q = m_objEdit->EditorCommandStatus(query);
    if (q < 3) return;
    auto item = m_fw->Menus()->CommandItem(row.strMenuCommand);
    if (!item) return;
    // The value is fetched only where a case calls this, so the branches that clear the choice run
    // no command.
    auto value = [&] { return platform::vb::CStr(m_objEdit->ExecEditorCommand(query, 0)); };
    switch (row.strDECommand) {
    case decmd::SetBackColor:
    case decmd::SetForeColor:
        if (q == 11) item->CmdIndex(-1);
        else item->CmdIndex(ColorListPosition(row.strDECommand == decmd::SetBackColor ? m_backColors : m_fontColors, value()));
        break;
    case decmd::SetBlockFmt: item->CmdText(BlockFormatCaption(value())); break;
    case decmd::SetFontName:
        if (q == 11) item->CmdIndex(-1);
        else item->CmdText(value());
        break;
    case decmd::SetFontSize:
        if (q == 11) {
            item->CmdIndex(-1);
        } else {
            // Val takes the leading number of the text and gives 0 when there is none, so CInt
            // does not meet text it cannot convert. The position is then lowered by one for the
            // list index: position 3 selects index 2, and position 0 would give -1, no choice.
            const std::int16_t size = platform::vb::CInt(platform::com::Variant(platform::vb::Val(value())));
            item->CmdIndex(static_cast<std::int16_t>(FontSizePosition(size) - 1));
        }
        break;
    default: break;
    }
}

// Answers with the status numbers UpdateRow reads. A command without a component id is looked for
// among the display properties, then in the command table, then by its "xcmd" prefix; a name found
// nowhere gives 0.
std::int32_t CStandard::QueryStatus(std::string& strCommand) {
    const std::int32_t id = CommandId(strCommand);
    if (!m_objEdit) return 0;
    if (id == 0) {
        const bool wysiwyg = WYSIWYG();
        // Outside WYSIWYG the answer is 1, disabled, whatever the property holds. Within it, 7
        // stands for on and 3 for off.
        auto flag = [&](bool on) { return !wysiwyg ? 1 : on ? 7 : 3; };
        if (strCommand == "cmdabsolutedropmode") return flag(m_objEdit->AbsoluteDropMode());
        if (strCommand == "cmdshowborders") return flag(m_objEdit->ShowBorders());
        if (strCommand == "cmdshowdetails") return flag(m_objEdit->ShowDetails());
        if (strCommand == "cmdsnaptogrid") return flag(m_objEdit->SnapToGrid());
        if (strCommand == "cmdsnaptogridx") return flag(m_objEdit->SnapToGridX() != 0);
        if (strCommand == "cmdsnaptogridy") return flag(m_objEdit->SnapToGridY() != 0);
        if (const StandardCommandInfo* row = Row(strCommand)) return m_objEdit->QueryDocCommandStatus(row->strDocCommand);
        if (strCommand.compare(0, 4, "xcmd") == 0) return m_objEdit->QueryDocCommandStatus(strCommand.substr(4));
        return 0;
    }
    std::int32_t s = m_objEdit->EditorCommandStatus(id);
    // A command that is merely enabled counts as disabled outside WYSIWYG, since 1 lies below the
    // 3 from which a button is enabled.
    if (s == 3 && !WYSIWYG()) s = 1;
    // Asking for the block format has a side effect: when the format can be read, its caption is
    // also written into the toolbar item.
    if (s >= 3 && id == decmd::SetBlockFmt && m_objEdit->EditorCommandStatus(decmd::GetBlockFmt) >= 3) {
        CTBCreator* menus = m_fw ? m_fw->Menus() : nullptr;
        if (auto item = menus ? menus->CommandItem(strCommand) : nullptr; item && item->IsValid())
            item->CmdText(BlockFormatCaption(platform::vb::CStr(m_objEdit->ExecEditorCommand(decmd::GetBlockFmt, 0))));
    }
    return s;
}

void CStandard::AddContextMenu(CContextMenu* menu) {
    if (!menu || !WYSIWYG()) return;
    CLocale* locale = m_fw->Locale();
    // Starts from the English text, which stays in place when there is no locale or the lookup
    // fails, so an entry is never lost for want of a translation.
    auto caption = [&](const char* key, const char* text) {
        std::string localized = text;
        Try([&] {
            if (locale) localized = locale->LocalizeString(key, text, false);
        });
        return localized;
    };
    // Each query runs in its own Try and its flag starts false, so a query that fails leaves out
    // just its own entry.
    bool cut = false, copy = false, paste = false, pasteText = false;
    Try([&] { cut = IsCommandAvailable("cmdcut"); });
    Try([&] { copy = IsCommandAvailable("cmdcopy"); });
    Try([&] { paste = IsCommandAvailable("cmdpaste"); });
    Try([&] { pasteText = IsCommandAvailable("cmdpastetext"); });
    Try([&] { menu->AddSeparator(); });
    if (cut) Try([&] { menu->Add(caption("mnuCut", "Cut"), "cmdcut", false); });
    if (copy) Try([&] { menu->Add(caption("mnuCp", "Copy"), "cmdcopy", false); });
    if (paste) Try([&] { menu->Add(caption("mnuPas", "Paste"), "cmdpaste", false); });
    if (pasteText) Try([&] { menu->Add(caption("cmdPasTxt", "Paste Text"), "cmdpastetext", false); });
    // Select All is not queried itself; it comes along as soon as one of the four clipboard
    // commands is available.
    if (cut || copy || paste || pasteText)
        Try([&] {
            menu->AddSeparator();
            menu->Add(caption("mnuSelA", "Select All"), "cmdselectall", false);
        });
    bool clean = false, hyperlink = false;
    Try([&] { clean = IsCommandAvailable("cmdclean"); });
    if (clean)
        Try([&] {
            menu->AddSeparator();
            menu->Add(caption("mnuClean", "Clean HTML"), "cmdclean", false);
            // The command was just found available, so its entry must not appear gray.
            if (auto item = menu->Item(std::string("cmdclean"))) item->CmdGray(false);
        });
    Try([&] { hyperlink = IsCommandAvailable("cmdhyperlink"); });
    if (hyperlink)
        Try([&] {
            menu->AddSeparator();
            menu->Add(caption("mnuHyp", "Hyperlink..."), "cmdhyperlink", false);
        });
    Try([&] { menu->AddSeparator(); });
}

}  // namespace scrivane
