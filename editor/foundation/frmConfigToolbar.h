// frmConfigToolbar.h - frmConfigToolbar, the modal dialog "Toolbar Customization": toolbars shown
// and hidden, created and deleted, and the commands of a toolbar added, removed and reordered.
//
// Every change goes at once to the hosted toolbar control, partly through the toolbar builder
// (the framework's Menus), partly to the control itself. The dialog saves nothing: it reports
// how it was closed (OkClicked after Close, ResetClicked after a confirmed Reset All) and the
// editor control that opened it saves the customization or resets the toolbars. Refusals of the
// control or the builder show in the lists: a refused new toolbar leaves the list again, a refused
// deletion changes nothing, a refused command is not listed.
//
// List views count entries from 1. A used-commands entry keeps the command's name as its small
// picture and "name_N" as its key, so a command twice on one toolbar has two keys. Pressing on a
// list view drags its selection (the list views' drag and drop): over the used list the drop
// place is tracked, a drop there adds or moves, a drop on the all list removes.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "editor/foundation/FrameworkForm.h"
#include "editor/foundation/ToolbarInfo.h"
#include "platform/ui/Buttons.h"
#include "platform/ui/Containers.h"
#include "platform/ui/Form.h"
#include "platform/ui/ImageList.h"
#include "platform/ui/Label.h"
#include "platform/ui/ListControls.h"
#include "platform/ui/ListView.h"
#include "platform/ui/Prompt.h"
#include "platform/ui/TabStrip.h"
#include "platform/ui/TextBox.h"

namespace scrivane {

class CLocale;
class CTBCreator;
class IToolbarControl;

class frmConfigToolbar : public platform::ui::Form, public IFrameworkForm {
public:
    frmConfigToolbar(platform::ui::MessageLoop& loop, platform::ui::Prompt& prompt);

    // Keeps both, clears the two results and the naming marks, and fills the dialog.
    void Init(std::shared_ptr<IToolbarControl> toolbarControl, CFramework* framework);
    bool OkClicked() const { return OkClicked_; }
    void OkClicked(bool on) { OkClicked_ = on; }
    bool ResetClicked() const { return ResetClicked_; }
    void ResetClicked(bool on) { ResetClicked_ = on; }

    void Localize(CFramework& framework) override;
    // What Localize does with the hub's locale.
    void LocalizeWith(CLocale& locale);

    // "tbar_" and the caption's words joined without spaces, lower-cased.
    static std::string InternalToolbarName(const std::string& caption);

    // The operations behind the buttons, keys and drops (positions of ListUsedCommands: 0 the end,
    // -2 no drop).
    void AddSelectedCommands(int position);
    void RemoveSelectedCommands();
    void MoveSelectedCommands(int position);
    void MoveUp() { MoveBlock(true); }
    void MoveDown() { MoveBlock(false); }
    void TrackDropTarget(float x, float y);
    int DropPosition() const { return DropPosition_; }
    bool NamingNewToolbar() const { return NamingNewToolbar_; }
    int NewToolbarCounter() const { return NewToolbarCounter_; }

    platform::ui::TabStrip& tbsOptions = Add<platform::ui::TabStrip>("tbsOptions");
    platform::ui::PictureBox& picOptions0 = AddAt<platform::ui::PictureBox>("picOptions", 0);
    platform::ui::PictureBox& picOptions1 = AddAt<platform::ui::PictureBox>("picOptions", 1);
    platform::ui::PictureBox& picOptions2 = AddAt<platform::ui::PictureBox>("picOptions", 2);
    platform::ui::CheckBox& ChkShowTooltips = Add<platform::ui::CheckBox>("ChkShowTooltips", &picOptions2);

    platform::ui::Frame& fraToolbars = Add<platform::ui::Frame>("fraToolbars", &picOptions0);
    platform::ui::ListBox& ListToolbars = Add<platform::ui::ListBox>("ListToolbars", &fraToolbars);
    platform::ui::ListBox& ListToolbarNames = Add<platform::ui::ListBox>("ListToolbarNames", &fraToolbars);
    platform::ui::TextBox& TextNewToolbarName = Add<platform::ui::TextBox>("TextNewToolbarName", &fraToolbars);
    platform::ui::CommandButton& cmdNew = Add<platform::ui::CommandButton>("cmdNew", &picOptions0);
    platform::ui::CommandButton& cmdDelete = Add<platform::ui::CommandButton>("cmdDelete", &picOptions0);
    platform::ui::CommandButton& cmdReset = Add<platform::ui::CommandButton>("cmdReset", &picOptions0);

    platform::ui::Frame& fraToolbarSelection = Add<platform::ui::Frame>("fraToolbarSelection", &picOptions1);
    platform::ui::ListView& ListUsedCommands = Add<platform::ui::ListView>("ListUsedCommands", &fraToolbarSelection);
    platform::ui::CommandButton& cmdAdd = Add<platform::ui::CommandButton>("cmdAdd", &picOptions1);
    platform::ui::CommandButton& cmdRemove = Add<platform::ui::CommandButton>("cmdRemove", &picOptions1);
    platform::ui::CommandButton& cmdMoveUp = Add<platform::ui::CommandButton>("cmdMoveUp", &picOptions1);
    platform::ui::CommandButton& cmdMoveDown = Add<platform::ui::CommandButton>("cmdMoveDown", &picOptions1);
    platform::ui::Frame& fraAllCommands = Add<platform::ui::Frame>("fraAllCommands", &picOptions1);
    platform::ui::ListView& ListAllCommands = Add<platform::ui::ListView>("ListAllCommands", &fraAllCommands);
    platform::ui::Label& lblSelectedToolbar = Add<platform::ui::Label>("lblSelectedToolbar", &picOptions1);
    platform::ui::Label& lblSelected = Add<platform::ui::Label>("lblSelected", &picOptions1);

    platform::ui::ImageList& ImageListUsedCommands = Add<platform::ui::ImageList>("ImageListUsedCommands");
    platform::ui::ImageList& ImageListAllCommands = Add<platform::ui::ImageList>("ImageListAllCommands");
    platform::ui::CommandButton& cmdOK = Add<platform::ui::CommandButton>("cmdOK");

private:
    void LoadDialog();
    void FillAllCommands();
    void ShowSelectedToolbar();
    void LoadUsedCommands();
    void ToolbarChecked(int index);
    void NewToolbar();
    void CommitNewToolbar();
    void DeleteToolbar();
    void ResetAll();
    void Close();
    void ClearSelections();
    void SelectAllCommandsEntry(const std::string& commandName);
    void RemoveCommands(bool withCurrent);
    void MoveBlock(bool up);
    void ButtonsForAllCommands();
    void ButtonsForUsedCommands(int current);
    void ShowTab();
    void NextTab();
    void BeginDrag(bool fromAll);
    void EndDrag(bool fromAll);
    void DropOnUsed();
    void DropOnAll();
    void ExtendSelection(platform::ui::ListView& list, float x, float y);
    void WireEvents();
    std::string CommandLabel(const CommandEntry& command) const;
    std::string CurrentToolbarName() const;
    std::string CurrentToolbarCaption() const;
    static std::shared_ptr<const platform::ui::Picture> PictureOf(const CommandEntry& command);
    void AddUsedEntry(int index, const std::string& name, const std::string& text,
                      const std::shared_ptr<const platform::ui::Picture>& picture);

    platform::ui::Prompt& prompt_;
    CFramework* Framework_ = nullptr;
    std::shared_ptr<IToolbarControl> ToolbarControl_;
    CTBCreator* menus_ = nullptr;
    CLocale* locale_ = nullptr;
    bool OkClicked_ = false;
    bool ResetClicked_ = false;
    bool ListsLoaded = false;
    bool NamingNewToolbar_ = false;
    bool CloseAfterNaming = false;
    bool DragFromAllCommands = false;
    bool DragFromUsedCommands = false;
    bool dragMoved_ = false;
    int DropPosition_ = 0;
    std::string DropTargetKey;
    int DropTargetIndex = 0;
    int NewToolbarCounter_ = 0;
    int UsedKeyCounter = 0;
    std::string DeletePrompt = "Are you sure you want to delete this toolbar?";
    std::string ResetPrompt =
        "Resetting the toolbars will reinitialize all features to their default values.\r\n"
        "Any customized values may be lost.\r\n\r\nDo you want to continue?";
    std::string ToolbarLabel = "Tool&bar:";
    std::string BarText = "Bar";
    std::string SpaceText = "Space";
};

}  // namespace scrivane
