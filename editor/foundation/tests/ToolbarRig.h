// ToolbarRig.h - a real toolbar control on a test message loop behind its recording face, for
// tests that must not see the control's own classes (the customization dialog's, whose list
// views share names with the toolbar engine's).
#pragma once

#include <memory>

#include "platform/ui/MessageLoop.h"
#include "platform/ui/Prompt.h"

namespace scrivane {
class IToolbarControl;
}

namespace scrivane::testing {

class HostedToolbarRig {
public:
    HostedToolbarRig();
    ~HostedToolbarRig();
    std::shared_ptr<IToolbarControl> face() const;
    platform::ui::TestMessageLoop& loop();
    platform::ui::ScriptedPrompt& prompt();

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace scrivane::testing
