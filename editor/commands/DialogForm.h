// DialogForm.h - what the editor's dialogs share in their design: the fixed dialog frame, the
// placing of their buttons, and the pair of buttons that ends a dialog.
#pragma once

#include <string>

#include "platform/ui/Buttons.h"
#include "platform/ui/Form.h"

namespace scrivane {

// A fixed-border dialog without minimise and maximise boxes, out of the task bar, with its
// caption, locale key, start position and place (twips).
void MakeDialogForm(platform::ui::Form& form, const std::string& caption, const std::string& tag,
                    platform::ui::StartUpPosition startUp, int left, int top, int width, int height);

// A button with its caption and locale key at its place (twips), 375 high.
void PlaceButton(platform::ui::CommandButton& button, const std::string& caption, const std::string& tag, int left,
                 int top, int width);

// The buttons that end a dialog: `confirm` (the default button) sets `confirmed` and hides the
// form, `cancel` (the cancel button) clears it and hides it, and the window's close box presses
// `cancel` instead of closing (other closes go ahead). Loading the form clears the flag.
void ConfirmAndCancel(platform::ui::Form& form, platform::ui::CommandButton& confirm,
                      platform::ui::CommandButton& cancel, bool& confirmed);

}  // namespace scrivane
