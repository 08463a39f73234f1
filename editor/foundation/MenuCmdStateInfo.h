// MenuCmdStateInfo.h - CMenuCmdStateInfo: the enable and disable requests for one toolbar command
// between two status refreshes, and the state the toolbar shows.
//
// A refresh resets every record (the previous refresh's result becomes AppliedEnabled), lets the
// features request, and then touches on the toolbar only the records whose ChangeState is true. An
// enable request wins over any number of disable requests.
#pragma once

#include <cstdint>
#include <string>

namespace scrivane {

class CMenuCmdStateInfo {
public:
    std::int16_t Index = 0;
    std::string CmdName;

    void RequestEnabled() { enableRequested_ = true; }
    void RequestDisabled() { disableRequested_ = true; }
    void Enable() { RequestEnabled(); }
    void Disable() { RequestDisabled(); }
    // With any request: AppliedEnabled becomes the requested state; then both requests clear.
    void Reset() {
        if (enableRequested_ || disableRequested_) appliedEnabled_ = enableRequested_;
        enableRequested_ = disableRequested_ = false;
    }
    // A request was made and the requested state differs from what the toolbar shows.
    bool ChangeState() const {
        return (enableRequested_ || disableRequested_) && enableRequested_ != appliedEnabled_;
    }
    bool Enabled() const { return enableRequested_; }
    bool AppliedEnabled() const { return appliedEnabled_; }
    bool EnableRequested() const { return enableRequested_; }
    bool DisableRequested() const { return disableRequested_; }

private:
    bool enableRequested_ = false;
    bool disableRequested_ = false;
    bool appliedEnabled_ = true;
};

}  // namespace scrivane
