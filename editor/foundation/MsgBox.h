// MsgBox.h - modMsgBox: the editor's message box.
#pragma once

#include <cstdint>
#include <string>

#include "platform/ui/Prompt.h"

namespace scrivane::modMsgBox {

// Shows the box through `prompt` with the system-modal flag (4096) always added to `style`, and
// answers the button pressed (1 OK, 2 Cancel, ... 6 Yes, 7 No).
std::int32_t ShowMessageBox(platform::ui::Prompt& prompt, const std::string& text, std::int32_t style,
                            const std::string& title);

}  // namespace scrivane::modMsgBox
