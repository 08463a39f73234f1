// TBCreator.h - CTBCreator: the toolbar and menu builder, the only code that describes toolbars,
// menus, popups and commands to the hosted toolbar control, and the keeper of the command states.
//
// One builder per editor, created by the framework hub and handed out as CFramework.Menus. It
// reaches the toolbar control only through IToolbarControl; while no control is set every
// toolbar operation does nothing. The command states (one CMenuCmdStateInfo per command of the
// toolbar control) are reset, requested and applied in the hub's status refresh: only commands
// whose requested state differs from what the toolbar shows are touched, each together with its
// context-menu twin "__" + name. An enable request wins over disable requests.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "editor/foundation/MenuCmdStateList.h"

namespace scrivane {

class IToolbarControl;

class CTBCreator {
public:
    // The hosted toolbar control; nothing until the control sets it.
    void ToolbarControl(std::shared_ptr<IToolbarControl> control) { toolbar_ = std::move(control); }
    IToolbarControl* ToolbarControl() const { return toolbar_.get(); }

    // Customization and interface switches.
    // The next build restores no saved customization (once) and treats the next toolbar as the
    // first one.
    void ForgetCustomization() {
        SkipRestoreOnce = true;
        BarMade = false;
    }
    bool ContextEnabled() const { return contextEnabled_; }
    void ContextEnabled(bool on) { contextEnabled_ = on; }
    bool AllowCustomize() const { return allowCustomize_; }
    void AllowCustomize(bool on) { allowCustomize_ = on; }
    // Shows or hides the toolbar control's list of toolbars; failures ignored.
    void ShowToolbarPopup(bool show);

    // Command states.
    // Requests the state for the record of that name; other names are ignored.
    void RequestStatus(const std::string& cmdName, bool enableStatus);
    // The record of that name; nothing when there is none.
    std::shared_ptr<CMenuCmdStateInfo> CmdStateInfo(const std::string& strCmdName) const;
    CMenuCmdStateList& AllCmdStateInfo() { return states_; }
    const CMenuCmdStateList& AllCmdStateInfo() const { return states_; }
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

    bool SkipRestoreOnce = false;
    bool BarMade = false;

private:
    std::shared_ptr<IToolbarControl> toolbar_;
    CMenuCmdStateList states_;
    std::int16_t stateCounter_ = 0;
    bool contextEnabled_ = false;
    bool allowCustomize_ = false;
};

}  // namespace scrivane
