// MsgBox.cpp - modMsgBox.
#include "editor/foundation/MsgBox.h"

namespace scrivane::modMsgBox {

// Passes the box on to the prompt; the flag is or'ed in, so a style that already has it is
// unchanged.
std::int32_t ShowMessageBox(platform::ui::Prompt& prompt, const std::string& text, std::int32_t style,
                            const std::string& title) {
    return prompt.messageBox(text, style | platform::ui::mb::SystemModal, title);
}

}  // namespace scrivane::modMsgBox
