// frmConnectionLogin.cpp - the upload login dialog.
#include "editor/media/frmConnectionLogin.h"

#include "editor/media/frmMediaFileOptionsSimple.h"

namespace scrivane {

namespace ui = platform::ui;

// Builds the dialog in code at a fixed size and wires its two buttons. Both buttons hide the form
// rather than unload it, so the caller can still read the typed name and password after it closes.
frmConnectionLogin::frmConnectionLogin(ui::MessageLoop& loop) : ui::Form(loop) {
    Name("frmConnectionLogin");
    Caption("File Upload Server Login");
    BorderStyle(ui::FormBorder::FixedDialog);
    MinButton(false);
    MaxButton(false);
    ShowInTaskbar(false);
    StartUp(ui::StartUpPosition::CenterScreen);
    Move(0, 0, 4680, 1860);

    lblUserName.Caption("&User Name:");
    lblUserName.Move(180, 225, 1200, 255);
    txtUserName.Move(1440, 180, 3060, 315);
    lblPassword.Caption("&Password:");
    lblPassword.Move(180, 645, 1200, 255);
    txtPassword.Move(1440, 600, 3060, 315);
    txtPassword.PasswordChar("*");
    // The name and password offered are selected as the field takes the keys: typing replaces them.
    SelectAllOnFocus(txtUserName);
    SelectAllOnFocus(txtPassword);
    cmdOK.Caption("OK");
    cmdOK.Default(true);
    cmdOK.Move(1980, 1200, 1155, 375);
    cmdCancel.Caption("Cancel");
    cmdCancel.Cancel(true);
    cmdCancel.Move(3345, 1200, 1155, 375);

    cmdOK.OnClick.connect([this] {
        // Set before Hide, so code that resumes once the form is hidden already finds the answer.
        OkClicked = true;
        Hide();
    });
    cmdCancel.OnClick.connect([this] { Hide(); });
    // Cancel does not touch the flag, so this reset is what keeps an earlier OK from being
    // reported again.
    OnActivate.connect([this] { OkClicked = false; });
}

}  // namespace scrivane
