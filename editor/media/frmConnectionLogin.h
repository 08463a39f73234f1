// frmConnectionLogin.h - the "File Upload Server Login" dialog of the automatic upload: user
// name and password for the upload server, OK and Cancel. Its texts are fixed (it is not
// localized); OkClicked tells how it was closed (activation clears it).
#pragma once

#include <string>

#include "platform/ui/Buttons.h"
#include "platform/ui/Form.h"
#include "platform/ui/Label.h"
#include "platform/ui/TextBox.h"

namespace scrivane {

class frmConnectionLogin : public platform::ui::Form {
public:
    explicit frmConnectionLogin(platform::ui::MessageLoop& loop);

    std::string UserName() const { return txtUserName.Text(); }
    void UserName(const std::string& v) { txtUserName.Text(v); }
    std::string Password() const { return txtPassword.Text(); }
    void Password(const std::string& v) { txtPassword.Text(v); }
    bool OkClicked = false;

    platform::ui::Label& lblUserName = Add<platform::ui::Label>("lblUserName");
    platform::ui::TextBox& txtUserName = Add<platform::ui::TextBox>("txtUserName");
    platform::ui::Label& lblPassword = Add<platform::ui::Label>("lblPassword");
    platform::ui::TextBox& txtPassword = Add<platform::ui::TextBox>("txtPassword");
    platform::ui::CommandButton& cmdOK = Add<platform::ui::CommandButton>("cmdOK");
    platform::ui::CommandButton& cmdCancel = Add<platform::ui::CommandButton>("cmdCancel");
};

}  // namespace scrivane
