// eToolbarCtl.h - the toolbar control (ScrivaToolBar3.eToolbarCtl): the editor's toolbars, menu
// bar, popup menus and status bar. It draws nothing itself: it holds one toolbar engine
// (platform/ui/BarEngine.h), builds bars and commands in it on the host's requests through its
// loader core, and reports what the user does there as its own eight events, arguments by
// reference.
//
// Until creation has finished, when the engine could not be created, and after Clear, every
// member is inert and answers 0, False, the empty text or null. Members catch every failure.
// While one of the control's own methods runs (IsBusy), the engine's band events report no
// customize action, so only the user's own changes are reported. A command chosen in a popup
// that PopupMenu shows is reported by a 100 ms timer after PopupMenu returned; the keys typed
// meanwhile wait for it (MessageLoop::HoldKeys).
#pragma once

#include <algorithm>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "platform/ui/BarEngine.h"
#include "platform/ui/ControlHost.h"
#include "platform/ui/MessageLoop.h"
#include "platform/ui/Prompt.h"
#include "toolbar/Automation.h"
#include "toolbar/CommandItem.h"
#include "toolbar/ToolBarLoaderCore.h"
#include "toolbar/ToolbarItem.h"
#include "toolbar/ToolbarTypes.h"

namespace scrivane {

inline constexpr const char* kCustomizeCommand = "_zzmdtbreqCustzz_";

class eToolbarCtl : public platform::ui::UserControl {
public:
    // Makes the engine; null when it cannot be had (the control then stays inert).
    using EngineFactory = std::function<std::unique_ptr<BarEngine>()>;

    explicit eToolbarCtl(std::string name = {}, platform::ui::MessageLoop* loop = nullptr, EngineFactory factory = {},
                         platform::ui::Prompt* prompt = nullptr);
    ~eToolbarCtl() override;

    void Sited() override;
    void Resized() override;
    platform::com::ObjectRef Object() override;

    // The public interface.
    void setProperty(const std::string& name, const platform::com::Variant& value);
    platform::com::Variant getProperty(const std::string& name);
    std::string getPropertyString(const std::string& name);
    std::int32_t getPropertyInteger(const std::string& name);
    bool getPropertyBoolean(const std::string& name);
    void Clear();
    void Refresh();
    void RefreshMenu(const std::string& menu);
    std::int16_t PopupMenu(const std::string& menu, std::int16_t flags = 0, float x = 0, float y = 0,
                           const std::string& relativeCommand = {});
    std::int16_t ToolbarAdd(const std::string& name, const std::string& caption, std::int32_t captionAlignment,
                            std::int32_t style, std::int32_t options, std::int32_t position,
                            const std::string& parent = {});
    std::int16_t ToolbarModify(const std::string& name, std::int32_t modification);
    std::int16_t CommandAdd(const std::string& name, const std::string& caption, const std::string& tip,
                            const std::string& image, std::int32_t options, std::int32_t style,
                            const std::string& toolbar = {}, const std::string& popup = {}, std::int32_t width = 0,
                            std::int16_t position = 0);
    std::int16_t CommandModify(const std::string& name, std::int32_t modification, const std::string& toolbar = {},
                               std::int16_t index = 0);
    void ShowToolbarPopup(bool show);
    std::int16_t UserCustomize(bool activate = false, bool showInterface = false);
    bool AutoSize() const;
    void AutoSize(bool on);
    std::shared_ptr<CCommandItem> CommandItem(const platform::com::Variant& name);
    std::shared_ptr<CToolbarItem> Toolbars(const platform::com::Variant& key);
    std::int16_t SaveCustomize(const std::string& name);
    std::int16_t RestoreCustomize(const std::string& name);
    std::int16_t ToolbarCount();
    std::int16_t CommandCount();
    std::int32_t AffectGroupControl(std::int32_t group);
    std::string LocalizeItem(const std::string& item, const std::string& text);
    const platform::ui::Font& Font() const { return font_; }
    void Font(const platform::ui::Font* font);  // null resets it
    void AdjustSize();
    void MenuFont(const std::string&, std::int16_t, bool, std::int32_t);
    // Diagnostics: shows how many references hold `object` (ToolBarOptions::ReferenceCount) in a
    // message box. Nothing of the control calls it.
    void ShowReferenceCount(const platform::com::ObjectRef& object);

    // By dispatch id; an unknown id raises 438.
    platform::com::Variant Invoke(std::int32_t dispId, CallKind kind, std::vector<platform::com::Variant>& args);

    // State the tests and the view look at.
    bool IsInitialized() const { return IsInitialized_; }
    bool IsCoreReady() const { return IsCoreReady_; }
    bool IsBusy() const { return IsBusy_; }
    BarEngine* Engine() const { return engine_.get(); }
    CToolBarLoaderCore* LoaderCore() const { return core_.get(); }
    const std::string& CustomizationName() const { return CustomizationName_; }

    // The control's events (ids 1 to 8).
    platform::ui::Event<std::string&, std::string&, std::int32_t&> ToolbarCommand;
    platform::ui::Event<std::string&, std::string&, std::int32_t&> ToolbarTextChange;
    platform::ui::Event<bool&> UserCustomizeRequest;
    platform::ui::Event<std::int32_t&, std::string&, std::string&> UserCustomizeAction;
    platform::ui::Event<std::int16_t&, std::string&> ToolbarError;
    platform::ui::Event<std::string&> ToolbarSelected;
    platform::ui::Event<> Resize;
    platform::ui::Event<> Reset;

    // What the engine reports, by its own event numbers (the view and tests send them here).
    void EngineToolSelected(BarTool& tool);  // 1 and 5
    void EngineReset();                      // 2
    void EngineToolChanged(BarTool& tool);   // 6
    void EngineBandShown(Band& band);        // 7
    void EngineBandHidden(Band& band);       // 8
    void EngineActiveBandChanged();          // 9, 19, 31, 43 and the focus; 27 is the sizing pass
    void EngineCustomizeEnded();             // 23
    void EngineCustomizeRequested();         // 21
    void EngineCustomizeDialogRequested();   // 37
    void EngineBandChanged(Band& band);      // 10
    void EngineBandMoved(Band& band);        // 11 and 20
    void EngineBandDocked(Band& band);       // 28
    void EngineBandFloated(Band& band);      // 29
    void EngineCustomizeBegun();             // 30
    void EngineToolPicked(BarTool& tool);    // 39

    platform::com::Variant member(std::string_view name, CallKind kind, std::vector<platform::com::Variant>& args);

private:
    class Busy;
    void create(EngineFactory& factory);
    void shutdown();
    void selectTool(BarTool& tool);
    void textChange(BarTool& tool);
    void customizeRequest();
    void raiseCommand(std::string name, std::string text, std::int32_t data);
    void timerTick();
    void applyFont();
    void showCustomizeAction(std::int32_t action, const std::string& band, const std::string& command);
    std::string activeBandName() const;

    bool CustomizeDisabled = false;
    bool IsInitialized_ = false;
    std::int16_t MinimumWidth = 0;
    bool CompactPending = false;
    bool IsAdjusting = false;
    std::int16_t ResizeCountdown = 0;
    std::string CustomizationName_;
    bool AutoSize_ = false;
    std::unique_ptr<CToolBarLoaderCore> core_;
    std::int32_t GroupControl = 0;
    std::shared_ptr<CToolbarItem> ToolbarItem;
    bool IsCoreReady_ = false;
    bool IsBusy_ = false;
    std::string CustomizeCaption;
    bool PopupCommandChosen = false;
    std::string PendingCommandName, PendingCommandText;
    std::int32_t PendingCommandData = 0;
    bool sizing_ = false;

    std::shared_ptr<BarEngine> engine_;  // shared with the items handed out
    platform::ui::Font font_;
    bool fontStrikethrough_ = false;
    platform::ui::MessageLoop* loop_;
    platform::ui::MessageLoop::TimerId MenuDisplayTimer = 0;
    platform::ui::Prompt* prompt_;
    platform::com::ObjectRef object_;
};

// Registers the control's ProgID with a container.
void registerToolbar(platform::ui::ControlHost& host);

}  // namespace scrivane
