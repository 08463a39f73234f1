// DialogForm.cpp - the dialog frame, button places and the confirming and cancel buttons.
#include "editor/commands/DialogForm.h"

namespace scrivane {

namespace ui = platform::ui;

// Sets up a dialog's frame, its buttons and the way it ends, by calls on controls that the caller
// owns. Ending a dialog through its buttons or close box only hides it: the form stays loaded, so
// the caller can still read the flag and the fields, and must unload the form itself.
void MakeDialogForm(ui::Form& form, const std::string& caption, const std::string& tag, ui::StartUpPosition startUp,
                    int left, int top, int width, int height) {
    form.Caption(caption);
    form.Tag(tag);
    form.BorderStyle(ui::FormBorder::FixedDialog);
    form.MinButton(false);
    form.MaxButton(false);
    form.ShowInTaskbar(false);
    form.StartUp(startUp);
    form.Move(left, top, width, height);
}

void PlaceButton(ui::CommandButton& button, const std::string& caption, const std::string& tag, int left, int top,
                 int width) {
    button.Caption(caption);
    button.Tag(tag);
    button.Move(left, top, width, 375);
}

void ConfirmAndCancel(ui::Form& form, ui::CommandButton& confirm, ui::CommandButton& cancel, bool& confirmed) {
    confirm.Default(true);
    cancel.Cancel(true);
    // The handlers keep references to the form, the flag and the cancel button, so these must live
    // as long as the form's events can fire.
    form.OnLoad.connect([&confirmed] { confirmed = false; });
    confirm.OnClick.connect([&form, &confirmed] {
        confirmed = true;
        form.Hide();
    });
    cancel.OnClick.connect([&form, &confirmed] {
        confirmed = false;
        form.Hide();
    });
    form.OnQueryUnload.connect([&cancel](std::int16_t& refuse, std::int16_t mode) {
        if (mode != ui::unloadmode::FormControlMenu) return;
        refuse = 1;
        cancel.Value(true);
    });
}

}  // namespace scrivane
