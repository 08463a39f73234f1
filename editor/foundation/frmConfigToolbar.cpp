// frmConfigToolbar.cpp - the toolbar customization dialog: layout, filling, and the operations on
// the live toolbars.
#include "editor/foundation/frmConfigToolbar.h"

#include <algorithm>

#include "editor/foundation/Framework.h"
#include "editor/foundation/Locale.h"
#include "editor/foundation/MsgBox.h"
#include "editor/foundation/SkipFailureInternal.h"
#include "editor/foundation/TBCreator.h"
#include "platform/com/PassedOver.h"
#include "platform/ui/MessageLoop.h"
#include "platform/vb/Strings.h"

namespace scrivane {

namespace ui = platform::ui;
namespace vb = platform::vb;

namespace {

// Runs a tabbed dialog that edits the live toolbars directly: each change is applied as it is
// made, and closing only records how the dialog ended. Init takes the toolbar control and the
// framework's services, LoadDialog fills the lists, and the handlers connected in WireEvents act
// on them. ListToolbars and ListToolbarNames are parallel, so a row must be added, removed or
// renamed in both at the same index. Rows of the used-commands list count from 1 and are sent as
// toolbar positions, so list and toolbar have to change together.
constexpr int kPageShownLeft = 210;
// Pages that are not current are pushed far to the left instead of being made invisible.
constexpr int kPageAway = -20000;
constexpr std::size_t kMoveLimit = 128;

}  // namespace

// Only builds the dialog: controls, texts, events and the first tab. No toolbar is read until Init
// supplies the toolbar control.
frmConfigToolbar::frmConfigToolbar(ui::MessageLoop& loop, ui::Prompt& prompt) : Form(loop), prompt_(prompt) {
    Name("frmConfigToolbar");
    Caption("Toolbar Customization");
    Tag("tbr");
    BorderStyle(ui::FormBorder::FixedDialog);
    StartUp(ui::StartUpPosition::CenterScreen);
    MinButton(false);
    MaxButton(false);
    ShowInTaskbar(false);
    KeyPreview(true);
    Move(0, 0, 6960, 4920);

    tbsOptions.Tag("x");
    tbsOptions.Move(120, 120, 6720, 4020);
    tbsOptions.Add(0, "toolbars", "&Toolbars");
    tbsOptions.Add(0, "commands", "&Commands");
    tbsOptions.Add(0, "options", "&Options (unused)");
    for (ui::PictureBox* page : {&picOptions0, &picOptions1, &picOptions2}) {
        page->Move(kPageShownLeft, 510, 6480, 3510);
        page->BorderStyle(0);
        page->Tag("x");
    }
    ChkShowTooltips.Caption("&Show Tooltips");
    ChkShowTooltips.Tag("tbrShowTips");
    ChkShowTooltips.Enabled(false);
    ChkShowTooltips.Move(120, 120, 2400, 255);

    // Page 1: the toolbars.
    fraToolbars.Caption("Tool&bars");
    fraToolbars.Tag("tbrBars");
    fraToolbars.Move(0, 0, 4560, 3450);
    ListToolbars.Style(ui::ListBoxStyle::Checkbox);
    ListToolbars.Move(120, 270, 4320, 3060);
    ListToolbarNames.Visible(false);
    ListToolbarNames.Tag("x");
    ListToolbarNames.Move(120, 270, 4320, 3060);
    TextNewToolbarName.Visible(false);
    TextNewToolbarName.BackColor(ui::color::InfoBackground);
    TextNewToolbarName.Tag("x");
    // Lies 30 right of and 15 below the list's corner, over its first row, which is where
    // NewToolbar inserts the entry being named.
    TextNewToolbarName.Move(150, 285, 4260, 285);
    cmdNew.Caption("&New");
    cmdNew.Tag("tbrNew");
    cmdNew.Move(4740, 90, 1620, 375);
    cmdDelete.Caption("&Delete");
    cmdDelete.Tag("tbrDel");
    cmdDelete.Move(4740, 570, 1620, 375);
    cmdReset.Caption("&Reset All");
    cmdReset.Tag("tbrReset");
    cmdReset.Move(4740, 1050, 1620, 375);

    // Page 2: the commands of the current toolbar beside every command.
    fraToolbarSelection.Caption("Tool&bar Commands");
    fraToolbarSelection.Tag("tbrCmds");
    fraToolbarSelection.Move(0, 0, 2640, 3450);
    for (ui::ListView* list : {&ListUsedCommands, &ListAllCommands}) {
        list->View(ui::ListViewMode::List);
        list->MultiSelect(true);
        // The rows stay highlighted when focus moves to a button, so the writer still sees what
        // the button will act on.
        list->HideSelection(false);
    }
    ListUsedCommands.SmallIcons(&ImageListUsedCommands);
    ListUsedCommands.Move(120, 270, 2400, 3060);
    ListAllCommands.SmallIcons(&ImageListAllCommands);
    ListAllCommands.Move(120, 270, 2520, 2250);
    ImageListUsedCommands.Tag("x");
    ImageListAllCommands.Tag("x");
    cmdAdd.Caption("<-- &Add");
    cmdAdd.Tag("tbrAdd");
    cmdAdd.Move(2730, 450, 900, 375);
    cmdRemove.Caption("&Remove -->");
    cmdRemove.Tag("tbrRem");
    cmdRemove.Move(2730, 930, 900, 375);
    cmdMoveUp.Caption("Move &Up");
    cmdMoveUp.Tag("tbrUp");
    cmdMoveUp.Move(2730, 1650, 900, 375);
    cmdMoveDown.Caption("Move &Down");
    cmdMoveDown.Tag("tbrDn");
    cmdMoveDown.Move(2730, 2130, 900, 375);
    fraAllCommands.Caption("All Co&mmands");
    fraAllCommands.Tag("tbrAllCmds");
    fraAllCommands.Move(3720, 0, 2760, 2640);
    lblSelectedToolbar.Caption("Selected Toolbar");
    lblSelectedToolbar.Tag("tbrSelTbr");
    lblSelectedToolbar.Move(3720, 2760, 2760, 255);
    lblSelected.Caption("No toolbar selected.");
    lblSelected.Tag("tbrSel");
    lblSelected.BorderStyle(1);
    lblSelected.Move(3720, 3045, 2760, 345);

    cmdOK.Caption("Close");
    cmdOK.Tag("stdClose");
    cmdOK.Default(true);
    cmdOK.Move(5640, 4230, 1200, 375);

    WireEvents();
    ShowTab();
}

void frmConfigToolbar::WireEvents() {
    OnLoad.connect([this] { StartUp(ui::StartUpPosition::CenterScreen); });
    // Lets go of the toolbar control and the framework's pointers, so a closed dialog needs a new
    // Init before it can work on toolbars again.
    OnUnload.connect([this](std::int16_t&) {
        ToolbarControl_.reset();
        Framework_ = nullptr;
        menus_ = nullptr;
    });
    // Ctrl+Tab moves to the next tab.
    OnKeyDown.connect([this](std::int16_t& keyCode, std::int16_t shift) {
        if (keyCode == ui::key::Tab && shift == ui::shift::Ctrl) {
            // A zero key code marks the key as used, so that the focused control does not act on
            // the Tab as well.
            keyCode = 0;
            NextTab();
        }
    });
    tbsOptions.OnClick.connect([this] { ShowTab(); });

    ListToolbars.OnClick.connect([this] {
        // LoadDialog selects rows while it is still filling, which can raise this event; the flag
        // holds the refresh back until the lists are complete.
        if (ListsLoaded) ShowSelectedToolbar();
    });
    ListToolbars.OnItemCheck.connect([this](std::int16_t index) { ToolbarChecked(index); });
    cmdNew.OnClick.connect([this] { NewToolbar(); });
    cmdDelete.OnClick.connect([this] { DeleteToolbar(); });
    cmdReset.OnClick.connect([this] { ResetAll(); });
    // Enter and Escape accept the caption (Escape does not cancel); they press no button here.
    TextNewToolbarName.OnKeyDown.connect([](std::int16_t& keyCode, std::int16_t) {
        if (keyCode == ui::key::Return || keyCode == ui::key::Escape) keyCode = 0;
    });
    TextNewToolbarName.OnKeyUp.connect([this](std::int16_t& keyCode, std::int16_t) {
        if (keyCode == ui::key::Return || keyCode == ui::key::Escape) CommitNewToolbar();
    });
    TextNewToolbarName.OnLostFocus.connect([this] { CommitNewToolbar(); });

    cmdAdd.OnClick.connect([this] { AddSelectedCommands(0); });
    cmdRemove.OnClick.connect([this] { RemoveSelectedCommands(); });
    cmdMoveUp.OnClick.connect([this] { MoveUp(); });
    cmdMoveDown.OnClick.connect([this] { MoveDown(); });
    // Notes that focus reached Close while a caption was still being typed. The text box commits
    // when it loses focus, and CommitNewToolbar then uses this flag to finish the closing.
    cmdOK.OnGotFocus.connect([this] { CloseAfterNaming = NamingNewToolbar_; });
    cmdOK.OnClick.connect([this] { Close(); });

    ListAllCommands.OnGotFocus.connect([this] { ButtonsForAllCommands(); });
    ListAllCommands.OnItemClick.connect([this](int) { ButtonsForAllCommands(); });
    ListUsedCommands.OnGotFocus.connect([this] { ButtonsForUsedCommands(ListUsedCommands.SelectedItem()); });
    ListUsedCommands.OnItemClick.connect([this](int) { ButtonsForUsedCommands(ListUsedCommands.SelectedItem()); });
    ListUsedCommands.OnKeyUp.connect([this](std::int16_t& keyCode, std::int16_t) {
        if (keyCode == ui::key::Delete) RemoveSelectedCommands();
    });

    // Drag and drop over the two list views: a press without Shift, Ctrl or Alt drags the
    // list's selection; the used list takes drops to add or move, the all list to remove.
    auto wireList = [this](ui::ListView& list, bool isAll) {
        list.OLEDropMode(1);
        list.OnMouseDown.connect([this, isAll, &list](std::int16_t, std::int16_t shift, float, float) {
            if (shift != 0) return;
            BeginDrag(isAll);
            list.OLEDrag();
        });
        list.OnMouseUp.connect([this, &list](std::int16_t, std::int16_t shift, float x, float y) {
            if (shift != 0) ExtendSelection(list, x, y);
        });
        list.OnOLEDragOver.connect([this, isAll](ui::ListView&, float x, float y) {
            dragMoved_ = true;
            if (!isAll) TrackDropTarget(x, y);
        });
        list.OnOLEDragDrop.connect([this, isAll](ui::ListView&, float, float) {
            if (isAll)
                DropOnAll();
            else
                DropOnUsed();
        });
        list.OnOLECompleteDrag.connect([this, isAll] { EndDrag(isAll); });
    };
    wireList(ListAllCommands, true);
    wireList(ListUsedCommands, false);
}

// ---- localizing ----

void frmConfigToolbar::Localize(CFramework& framework) {
    if (CLocale* locale = framework.Locale()) LocalizeWith(*locale);
}

void frmConfigToolbar::LocalizeWith(CLocale& locale) {
    // The present value is passed as the fallback, so a key the locale lacks leaves the built-in
    // prompt or label in place.
    auto text = [&](const char* key, const std::string& fallback) { return locale.LocalizeString(key, fallback, false); };
    DeletePrompt = text("tbrCnfDel", DeletePrompt);
    ResetPrompt = text("tbrCnfRst", ResetPrompt);
    ToolbarLabel = text("tbrTbr", ToolbarLabel);
    BarText = text("tbrBar", BarText);
    SpaceText = text("tbrSp", SpaceText);
    // Guarded apart from the rest, so a failure on a tab caption does not keep LocalizeForm from
    // running.
    skipFailure([&] {
        tbsOptions.TabCaption(1, text("tbrTabTbr", "&Toolbars"));
        tbsOptions.TabCaption(2, text("tbrTabCmd", "&Commands"));
    });
    locale.LocalizeForm(*this);
}

// Joins the words, drops the spaces and lowers the case: "My Bar" becomes "tbar_mybar". Captions
// that differ only in spaces or case therefore lead to the same internal name.
std::string frmConfigToolbar::InternalToolbarName(const std::string& caption) {
    std::string joined;
    for (const std::string& word : vb::Split(caption, " ")) joined += vb::Trim(word);
    return vb::LCase("tbar_" + joined);
}

// ---- filling ----

void frmConfigToolbar::Init(std::shared_ptr<IToolbarControl> toolbarControl, CFramework* framework) {
    ToolbarControl_ = std::move(toolbarControl);
    Framework_ = framework;
    // The framework may be null. The toolbars can then still be listed through the toolbar
    // control, but AddSelectedCommands returns at once and a newly named toolbar is not created.
    menus_ = framework ? framework->Menus() : nullptr;
    locale_ = framework ? framework->Locale() : nullptr;
    // Clears what an earlier showing left behind, so the same form object can be initialised
    // again.
    OkClicked_ = ResetClicked_ = NamingNewToolbar_ = CloseAfterNaming = false;
    LoadDialog();
    // The list of the bars is what a writer acts in first: it has the keys, not the tabs above it.
    skipFailure([&] {
        if (ListToolbars.CanFocus()) ListToolbars.SetFocus();
    });
}

void frmConfigToolbar::LoadDialog() {
    ListsLoaded = false;
    // Tabs count from 1, so this drops the Options tab. On a second Init only two are left and the
    // count test leaves them alone.
    skipFailure([&] {
        if (tbsOptions.Count() >= 3) tbsOptions.Remove(3);
    });
    ListToolbars.Clear();
    ListToolbarNames.Clear();
    if (ToolbarControl_)
        for (const ToolbarEntry& toolbar : toolbarinfo::Toolbars(*ToolbarControl_)) {
            ListToolbars.AddItem(toolbar.caption);
            ListToolbarNames.AddItem(toolbar.name);
            if (toolbar.visible) ListToolbars.Selected(ListToolbars.NewIndex(), true);
        }
    // Both lists need a current row before ShowSelectedToolbar runs, because the toolbar's name is
    // found through that index.
    if (ListToolbars.ListCount() > 0) {
        ListToolbars.ListIndex(0);
        ListToolbarNames.ListIndex(0);
    }
    FillAllCommands();
    ShowSelectedToolbar();
    ClearSelections();
    ListsLoaded = true;
    ShowTab();
}

// Builds the text shown for a command. Caption "Bold" with tip "Make bold" gives "Bold  (Make
// bold)"; a tip equal to the caption is not repeated, and an empty caption falls back to the tip.
// Separators and spaces take BarText or SpaceText as their base. If the result is empty, the
// filling methods leave the command out.
std::string frmConfigToolbar::CommandLabel(const CommandEntry& command) const {
    std::string base;
    switch (CTBCreator::CommandNameStyle(command.name)) {
        case etbStyleSeparator: base = BarText; break;
        case etbStylePlaceholder: base = SpaceText; break;
        default: base = vb::Trim(command.caption);
    }
    const std::string& tip = command.toolTip;
    if (base.empty()) return vb::Trim(tip);
    if (command.caption != tip && !tip.empty()) return base + "  (" + vb::Trim(tip) + ")";
    return base;
}

std::shared_ptr<const ui::Picture> frmConfigToolbar::PictureOf(const CommandEntry& command) {
    auto picture = std::make_shared<ui::Picture>();
    picture->path = command.picture;
    return picture;
}

void frmConfigToolbar::FillAllCommands() {
    ListAllCommands.Clear();
    if (!ToolbarControl_) return;
    try {
        for (const CommandEntry& command : toolbarinfo::Commands(*ToolbarControl_)) {
            const std::string label = CommandLabel(command);
            if (label.empty()) continue;
            // A picture already stored under the name serves again.
            if (!ImageListAllCommands.Find(command.name)) ImageListAllCommands.Add(0, command.name, PictureOf(command));
            // The command name serves as row key and as icon key. Adding and removing read it back
            // from SmallIcon, so the icon key must stay the plain command name.
            ListAllCommands.Add(0, command.name, label, command.name);
        }
    } catch (...) {
        platform::com::passOver("the list shows the commands read so far");
    }
}

// Finds the internal name by the index of the selected caption. No selection, or an index past the
// names, gives an empty string, which LoadUsedCommands takes as nothing to show.
std::string frmConfigToolbar::CurrentToolbarName() const {
    const int index = ListToolbars.ListIndex();
    return index >= 0 && index < ListToolbarNames.ListCount() ? ListToolbarNames.List(index) : std::string();
}

std::string frmConfigToolbar::CurrentToolbarCaption() const { return ListToolbars.Text(); }

// Without a selected row the headings keep their text, but LoadUsedCommands still runs and empties
// the command list.
void frmConfigToolbar::ShowSelectedToolbar() {
    const int index = ListToolbars.ListIndex();
    if (index >= 0 && index < ListToolbarNames.ListCount()) {
        ListToolbarNames.ListIndex(index);
        lblSelected.Caption(CurrentToolbarCaption());
        fraToolbarSelection.Caption(ToolbarLabel + " " + CurrentToolbarCaption());
    }
    LoadUsedCommands();
}

// A command can appear on a toolbar more than once, so the row key gets a running number: with the
// counter at 7, "bold" is stored under "bold_7". The icon is shared under the plain name. Index 0
// puts the row at the end.
void frmConfigToolbar::AddUsedEntry(int index, const std::string& name, const std::string& text,
                                    const std::shared_ptr<const ui::Picture>& picture) {
    if (!ImageListUsedCommands.Find(name)) ImageListUsedCommands.Add(0, name, picture);
    ListUsedCommands.Add(index, name + "_" + std::to_string(UsedKeyCounter++), text, name);
}

void frmConfigToolbar::LoadUsedCommands() {
    ListUsedCommands.Clear();
    const std::string toolbarName = CurrentToolbarName();
    if (!ToolbarControl_ || toolbarName.empty()) return;
    try {
        auto commands = toolbarinfo::ToolbarCommands(*ToolbarControl_, toolbarName);
        if (!commands) return;
        for (const CommandEntry& command : *commands) {
            const std::string label = CommandLabel(command);
            if (!label.empty()) AddUsedEntry(0, command.name, label, PictureOf(command));
        }
    } catch (...) {
        platform::com::passOver("the list shows the toolbar's commands read so far");
    }
}

// ---- the toolbars page ----

void frmConfigToolbar::ToolbarChecked(int index) {
    if (!ToolbarControl_) return;
    skipFailure([&] {
        ListToolbarNames.ListIndex(index);
        // The tick takes effect on the live toolbar at once; closing the dialog has nothing left
        // to apply.
        toolbarinfo::ShowToolbar(*ToolbarControl_, ListToolbarNames.List(index), ListToolbars.Selected(index));
        // Makes the ticked row current, so that Delete and the commands page work on the same
        // toolbar as the tick.
        ListToolbars.ListIndex(index);
        lblSelected.Caption(ListToolbars.List(index));
        fraToolbarSelection.Caption(ListToolbars.List(index));
    });
}

// Only starts the naming. The row put at the top of both lists is provisional until
// CommitNewToolbar creates the toolbar or takes the row out again.
void frmConfigToolbar::NewToolbar() {
    NamingNewToolbar_ = true;
    std::string caption, name;
    // Tries numbers until the internal name is free: if "tbar_custom1" exists, the next pass tries
    // "Custom 2". The counter is not set back here, so later calls go on from the last number.
    // Without a toolbar control the first name is taken.
    do {
        caption = "Custom " + std::to_string(NewToolbarCounter_);
        name = InternalToolbarName(caption);
        ++NewToolbarCounter_;
    } while (ToolbarControl_ && toolbarinfo::HasToolbar(*ToolbarControl_, name));
    ListToolbars.AddItem(caption, 0);
    ListToolbarNames.AddItem(name, 0);
    ListToolbars.ListIndex(0);
    ListToolbarNames.ListIndex(0);
    TextNewToolbarName.Text(caption);
    TextNewToolbarName.Visible(true);
    skipFailure([&] { TextNewToolbarName.SetFocus(); });
    TextNewToolbarName.SelStart(0);
    // The proposed caption is fully selected, so typing replaces it.
    TextNewToolbarName.SelLength(static_cast<long>(vb::Len(caption)));
}

void frmConfigToolbar::CommitNewToolbar() {
    if (!NamingNewToolbar_) return;
    // A focus change to Close that is still on its way is recorded first.
    if (Loop()) Loop()->DoEvents();
    // Cleared before the box is hidden: hiding it can raise OnLostFocus, which calls this method
    // again, and that call must return at the first test.
    NamingNewToolbar_ = false;
    TextNewToolbarName.Visible(false);
    const std::string caption = TextNewToolbarName.Text();
    const std::string name = InternalToolbarName(caption);
    // Row 0 is the provisional row from NewToolbar. It now gets the typed caption, and the hidden
    // list the name derived from it.
    if (ListToolbars.ListCount() > 0) {
        ListToolbars.List(0, caption);
        ListToolbarNames.List(0, name);
        ListToolbars.ListIndex(0);
    }
    // This value stands when there is no menus_ object to create the toolbar, and the row is then
    // treated like one that was refused.
    std::int16_t result = etbErrorNoToolbars;
    if (menus_) result = menus_->ToolbarAdd(name, caption, etbCaptionAlignBottom, etbMenuStyleIcon, 0, etbLocationTop, "");
    // Zero means the toolbar now exists and its row is ticked. Any other answer takes the
    // provisional row out of both lists, at the same index.
    if (result != 0) {
        skipFailure([&] {
            ListToolbars.RemoveItem(0);
            ListToolbarNames.RemoveItem(0);
        });
    } else {
        ListToolbars.Selected(0, true);
    }
    ShowSelectedToolbar();
    skipFailure([&] { ListToolbars.SetFocus(); });
    if (CloseAfterNaming) {
        // Naming is already off at this point, so Close goes on to unload and does not come back
        // here.
        CloseAfterNaming = false;
        Close();
    }
}

void frmConfigToolbar::DeleteToolbar() {
    const int index = ListToolbars.ListIndex();
    if (index < 0 || !ToolbarControl_) return;
    if (modMsgBox::ShowMessageBox(prompt_, DeletePrompt, ui::mb::YesNo, CurrentToolbarCaption()) != ui::button::Yes)
        return;
    // The lists are changed only after the toolbar control answers 0, so a refused deletion leaves
    // both as they were.
    if (toolbarinfo::DeleteToolbar(*ToolbarControl_, CurrentToolbarName()) != 0) return;
    ListToolbars.ListIndex(0);
    ListToolbarNames.ListIndex(0);
    ListToolbars.RemoveItem(index);
    ListToolbarNames.RemoveItem(index);
    ShowSelectedToolbar();
}

void frmConfigToolbar::ResetAll() {
    const std::string title = locale_ ? locale_->LocalizeString("tbrResAll", "Reset All") : "Reset All";
    if (modMsgBox::ShowMessageBox(prompt_, ResetPrompt, ui::mb::YesNo, title) != ui::button::Yes) return;
    // Nothing is reset in this method; the answer is kept in ResetClicked_ and the dialog unloads.
    // OkClicked_ stays false on this path.
    ResetClicked_ = true;
    Unload();
}

void frmConfigToolbar::Close() {
    if (NamingNewToolbar_) {
        // The caption being typed becomes a toolbar first; the dialog closes after it.
        CloseAfterNaming = true;
        // The commit calls Close a second time with naming switched off, and it is that call which
        // sets OkClicked_ and unloads.
        CommitNewToolbar();
        return;
    }
    OkClicked_ = true;
    Unload();
}

// ---- the commands page ----

void frmConfigToolbar::ClearSelections() {
    for (ui::ListView* list : {&ListAllCommands, &ListUsedCommands})
        for (int i = 1; i <= list->Count(); ++i) list->Selected(i, false);
    // With nothing selected the buttons have nothing to act on; focus or a click in one of the
    // lists enables the fitting ones again.
    for (ui::CommandButton* b : {&cmdAdd, &cmdRemove, &cmdMoveUp, &cmdMoveDown}) b->Enabled(false);
    // 0 stands for the end of the list, so a drop with no target row appends.
    DropPosition_ = 0;
}

void frmConfigToolbar::ButtonsForAllCommands() {
    cmdAdd.Enabled(true);
    cmdRemove.Enabled(false);
    cmdMoveUp.Enabled(false);
    cmdMoveDown.Enabled(false);
}

void frmConfigToolbar::ButtonsForUsedCommands(int current) {
    cmdAdd.Enabled(false);
    cmdRemove.Enabled(true);
    // current is a row from 1, or 0 when no row is current. With five rows, row 1 allows only Move
    // Down, row 5 only Move Up, and 0 leaves both enabled.
    cmdMoveUp.Enabled(current == 0 || current != 1);
    cmdMoveDown.Enabled(current == 0 || current != ListUsedCommands.Count());
}

// Adds the commands selected in the full list to the current toolbar and to the used list.
// position is the row to insert before, 0 means the end, and -2 is the mark TrackDropTarget sets
// for a drop that must do nothing.
void frmConfigToolbar::AddSelectedCommands(int position) {
    if (position == -2 || !menus_) return;
    std::vector<int> selected = ListAllCommands.SelectedIndexes();
    // Inserting at a fixed position pushes the earlier inserts down, so the selection is worked
    // backwards: C, B, A inserted at 3 end up as A, B, C in rows 3 to 5. Appending keeps the order
    // by itself.
    if (position != 0) std::reverse(selected.begin(), selected.end());
    const std::string toolbar = CurrentToolbarName();
    // This control counts toolbar positions from 1 (0 or -1: the end), the list views too.
    const std::int16_t toolbarPosition = static_cast<std::int16_t>(position == 0 ? -1 : position);
    for (int index : selected) {
        // Each entry has its own guarded call, so a return inside it skips that entry only and the
        // loop goes on with the next.
        skipFailure([&] {
            const ui::ListItem& entry = ListAllCommands.Item(index);
            std::string name = entry.SmallIcon;
            if (name.empty()) return;
            std::optional<CommandEntry> added;
            switch (CTBCreator::CommandNameStyle(name)) {
                case etbStyleSeparator:
                    // The result is used only as success or failure, so the command is looked up
                    // by name afterwards to get its picture.
                    if (menus_->SeparatorBarAdd(name, toolbar, toolbarPosition))
                        added = toolbarinfo::Describe(menus_->CommandItem(name));
                    break;
                case etbStylePlaceholder:
                    if (menus_->SeparatorSpaceAdd(name, toolbar, toolbarPosition))
                        added = toolbarinfo::Describe(menus_->CommandItem(name));
                    break;
                default: {
                    auto known = toolbarinfo::Describe(menus_->CommandItem(name));
                    if (!known) return;
                    added = toolbarinfo::Describe(menus_->CommandAdd(name, entry.Text, known->toolTip,
                                                                     menus_->CommandImage(name), 0, known->style,
                                                                     toolbar, 0, toolbarPosition));
                }
            }
            // The row is added only once the toolbar has taken the command; otherwise later row
            // numbers would no longer fit the toolbar's positions.
            if (!added) return;
            AddUsedEntry(position, name, entry.Text, PictureOf(*added));
        });
    }
    ClearSelections();
}

// Deletes the selected rows from the toolbar and the list. withCurrent also takes the current row
// when it is not selected, as the Remove button and the Delete key ask; a move passes false so
// that only selected rows go.
void frmConfigToolbar::RemoveCommands(bool withCurrent) {
    const std::string toolbar = CurrentToolbarName();
    // Runs from the last row up, because removing row i shifts only the rows after it. The rows
    // still to be visited keep the numbers that are sent as toolbar positions.
    for (int i = ListUsedCommands.Count(); i >= 1; --i) {
        if (!ListUsedCommands.Selected(i) && !(withCurrent && ListUsedCommands.SelectedItem() == i)) continue;
        skipFailure([&] {
            if (menus_)
                menus_->CommandDelete(ListUsedCommands.Item(i).SmallIcon, toolbar, static_cast<std::int16_t>(i));
            ListUsedCommands.Selected(i, false);
            ListUsedCommands.Remove(i);
        });
    }
}

void frmConfigToolbar::RemoveSelectedCommands() {
    RemoveCommands(true);
    cmdAdd.Enabled(false);
    cmdRemove.Enabled(false);
    ClearSelections();
}

// Leaves at most one row of the full list selected, the source for the AddSelectedCommands call
// that follows in MoveSelectedCommands. If nothing matches, no row stays selected.
void frmConfigToolbar::SelectAllCommandsEntry(const std::string& commandName) {
    // A separator or space is re-made from the list's (first) separator or space entry.
    const std::int16_t style = CTBCreator::CommandNameStyle(commandName);
    bool found = false;
    for (int i = 1; i <= ListAllCommands.Count(); ++i) {
        const std::string& name = ListAllCommands.Item(i).SmallIcon;
        const bool match =
            !found && (style == etbStyleDefault ? name == commandName : CTBCreator::CommandNameStyle(name) == style);
        found = found || match;
        ListAllCommands.Selected(i, match);
    }
}

// Moves by removing and adding again: the selected rows are noted, deleted from the toolbar, and
// then re-created one by one from the full list. position is the row to insert before, with 0 and
// -2 meaning the same as in AddSelectedCommands.
void frmConfigToolbar::MoveSelectedCommands(int position) {
    if (position == -2) return;
    std::string targetKey;
    if (position > 0 && position <= ListUsedCommands.Count()) {
        // The target is remembered by key, since the removal below shifts row numbers; Find then
        // gives its new row.
        targetKey = ListUsedCommands.Item(position).Key;
        // Dragging marks the target row by selecting it. Without this it would count as one of the
        // rows to move.
        ListUsedCommands.Selected(position, false);
    }
    struct Noted {
        std::string name, text;
    };
    std::vector<Noted> noted;
    const std::vector<int> selected = ListUsedCommands.SelectedIndexes();
    // Noted from the last row to the first, because each is later inserted in front of the one
    // added before it.
    for (auto it = selected.rbegin(); it != selected.rend() && noted.size() < kMoveLimit; ++it)
        noted.push_back({ListUsedCommands.Item(*it).SmallIcon, ListUsedCommands.Item(*it).Text});
    RemoveCommands(false);
    int target = targetKey.empty() ? 0 : ListUsedCommands.Find(targetKey);
    bool first = true;
    for (const Noted& n : noted) {
        SelectAllCommandsEntry(n.name);
        if (ListAllCommands.SelectedIndexes().empty()) continue;
        AddSelectedCommands(target);
        // After the first append the target becomes that new last row. Moving A and B behind X: B
        // is appended, giving X, B; the target is then 2, and A goes in there, giving X, A, B.
        if (first && target == 0) target = ListUsedCommands.Count();
        first = false;
    }
    ClearSelections();
}

// Moves the selection one step, with f and l as its first and last rows and c as its size.
// Selected rows with gaps between them are gathered into one block on the way: moving rows 2 and 4
// up puts them in rows 1 and 2.
void frmConfigToolbar::MoveBlock(bool up) {
    cmdAdd.Enabled(false);
    cmdRemove.Enabled(false);
    const int n = ListUsedCommands.Count();
    if (n == 0) return;
    const std::vector<int> selected = ListUsedCommands.SelectedIndexes();
    if (selected.empty()) {
        // With nothing selected, the first press only selects row 1 and moves nothing.
        ListUsedCommands.Selected(1, true);
        return;
    }
    const int c = static_cast<int>(selected.size());
    const int f = selected.front(), l = selected.back();
    int current = 0;
    if (up && f == 1) {
        for (int i = 1; i <= c; ++i) ListUsedCommands.Selected(i, true);
        current = 1;
    } else if (!up && l == n) {
        for (int i = n - c + 1; i <= n; ++i) ListUsedCommands.Selected(i, true);
        current = n;
    } else if (up) {
        const int position = f - 1;
        MoveSelectedCommands(position);
        // The move re-created the rows and cleared the selection, so the block is selected again
        // at its new place, ready for another press.
        for (int i = position; i < position + c; ++i) ListUsedCommands.Selected(i, true);
        current = position;
    } else {
        // Moving down means inserting before the row after the next one. With six rows and 2 and 3
        // selected, the target is 3 + 2 = 5 and the block lands in rows 3 and 4. When only one row
        // follows the block there is no such target, so 0 appends.
        MoveSelectedCommands(l == n - 1 ? 0 : l + 2);
        for (int i = l + 1 - c + 1; i <= l + 1; ++i) ListUsedCommands.Selected(i, true);
        current = l + 1;
    }
    skipFailure([&] { ListUsedCommands.SetFocus(); });
    ListUsedCommands.SelectedItem(current);
    // A move ends in ClearSelections, which disables the buttons; they are set again here to suit
    // the block's new row.
    ButtonsForUsedCommands(current);
}

// ---- drag and drop ----

void frmConfigToolbar::BeginDrag(bool fromAll) {
    // Exactly one of the two flags is set, and the drop handlers read them to tell adding, moving
    // and removing apart.
    DragFromAllCommands = fromAll;
    DragFromUsedCommands = !fromAll;
    dragMoved_ = false;
}

void frmConfigToolbar::EndDrag(bool fromAll) {
    if (fromAll) {
        // A press that dragged nowhere was a click: its buttons stay as the click set them.
        if (dragMoved_)
            for (ui::CommandButton* b : {&cmdAdd, &cmdRemove, &cmdMoveUp, &cmdMoveDown}) b->Enabled(false);
        DragFromAllCommands = false;
    } else {
        DragFromUsedCommands = false;
    }
    dragMoved_ = false;
}

// Keeps DropPosition_ up to date while the pointer moves over the used list, and shows the target
// by selecting its row. Over empty space it stays 0, so a drop there goes to the end.
void frmConfigToolbar::TrackDropTarget(float x, float y) {
    DropPosition_ = 0;
    const int under = (x > 0 && y > 0) ? ListUsedCommands.HitTest(x, y) : 0;
    if (under == 0) {
        if (DropTargetIndex > 0 && DropTargetIndex <= ListUsedCommands.Count())
            ListUsedCommands.Selected(DropTargetIndex, false);
        DropTargetKey.clear();
        DropTargetIndex = 0;
        ListUsedCommands.Refresh();
        return;
    }
    skipFailure([&] { ListUsedCommands.SetFocus(); });
    if (!DropTargetKey.empty() && ListUsedCommands.Item(under).Key == DropTargetKey) {
        // The pointer is still on the marked row. The position was set to 0 on entry, so it has to
        // be restored before leaving.
        DropPosition_ = DropTargetIndex;
        return;
    }
    const std::string formerKey = DropTargetKey;
    for (int i = 1; i <= ListUsedCommands.Count(); ++i) {
        const ui::ListItem& entry = ListUsedCommands.Item(i);
        // The former target is selected as well, but only as the drop mark, so its key is kept out
        // of the test for dragged rows.
        if (entry.Selected && entry.Key != formerKey) {
            DropPosition_ = -2;  // over the dragged selection itself: no drop
        } else if (i == under) {
            DropTargetKey = entry.Key;
            DropTargetIndex = i;
            ListUsedCommands.Selected(i, true);
            DropPosition_ = i;
        } else if (!formerKey.empty() && entry.Key == formerKey) {
            ListUsedCommands.Selected(i, false);
        }
    }
    ListUsedCommands.Refresh();
}

void frmConfigToolbar::DropOnUsed() {
    if (DragFromUsedCommands) MoveSelectedCommands(DropPosition_);
    else AddSelectedCommands(DropPosition_);
    // Forgets the marked row, since the drop may have changed the list and the next drag must
    // start without an old key or index.
    DropTargetKey.clear();
    DropTargetIndex = 0;
}

void frmConfigToolbar::DropOnAll() {
    // Dropping rows of the used list on the full list takes them off the toolbar; a drag that
    // began in the full list is ignored here.
    if (!DragFromAllCommands) RemoveSelectedCommands();
}

void frmConfigToolbar::ExtendSelection(ui::ListView& list, float x, float y) {
    const int under = list.HitTest(x, y);
    bool inside = false;
    for (int i = 1; i <= list.Count(); ++i) {
        // Selected rows and the row under the pointer both count as marks, and the fill runs from
        // the first mark to the next. With row 2 selected and the button released over row 5, rows
        // 2 to 5 end up selected.
        const bool mark = list.Selected(i) || i == under;
        if (!inside) {
            inside = mark;
        } else {
            list.Selected(i, true);
            if (mark) break;
        }
    }
    skipFailure([&] { list.SetFocus(); });
    list.Refresh();
}

// ---- tabs ----

void frmConfigToolbar::ShowTab() {
    const int selected = tbsOptions.SelectedItem();
    int page = 1;
    for (ui::PictureBox* box : {&picOptions0, &picOptions1, &picOptions2}) {
        // page starts at 1 to match the tab numbers and is raised after the comparison, so each
        // box is tested against its own tab.
        const bool shown = page++ == selected;
        box->Left(shown ? kPageShownLeft : kPageAway);
        // A page moved out of view could still take the keyboard focus, so it is disabled too.
        box->Enabled(shown);
    }
}

void frmConfigToolbar::NextTab() {
    const int count = tbsOptions.Count();
    if (count == 0) return;
    // Wraps round from the last tab: with two tabs, 1 % 2 + 1 = 2 and 2 % 2 + 1 = 1. The test
    // above keeps a count of 0 out of the division.
    tbsOptions.SelectedItem(tbsOptions.SelectedItem() % count + 1);
}

}  // namespace scrivane
