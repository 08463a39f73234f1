// frmMediaFileOptionsSimple.h - the "Upload Login Information" dialog: the user name, password
// and domain of the media record, with OK, Cancel and Advanced (which leads to the full "File
// Access Options" dialog).
//
// The record's settings step makes the dialog for one showing (CMediaFileInfo::OptionsDialogs),
// loads it through the framework (which localizes it), calls Init and shows it modally. Its
// values reach the record only through OK or Advanced. The close box counts as Cancel.
#pragma once

#include "editor/foundation/FrameworkForm.h"
#include "editor/media/CMediaFileInfo.h"
#include "platform/ui/Buttons.h"
#include "platform/ui/Form.h"
#include "platform/ui/Label.h"
#include "platform/ui/TextBox.h"

namespace scrivane {

class frmMediaFileOptionsSimple : public platform::ui::Form, public IFrameworkForm, public IMediaOptionsDialog {
public:
    explicit frmMediaFileOptionsSimple(platform::ui::MessageLoop& loop);

    // Loads the three fields from the record; without Advanced allowed, Cancel stands where
    // Advanced would.
    void Init(CMediaFileInfo& record, bool allowAdvanced) override;
    // The record's LoginName, Password and Domain become the three texts.
    void StoreValues();
    bool OkClicked() const override { return okClicked_; }
    bool AdvancedClicked() const override { return advancedClicked_; }
    bool CancelClicked() const { return cancelClicked_; }
    platform::ui::Form& Form() override { return *this; }
    void Localize(CFramework& framework) override;

    platform::ui::Label& lblUserName = Add<platform::ui::Label>("lblUserName");
    platform::ui::TextBox& txtUserName = Add<platform::ui::TextBox>("txtUserName");
    platform::ui::Label& lblPassword = Add<platform::ui::Label>("lblPassword");
    platform::ui::TextBox& txtPassword = Add<platform::ui::TextBox>("txtPassword");
    platform::ui::Label& lblDomain = Add<platform::ui::Label>("lblDomain");
    platform::ui::TextBox& txtDomain = Add<platform::ui::TextBox>("txtDomain");
    platform::ui::CommandButton& cmdOK = Add<platform::ui::CommandButton>("cmdOK");
    platform::ui::CommandButton& cmdCancel = Add<platform::ui::CommandButton>("cmdCancel");
    platform::ui::CommandButton& AdvancedBtn = Add<platform::ui::CommandButton>("AdvancedBtn");

private:
    void Cancel();

    CMediaFileInfo* record_ = nullptr;
    bool okClicked_ = false;
    bool cancelClicked_ = false;
    bool advancedClicked_ = false;
};

// Selects the whole text of the box whenever it gets the focus.
void SelectAllOnFocus(platform::ui::TextBox& box);

}  // namespace scrivane
