// ToolBarLoaderCore.cpp - checks and results, pictures, the popup table, the context popups and
// the decoding of clicks.
#include "toolbar/ToolBarLoaderCore.h"

#include <cstdio>

#include "platform/com/PassedOver.h"
#include "platform/vb/Conversions.h"
#include "toolbar/CommandItem.h"
#include "toolbar/CustomizationFiles.h"
#include "toolbar/ToolbarItem.h"
#include "toolbar/ToolbarTypes.h"

namespace scrivane {

using platform::com::Variant;

namespace {

bool startsWith(const std::string& s, const char* prefix) { return s.rfind(prefix, 0) == 0; }
// Counts positions from 1. A name shorter than from1 gives an empty string, where substr alone
// would throw, so the prefix tests below accept names of any length.
std::string chars(const std::string& s, std::size_t from1, std::size_t count) {
    return from1 - 1 < s.size() ? s.substr(from1 - 1, count) : std::string();
}

// The image name of a new command and whether it is one of the control's bitmaps.
std::pair<std::string, bool> ResolveCommandImage(const std::string& name) {
    // A name counts as a file path when it starts with two backslashes or a slash, or has a colon
    // as its second character, as in "C:\a.bmp". Paths are passed on as they are, with false. Any
    // other non-empty name that is not a bitmap resource falls back to "Default".
    const bool picturePath = startsWith(name, "\\\\") || (name.size() > 1 && name[1] == ':') || startsWith(name, "/");
    if (picturePath) return {name, false};
    if (IsBitmapResource(name)) return {name, true};
    if (name.empty()) return {"", false};
    return {"Default", true};
}

// The engine for an item that lives only inside one call: shared without being owned.
std::shared_ptr<BarEngine> borrowed(BarEngine& e) { return std::shared_ptr<BarEngine>(std::shared_ptr<void>(), &e); }

}  // namespace

// ContextTable starts with one blank row at index 0. Every search of the table begins at 1, and
// ClearContextEntries restores this state.
CToolBarLoaderCore::CToolBarLoaderCore() : ToolManager_(std::make_shared<CToolManager>()), ContextTable(1) {}

bool CToolBarLoaderCore::IsToolbarEntry(const std::string& n) { return chars(Bare(n), 1, 8) == "_zTBBar_"; }
bool CToolBarLoaderCore::IsContextEntry(const std::string& n) { return chars(Bare(n), 1, 8) == "_zTBCtx_"; }
// Looks only at characters 9 to 13, not at the prefix before them. Callers must have established
// IsContextEntry first; the same holds for IsTBCtxListboxItem.
bool CToolBarLoaderCore::IsContextListEntry(const std::string& n) { return chars(Bare(n), 9, 5) == "list_"; }
bool CToolBarLoaderCore::IsTBCtxListboxItem(const std::string& n) { return chars(Bare(n), 9, 8) == "_zTBItm_"; }

// Takes the command name out of a context entry: "_zTBCtx_Bold" gives "Bold", and
// "_zTBCtx_list_Fonts" gives "Fonts" once the five characters of "list_" are dropped too. Any
// other name gives an empty string.
std::string CToolBarLoaderCore::ContextCommandName(const std::string& n) {
    if (!IsContextEntry(n)) return {};
    std::string rest = Bare(n).substr(8);
    if (IsContextListEntry(n)) rest = rest.substr(5);
    return rest;
}

// The number follows two prefixes of eight characters each, so "_zTBCtx__zTBItm_3" gives "3".
std::string CToolBarLoaderCore::ListEntryNumber(const std::string& n) {
    return IsTBCtxListboxItem(n) ? Bare(n).substr(16) : std::string();
}

// ToolManager_ is null once ReleaseToolManager has run, so calls that arrive later answer 0 here.
std::int16_t CToolBarLoaderCore::ToolbarCount(BarEngine& e) { return ToolManager_ ? ToolManager_->ToolbarCount(e) : 0; }
std::int16_t CToolBarLoaderCore::CommandCount(BarEngine& e) { return ToolManager_ ? ToolManager_->CommandCount(e) : 0; }

// An exception from the manager becomes 0, so a popup that cannot be shown does not interrupt the
// click handling that asked for it.
std::int16_t CToolBarLoaderCore::QuickPopup(BarEngine& e, const std::string& band, const std::string& relative) {
    if (!ToolManager_) return 0;
    try {
        return ToolManager_->ShowPopup(e, band, relative);
    } catch (...) {
        return 0;
    }
}

void CToolBarLoaderCore::RefreshDisplay(BarEngine& e) {
    if (ToolManager_) ToolManager_->DisplayChanges(e, nullptr, false);
}

void CToolBarLoaderCore::CompactDisplay(BarEngine& e, std::int16_t, std::int16_t) {
    if (ToolManager_) ToolManager_->CompactDisplay(e);
}

void CToolBarLoaderCore::CalculateOptimumArea(BarEngine& e, std::int16_t, std::int16_t& height) {
    if (ToolManager_) ToolManager_->CalculateArea(e, height);
}

std::int16_t CToolBarLoaderCore::ToolbarCreate(BarEngine& e, const std::string& name, const std::string& caption,
                                               std::int32_t align, std::int32_t style, std::int32_t options,
                                               std::int32_t position, const std::string& parent) {
    if (!ToolManager_) return 0;
    // Set before the toolbar is created, so it stays set when creation fails. It is a plain
    // pointer that owns nothing; ReleaseToolManager clears it.
    ActiveMenu = &e;
    try {
        return ToolManager_->CreateToolBar(e, name, caption, align, style, options, position, parent);
    } catch (...) {
        return 0;
    }
}

std::int16_t CToolBarLoaderCore::ToolbarModify(BarEngine& e, const std::string& name, std::int32_t modification) {
    if (!ToolManager_) return 0;
    // Deleting from a control without toolbars counts as done; every other modification reports
    // that there are none.
    if (ToolManager_->Count() <= 0) return modification == etbToolbarModifyDelete ? etbErrorNone : etbErrorNoToolbars;
    switch (modification) {
    case etbToolbarModifyDelete: return ToolManager_->DeleteToolBar(e, name);
    case etbToolbarModifyHide: return ToolManager_->ShowToolBar(e, name, false);
    case etbToolbarModifyShow: return ToolManager_->ShowToolBar(e, name, true);
    // Clearing passes an empty command name together with the toolbar's name, and does not go
    // through DeleteToolBar.
    case etbToolbarModifyClear: return ToolManager_->DeleteCommand(e, "", name, -1);
    default: return etbErrorNone;
    }
}

std::int16_t CToolBarLoaderCore::AddButton(BarEngine& e, const std::string& command, const std::string& caption,
                                           const std::string& tip, const std::string& image, std::int32_t options,
                                           std::int32_t itemType, const std::string& toolbar, const std::string& popup,
                                           std::int32_t listWidth, std::int16_t position) {
    if (!ToolManager_) return 0;
    if (ToolManager_->Count() <= 0) return etbErrorNoToolbars;
    std::pair<std::string, bool> resolved{"", false};
    // Separators and placeholders take the "blank" image whatever image the caller passed.
    if (itemType == etbStyleSeparator || itemType == etbStylePlaceholder)
        resolved = ResolveCommandImage("blank");
    else if (!image.empty())
        resolved = ResolveCommandImage(image);
    std::string c = caption, t = tip;
    std::int32_t o = options;
    auto result = ToolManager_->AddCommand(e, command, c, t, resolved.first, o, itemType, toolbar, resolved.second,
                                           listWidth, position);
    // The popup is recorded only after the command was added, so a refused command leaves no row
    // behind.
    if (result == etbErrorNone && !popup.empty()) RecordPopupEntry(command, popup, toolbar);
    return result;
}

std::int16_t CToolBarLoaderCore::ButtonModify(BarEngine& e, const std::string& command, std::int32_t modification,
                                              const std::string& toolbar, std::int16_t index) {
    if (!ToolManager_) return 0;
    // A delete that names neither a command nor a toolbar means everything. It is handled before
    // the count check, so the popup table is emptied even when no toolbar exists.
    if (command.empty() && modification == etbCmdModifyDelete && toolbar.empty()) {
        RemoveAllCommands(e);
        return etbErrorNone;
    }
    if (ToolManager_->Count() <= 0) return etbErrorNoToolbars;
    switch (modification) {
    case etbCmdModifyDelete:
        // The popup row goes first, whatever DeleteCommand then returns.
        RemovePopupEntries(command, toolbar);
        return ToolManager_->DeleteCommand(e, command, toolbar, index);
    case etbCmdModifyHide:
    case etbCmdModifyShow:
    case etbCmdModifyStatePressed:
    case etbCmdModifyStateUnpressed:
    case etbCmdModifyDisable:
    case etbCmdModifyEnable: return ToolManager_->DisplayCommand(e, command, modification, toolbar);
    default: return etbErrorNone;
    }
}

// Needs ToolManager_ to be set, which ButtonModify has checked. Two empty names match every popup
// row in use.
void CToolBarLoaderCore::RemoveAllCommands(BarEngine& e) {
    RemovePopupEntries("", "");
    ToolManager_->DeleteCommand(e, "", "", 0);
}

// ---- popup table

void CToolBarLoaderCore::RecordPopupEntry(const std::string& command, const std::string& popup,
                                          const std::string& toolbar) {
    // The scan ends at the first free row. A command met before that keeps the popup it already
    // has, and when all 32 rows are taken the new entry is dropped.
    for (std::size_t i = 0; i < 32; ++i) {
        auto& r = PopupTable_[i];
        if (r.CommandName == command) return;
        if (!r.InUse) {
            r = {true, command, popup, toolbar, false};
            return;
        }
    }
}

void CToolBarLoaderCore::RemovePopupEntries(const std::string& command, const std::string& toolbar) {
    // The toolbar a command is deleted from is the one it was added to: the entry's ToolbarName.
    for (auto& r : PopupTable_) {
        if (!r.InUse) continue;
        // An empty command or toolbar matches every row. With both given, a row must match both.
        if (!(command.empty() || r.CommandName == command)) continue;
        if (!toolbar.empty() && r.ToolbarName != toolbar) continue;
        r.InUse = false;
        // The name is cleared too because RecordPopupEntry compares names before it looks at
        // InUse; a name left behind would stop the command from being recorded again.
        r.CommandName.clear();
        // A named command ends at its first matching row, while an empty one goes on through the
        // whole table.
        if (!command.empty()) return;
    }
}

bool CToolBarLoaderCore::FindPopupEntry(const std::string& command, std::string& popup) const {
    for (const auto& r : PopupTable_)
        if (r.InUse && r.CommandName == command) {
            popup = r.PopupName;
            return true;
        }
    return false;
}

// True means that the command has a popup attached, not that showing it succeeded, since the
// result of QuickPopup is not looked at. Callers then do not report the click as a command.
bool CToolBarLoaderCore::ShowAttachedPopup(BarEngine& e, const std::string& command) {
    std::string popup;
    if (!FindPopupEntry(command, popup)) return false;
    QuickPopup(e, popup, command);
    return true;
}

void CToolBarLoaderCore::SavePopupRecords(const std::string& name) {
    auto path = CustomizationPath(name, ".pp2");
    if (!path) return;
    std::vector<QuotedValue> values;
    for (std::size_t i = 0; i < 32; ++i) {
        const auto& r = PopupTable_[i];
        if (!r.InUse) continue;
        // Each row in use takes four values in this order, which LoadPopupRecords relies on. Free
        // rows are skipped, so gaps in the table do not reach the file.
        values.push_back({r.CommandName});
        values.push_back({r.PopupName});
        values.push_back({r.ToolbarName});
        values.push_back({"", true, r.Flag});
    }
    WriteQuotedValues(*path, values);
}

void CToolBarLoaderCore::LoadPopupRecords(const std::string& name) {
    auto path = CustomizationPath(name, ".pp2");
    if (!path) return;
    auto values = ReadQuotedValues(*path);
    // Without a readable file the table keeps its present rows.
    if (!values) return;
    // Records beyond the table's room are dropped.
    std::size_t entry = 0;
    // Four values make one row, and an incomplete group at the end is ignored: nine values fill
    // two rows, because at i = 8 the test 11 < 9 fails.
    for (std::size_t i = 0; i + 3 < values->size() && entry < PopupTable_.size(); i += 4, ++entry) {
        const auto& v = *values;
        // A fourth value that is not a Boolean counts as false.
        PopupTable_[entry] = {true, v[i].text, v[i + 1].text, v[i + 2].text, v[i + 3].isBoolean && v[i + 3].boolean};
    }
}

void CToolBarLoaderCore::DeletePopupRecords(const std::string& name) {
    if (auto path = CustomizationPath(name, ".pp2")) std::remove(path->c_str());
}

std::int16_t CToolBarLoaderCore::SaveCustomize(BarEngine& e, const std::string& name) {
    if (!ToolManager_) return 0;
    // Tested first, so a refused name touches neither the popup file nor the manager. The value
    // returned below reflects the manager's save alone.
    if (!CustomizationPath(name, ".skv")) return etbErrorNoToolbars;
    SavePopupRecords(name);
    return ToolManager_->SaveCustomize(e, name) ? etbErrorNone : etbErrorNoToolbars;
}

std::int16_t CToolBarLoaderCore::RestoreCustomize(BarEngine& e, const std::string& name,
                                                  const std::function<void()>& clearFirst) {
    if (!ToolManager_) return 0;
    if (!CustomizationPath(name, ".skv")) return etbErrorNoToolbars;
    LoadPopupRecords(name);
    // clearFirst is only handed on here; whether and when it runs is up to the manager.
    return ToolManager_->RestoreCustomize(e, name, clearFirst) ? etbErrorNone : etbErrorNoToolbars;
}

std::int16_t CToolBarLoaderCore::DeleteCustomize(BarEngine& e, const std::string& name) {
    if (!ToolManager_) return 0;
    if (!CustomizationPath(name, ".skv")) return etbErrorNoToolbars;
    DeletePopupRecords(name);
    return ToolManager_->DeleteCustomize(e, name) ? etbErrorNone : etbErrorNoToolbars;
}

void CToolBarLoaderCore::ReleaseToolManager() {
    // Command items share the manager, so dropping this pointer need not destroy it. Its
    // references are therefore released explicitly first.
    if (ToolManager_) ToolManager_->ReleaseReferences();
    ActiveMenu = nullptr;
    ToolManager_.reset();
}

// ---- clicks

bool CToolBarLoaderCore::AffectCommandSelection(BarEngine& e, BarTool& tool, std::int32_t& data, std::string& command,
                                                std::string& caption) {
    if (!ToolManager_) return false;
    // A copy, because ShowCommandPopup still reads the name after ClearContextEntries has had
    // tools deleted.
    const std::string n = tool.name;
    bool result = false;
    try {
        // A click in the toolbar list opens the popup of that toolbar's commands. Nothing was
        // chosen yet, so the result is false and the outputs stay as they were.
        if (IsToolbarEntry(n)) {
            ShowCommandPopup(e, n);
            return false;
        }
        if (IsContextEntry(n)) {
            std::string c = ContextCommandName(n);
            if (IsTBCtxListboxItem(n)) {
                // Applies the choice to the list box and gives the command that owns it. That
                // command is then reported like a direct click, unless a popup attached to it was
                // shown instead.
                c = SelectListEntry(e, n);
                if (auto t = e.findTool(c); t && !ShowAttachedPopup(e, c)) {
                    data = ToolManager_->AffectCommandSelection(e, *t, command, caption);
                    result = true;
                }
                RemoveContextPopups(e);
                return result;
            }
            // A list box in the command popup leads one level further, to a popup of its entries.
            if (IsContextListEntry(n)) {
                ShowListPopup(e, c);
                return false;
            }
            // The command is looked up through ContextTable, so this must come before
            // RemoveContextPopups, which empties the table.
            if (auto t = e.findTool(ContextEntryCommand(n)); t && !ShowAttachedPopup(e, c)) {
                data = ToolManager_->AffectCommandSelection(e, *t, command, caption);
                result = true;
            }
            RemoveContextPopups(e);
            return result;
        }
        if (ShowAttachedPopup(e, n)) return false;
        data = ToolManager_->AffectCommandSelection(e, tool, command, caption);
        return true;
    } catch (...) {
        // When the exception comes after the command was read, for instance while the popups are
        // being removed, result is already true and the selection is still reported.
        return result;
    }
}

// ---- context popups

void CToolBarLoaderCore::ShowToolbarListPopup(BarEngine& e, const std::string& customizeCaption,
                                              const std::string& customizeCommand) {
    if (!ToolManager_) return;
    try {
        PopupProcessing_ = false;
        // Takes away what an earlier context popup left, so the three popups are built anew under
        // their fixed names.
        RemoveContextPopups(e);
        ToolbarCreate(e, kToolbarPopup, "Scrivane Icon Bars", etbCaptionAlignBottom, etbMenuStylePopup, 0,
                      etbLocationNone, "");
        CToolbarItem bars;
        bars.AttachEngine(borrowed(e));
        // The walk is finished before the first button is added, so the additions do not change
        // the control under it.
        std::vector<std::pair<std::string, std::string>> found;
        for (bool more = bars.FirstToolbar(); more; more = bars.NextToolbar())
            found.emplace_back(bars.ToolbarName(), bars.ToolbarCaption());
        if (found.empty()) return;
        for (const auto& [name, caption] : found)
            AddButton(e, "_zTBBar_" + name, caption, "", "", 0, etbStyleDefault, kToolbarPopup, "", 0, -1);
        if (!customizeCaption.empty()) {
            AddButton(e, "_SepBar_TBCtx_", "", "", "", 0, etbStyleSeparator, kToolbarPopup, "", 0, -1);
            // Added under the caller's own command name without a context prefix, so its click is
            // handled like that of an ordinary command.
            AddButton(e, customizeCommand, customizeCaption, "", "", 0, etbStyleDefault, kToolbarPopup, "", 0, -1);
        }
        QuickPopup(e, kToolbarPopup, "");
    } catch (...) {
        platform::com::passOver("the toolbar list popup is shown as far as it was built");
    }
}

void CToolBarLoaderCore::ShowCommandPopup(BarEngine& e, const std::string& entry) {
    // Rows of the previous popup go first; the table then describes only the popup being built.
    ClearContextEntries(e);
    // Drops the eight characters of "_zTBBar_", so "_zTBBar_Main" gives "Main".
    const std::string toolbar = Bare(entry).substr(8);
    ToolbarCreate(e, kCommandPopup, "Scrivane Command Items", etbCaptionAlignBottom, etbMenuStylePopup, 0,
                  etbLocationNone, "");
    CCommandItem item;
    item.ToolbarHost(borrowed(e));
    item.ToolManager(ToolManager_);
    CToolbarItem bar;
    bar.AttachEngine(borrowed(e));
    bar.AssignToolbar(Variant(toolbar));
    std::string name, caption;
    for (bool more = bar.CmdFirstEx(name, caption); more; more = bar.CmdNextEx(name, caption)) {
        item.AssignCommand(Variant(name));
        // Separators and placeholders are copied for their looks only and get no row in
        // ContextTable.
        if (startsWith(name, "_SepBar_")) {
            AddButton(e, "_zTBCtx_" + name, "", "", "", 0, etbStyleSeparator, kCommandPopup, "", 0, -1);
        } else if (startsWith(name, "_Space_")) {
            AddButton(e, "_zTBCtx_" + name, "", "", "", 0, etbStylePlaceholder, kCommandPopup, "", 0, -1);
        } else {
            // The "list_" mark makes a later click open the list popup instead of selecting the
            // command.
            std::string copy = "_zTBCtx_" + std::string(item.CmdType() == etbStyleListBox ? "list_" : "") + name;
            std::string cap = caption, tip = item.CmdToolTipText();
            std::int32_t options = 0;
            if (ToolManager_->AddCommand(e, copy, cap, tip, "", options, etbStyleDefault, kCommandPopup, false, 0, -1) ==
                etbErrorNone) {
                // Ties the copy to the command it stands for, so that ContextEntryCommand can find
                // it on a click.
                RecordContextEntry(copy, item.CmdName());
                // The copy is added with options 0, so a gray original has to pass its state on
                // separately. The "$$" name addresses the copy on the popup.
                if (item.CmdGray()) {
                    CCommandItem copyItem;
                    copyItem.ToolbarHost(borrowed(e));
                    copyItem.ToolManager(ToolManager_);
                    copyItem.AssignCommand(Variant("$$" + copy));
                    copyItem.CmdGray(true);
                }
            }
        }
    }
    QuickPopup(e, kCommandPopup, "");
}

void CToolBarLoaderCore::ShowListPopup(BarEngine& e, const std::string& command) {
    ClearContextEntries(e);
    ToolbarCreate(e, kListPopup, "Scrivane Listbox Items", etbCaptionAlignBottom, etbMenuStylePopup, 0, etbLocationNone,
                  "");
    CCommandItem item;
    item.ToolbarHost(borrowed(e));
    item.ToolManager(ToolManager_);
    item.AssignCommand(Variant(command));
    // For a command that is no list box the popup has been created but is not shown.
    if (item.CmdType() != etbStyleListBox) return;
    const std::string all = item.AllListEntries("|");
    std::size_t start = 0;
    // n counts empty entries too, although they get no button, so the number in a name stays the
    // entry's position in the list. "A||C" gives the numbers 0 and 2.
    for (int n = 0;; ++n) {
        auto bar = all.find('|', start);
        std::string text = all.substr(start, bar == std::string::npos ? std::string::npos : bar - start);
        if (!text.empty()) {
            std::string name = "_zTBCtx__zTBItm_" + std::to_string(n), cap = text, tip = text;
            std::int32_t options = 0;
            if (ToolManager_->AddCommand(e, name, cap, tip, "", options, etbStyleDefault, kListPopup, false, 0, -1) ==
                etbErrorNone)
                RecordContextEntry(name, item.CmdName());
        }
        // The last entry has no delimiter after it, so it is added before the loop ends.
        if (bar == std::string::npos) break;
        start = bar + 1;
    }
    QuickPopup(e, kListPopup, "");
}

// Turns a clicked list entry into a selection: the number in its name becomes the list index of
// the command recorded for it. An empty result means that no row matched or the command could not
// be bound.
std::string CToolBarLoaderCore::SelectListEntry(BarEngine& e, const std::string& entry) {
    const auto n = static_cast<std::int16_t>(std::atoi(ListEntryNumber(entry).c_str()));
    const std::string bare = Bare(entry);
    for (std::size_t i = 1; i < ContextTable.size(); ++i) {
        if (ContextTable[i].ToolName != bare) continue;
        CCommandItem item;
        item.ToolbarHost(borrowed(e));
        item.ToolManager(ToolManager_);
        item.AssignCommand(Variant(ContextTable[i].CommandName));
        if (!item.IsValid()) return {};
        // The index is set before the name is returned, so the list box already holds the choice
        // when the click is reported.
        item.CmdIndex(n);
        return item.CmdName();
    }
    return {};
}

void CToolBarLoaderCore::RecordContextEntry(const std::string& tool, const std::string& command) {
    // Stored in the Bare form, which is also what the lookups compare with.
    ContextTable.push_back({Bare(tool), command});
}

std::string CToolBarLoaderCore::ContextEntryCommand(const std::string& name) const {
    const std::string bare = Bare(name);
    for (std::size_t i = 1; i < ContextTable.size(); ++i)
        if (ContextTable[i].ToolName == bare) return ContextTable[i].CommandName;
    // A name without a row stands for itself.
    return name;
}

void CToolBarLoaderCore::ClearContextEntries(BarEngine& e) {
    if (ContextTable.size() > 1) {
        for (std::size_t i = 1; i < ContextTable.size(); ++i) {
            const auto& r = ContextTable[i];
            if (!startsWith(r.ToolName, "_")) continue;
            // A row does not say which popup holds its tool, so the delete is tried on both and
            // the results are ignored.
            ToolManager_->DeleteCommand(e, "$$" + r.ToolName, kCommandPopup, -1);
            ToolManager_->DeleteCommand(e, "$$" + r.ToolName, kListPopup, -1);
        }
    }
    ContextTable.assign(1, {});
}

void CToolBarLoaderCore::RemoveContextPopups(BarEngine& e) {
    // Must precede the deletes below, since it addresses the copied tools through the popups that
    // hold them.
    ClearContextEntries(e);
    ToolbarModify(e, kToolbarPopup, etbToolbarModifyDelete);
    ToolbarModify(e, kCommandPopup, etbToolbarModifyDelete);
    ToolbarModify(e, kListPopup, etbToolbarModifyDelete);
}

}  // namespace scrivane
