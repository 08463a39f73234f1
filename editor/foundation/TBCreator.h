// TBCreator.h - CTBCreator, the toolbar and menu builder: the one class that describes toolbars,
// menus, popups and commands to the hosted toolbar control.
//
// A build (CreateToolbars) reads the command definitions inside the configuration's features
// (caption, tooltip, image, style, list choices), restores the user's saved customization or else
// walks the configuration's interface element into toolbars, menus and popups, and rebuilds one
// command state record per command of the control. The builder is also the editor's script
// interface for toolbars and commands (Scrivane.Menus), and it carries out the start and end of
// every status refresh: only commands whose requested state differs from what the toolbar shows
// are grayed or ungrayed, together with their context-menu twins ("__" + name).
//
// Until a toolbar control is set every member does nothing and answers its default. The public
// members catch their own failures, except HideAllMenus, ShowAllMenus, the two separator members
// and ToolbarSaveDirectory, which raise them (the separator members also raise 91 without a
// control).
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "editor/foundation/CommandDefList.h"
#include "editor/foundation/MenuCmdStateList.h"
#include "platform/com/Dispatch.h"
#include "platform/win32/Registry.h"
#include "toolbar/ToolbarTypes.h"

namespace scrivane {

class CConfigStore;
class CLocale;
class CFeatureCollection;
class CHttpGetFile;
class CCommandItem;
class IToolbarControl;
class TBCreatorObject;

inline constexpr const char* kSystemCommandBar = "__SystemCommandBar__";

// Results of CreateToolbars.
enum TBCreatorResult : std::int16_t {
    TBBuilt = 0,
    TBNoToolbars = -1,     // built, but the control has no toolbar at all: build from the built-in one
    TBNoControl = 2,
    TBFailed = 5,
    TBNoConfiguration = 9  // no store, or the configuration is not the editor's
};

class CTBCreator {
public:
    CTBCreator();
    ~CTBCreator();
    CTBCreator(const CTBCreator&) = delete;
    CTBCreator& operator=(const CTBCreator&) = delete;

    // The script interface, as a page's script reaches it (Scrivane.Menus): one face for the
    // builder's life; once the builder is gone its members raise 91.
    platform::com::ObjectRef Object();

    void MenuFont(const std::string& FontName, std::int16_t FontSize, bool FontBold, std::int32_t FontRGB);
    bool HideAbout();
    bool ShowAbout();
    std::int16_t ToolbarAdd(const std::string& ToolbarName, const std::string& Caption, std::int32_t CaptionAlignment,
                            std::int32_t Style, std::int32_t Options, std::int32_t Position,
                            const std::string& ParentMenu = {});
    std::int16_t ToolbarModify(const std::string& ToolbarName, std::int32_t Modification);
    void HideAllMenus();
    void ShowAllMenus();
    // Style 3 and 4 add a separator or space, give its name back in CommandName and answer null.
    std::shared_ptr<CCommandItem> CommandAdd(std::string& CommandName, const std::string& CommandCaption,
                                             const std::string& ToolTip, const std::string& ImageFile,
                                             std::int32_t Options, std::int32_t Style,
                                             const std::string& ToolbarName = {}, std::int32_t MaxWidth = 0,
                                             std::int16_t iPosition = 0);
    void CommandDelete(const std::string& CommandName, const std::string& ToolbarName = {}, std::int16_t iIndex = 0);
    // "_SepBar_" / "_Space_" and the running number; the number advances also when refused.
    bool SeparatorBarAdd(std::string& CommandName, const std::string& ToolbarName, std::int16_t iPosition = 0);
    bool SeparatorSpaceAdd(std::string& CommandName, const std::string& ToolbarName, std::int16_t iPosition = 0);
    std::shared_ptr<CCommandItem> CommandItem(const std::string& CommandName);
    void PopupMenu(const std::string& MenuName, const std::string& RelativeCmd = {});
    // Requests the state for the record of that name; other names are ignored.
    void RequestStatus(const std::string& cmdName, bool enableStatus);
    // The record of that name; nothing when there is none.
    std::shared_ptr<CMenuCmdStateInfo> CmdStateInfo(const std::string& strCmdName) const;
    CMenuCmdStateList& AllCmdStateInfo() { return states_; }
    const CMenuCmdStateList& AllCmdStateInfo() const { return states_; }
    // The TEMP variable when set, else the registry's image folder of the editor ("" without it).
    std::string ToolbarSaveDirectory();

    // For the other classes of the editor.
    const std::string& LocaleID() const { return LocaleID_; }
    void LocaleID(const std::string& id) { LocaleID_ = id; }
    // The hosted toolbar control; nothing until the control sets it.
    void ToolbarControl(std::shared_ptr<IToolbarControl> control) { toolbar_ = std::move(control); }
    IToolbarControl* ToolbarControl() const { return toolbar_.get(); }
    bool AllowCustomize() const { return allowCustomize_; }
    void AllowCustomize(bool on) { allowCustomize_ = on; }
    bool ContextEnabled() const { return contextEnabled_; }
    void ContextEnabled(bool on) { contextEnabled_ = on; }
    bool MenusHidden() const { return MenusHidden_; }
    bool InterfaceEnabled() const { return InterfaceEnabled_; }
    bool CustomizationRestored() const { return CustomizationRestored_; }
    void CustomizationRestored(bool on) { CustomizationRestored_ = on; }
    const std::string& SaveName() const { return SaveName_; }
    const CCommandDefList& CommandDefs() const { return defs_; }
    // The next build ignores the saved layout once and starts without a new row.
    void ForgetCustomization() {
        SkipRestoreOnce = true;
        BarMade = false;
    }
    std::int16_t CreateToolbars(CConfigStore* configuration, CLocale* locale, const CFeatureCollection* features);
    bool SaveCustomization();
    bool RestoreCustomization();
    // Shows or hides the toolbar control's list of toolbars; failures ignored.
    void ShowToolbarPopup(bool show);
    static std::int16_t CommandNameStyle(const std::string& commandName);
    std::string CommandImage(const std::string& commandName) const;
    void ApplyAboutVisibility();
    // With reset: Reset on every record. Otherwise every record is requested enabled (enable
    // true) or disabled.
    void RequestAllStatus(bool enable, bool reset);
    // Grays or ungrays, on the toolbar control, the command and its context-menu twin of every
    // record whose state changed; a failing call skips that item.
    void ApplyStatusChanges();
    // One record per command of the toolbar control, by position; the counter starts again.
    void RebuildCommandStates();
    // A record for a name that has none yet, numbered by the running counter. The flag has no
    // effect: a new record starts shown enabled.
    void AddCommandState(const std::string& name, bool enabled);
    void ClearCommandStates();
    std::int16_t StateCounter() const { return stateCounter_; }
    void ReleaseReferences();
    // Where ToolbarSaveDirectory reads the editor's machine settings.
    void Settings(const platform::win32::Registry* registry) { registry_ = registry; }

    // The next restore is skipped once; a configured toolbar was added (new rows from then on).
    bool SkipRestoreOnce = false;
    bool BarMade = false;

    // Words of the configuration and their values.
    static std::int32_t ToolbarStyleValue(const std::string& word);
    static std::int32_t PositionValue(const std::string& word);
    static std::int32_t CaptionAlignmentValue(const std::string& word);
    static std::int32_t CommandStyleValue(const std::string& word);

private:
    std::int16_t BuildFromConfiguration(CConfigStore* configuration, CLocale* locale,
                                        const CFeatureCollection* features);
    int ReadDefinitions(const CFeatureCollection* features, std::string& featureName,
                        const std::shared_ptr<CCommandDefinition>& current);
    void ReadCommand(const CFeatureCollection* features, std::string& featureName);
    void ReadShortCommand(const std::string& featureName);
    void ReadImage(CCommandDefinition& definition);
    void ReadListChoice(CCommandDefinition& definition);
    void VisitChildren(const CFeatureCollection* features, std::string& featureName,
                       const std::shared_ptr<CCommandDefinition>& current);
    int BuildInterfaceItems(const std::string& toolbarName);
    void VisitInterfaceChildren(const std::string& toolbarName);
    void BuildButton(const std::string& toolbarName);
    void BuildMenu(const std::string& parent, std::int32_t style);
    std::string MenuCaption();
    std::string LocalizeRef(const std::string& key) const;
    std::string ElementText(const std::string& localeRef);
    std::string MakeAvailable(std::string source, bool secure);
    void FillListCommand(const CCommandDefinition& definition);
    void FillAllListCommands();
    bool SeparatorAdd(std::string& CommandName, const std::string& prefix, std::int32_t style,
                      const std::string& ToolbarName, std::int16_t iPosition);
    bool IsHiddenAbout(const std::string& commandName) const;

    std::shared_ptr<IToolbarControl> toolbar_;
    std::shared_ptr<TBCreatorObject> object_;
    CConfigStore* config_ = nullptr;
    CLocale* locale_ = nullptr;
    CCommandDefList defs_;
    CMenuCmdStateList states_;
    std::unique_ptr<CHttpGetFile> Downloader;
    const platform::win32::Registry* registry_ = nullptr;
    std::string LocaleID_;
    std::string SaveName_ = "standard";
    bool InterfaceEnabled_ = true;
    bool allowCustomize_ = false;
    bool contextEnabled_ = false;
    bool MenusHidden_ = false;
    bool AboutHidden = false;
    bool InMenu = false;
    bool CustomizationRestored_ = false;
    std::int16_t SeparatorCounter = 0;
    std::int16_t stateCounter_ = 0;
};

}  // namespace scrivane
