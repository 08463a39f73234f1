// ToolbarRig.cpp - the hosted toolbar rig over the recording double.
#include "editor/foundation/tests/ToolbarRig.h"

#include "editor/foundation/tests/ToolbarDouble.h"

namespace scrivane::testing {

// Forwards to a ToolbarRig held behind a pointer, so the toolbar engine's headers stay in this
// source file.
struct HostedToolbarRig::Impl : ToolbarRig {};

// The rig is built with fresh at its default of true, so a second one in the same process empties
// the first one's folder.
HostedToolbarRig::HostedToolbarRig() : impl_(std::make_unique<Impl>()) {}
// Defaulted here, where Impl is complete, since unique_ptr cannot delete an incomplete type.
HostedToolbarRig::~HostedToolbarRig() = default;
std::shared_ptr<IToolbarControl> HostedToolbarRig::face() const { return impl_->face; }
platform::ui::TestMessageLoop& HostedToolbarRig::loop() { return impl_->loop; }
platform::ui::ScriptedPrompt& HostedToolbarRig::prompt() { return impl_->prompt; }

}  // namespace scrivane::testing
