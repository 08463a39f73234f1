// TBCreatorStatus.cpp - the builder's command-state records: requests, reset, and applying the
// changed states to the toolbar control.
#include "editor/foundation/TBCreator.h"

#include <exception>

#include "editor/foundation/ToolbarControl.h"
#include "platform/com/PassedOver.h"

namespace scrivane {

using platform::com::Variant;

namespace {

// The context menu's twin of a toolbar command.
std::string twinName(const std::string& cmdName) { return "__" + cmdName; }

// Failures are caught for each name separately, so a command that fails does not keep its twin or
// the remaining records from being updated. A name the control does not know is passed over.
void grayItem(IToolbarControl& toolbar, const std::string& name, bool gray) {
    try {
        if (auto item = toolbar.CommandItem(Variant(name)); item && item->IsValid()) item->CmdGray(gray);
    } catch (const std::exception&) {
        platform::com::passOver("the command keeps its gray state");
    }
}

}  // namespace

void CTBCreator::ShowToolbarPopup(bool show) {
    if (!toolbar_) return;
    try {
        toolbar_->ShowToolbarPopup(show);
    } catch (const std::exception&) {
        platform::com::passOver("the toolbar popup keeps its state");
    }
}

// Only notes the wish in the record; the toolbar stays as it is until ApplyStatusChanges runs.
void CTBCreator::RequestStatus(const std::string& cmdName, bool enableStatus) {
    auto record = CmdStateInfo(cmdName);
    if (!record) return;
    if (enableStatus)
        record->RequestEnabled();
    else
        record->RequestDisabled();
}

std::shared_ptr<CMenuCmdStateInfo> CTBCreator::CmdStateInfo(const std::string& strCmdName) const {
    if (strCmdName.empty() || !states_.Exists(strCmdName)) return nullptr;
    return states_.Item(strCmdName);
}

// When reset is true, enable is ignored.
void CTBCreator::RequestAllStatus(bool enable, bool reset) {
    for (const auto& entry : states_) {
        const auto& record = entry.item;
        if (reset)
            record->Reset();
        else if (enable)
            record->RequestEnabled();
        else
            record->RequestDisabled();
    }
}

// Records without a change cost no call to the control. For a changed record "Bold" that is now
// disabled, both "Bold" and "__Bold" get CmdGray(true).
void CTBCreator::ApplyStatusChanges() {
    if (!toolbar_) return;
    for (const auto& entry : states_) {
        const auto& record = entry.item;
        if (!record->ChangeState()) continue;
        bool gray = !record->Enabled();
        grayItem(*toolbar_, record->CmdName, gray);
        grayItem(*toolbar_, twinName(record->CmdName), gray);
    }
}

void CTBCreator::ClearCommandStates() {
    states_.Clear();
    stateCounter_ = 0;
}

// The counter moves only after the checks, so refused names leave no gaps: adding "a", "b", "a",
// "c" numbers the records 1, 2 and 3.
void CTBCreator::AddCommandState(const std::string& name, bool enabled) {
    if (name.empty() || states_.Exists(name)) return;
    ++stateCounter_;
    states_.Add(name, stateCounter_, false, enabled, name);
}

// The old records go first, so without a control, or when the count cannot be read, the list ends
// up empty rather than stale.
void CTBCreator::RebuildCommandStates() {
    ClearCommandStates();
    if (!toolbar_) return;
    std::int16_t count = 0;
    try {
        count = toolbar_->CommandCount();
    } catch (const std::exception&) {
        return;
    }
    // Positions start at 0 and record numbers at 1, and the two can drift apart: if position 1 is
    // skipped, the command at position 2 gets number 2.
    for (std::int16_t position = 0; position < count; ++position) {
        try {
            // A numeric Variant selects by position, whereas grayItem passes text to select by
            // name.
            auto item = toolbar_->CommandItem(Variant(position));
            if (item && item->IsValid()) AddCommandState(item->CmdName(), !item->CmdGray());
        } catch (const std::exception&) {
            platform::com::passOver("the command's state is not noted");
        }
    }
}

}  // namespace scrivane
