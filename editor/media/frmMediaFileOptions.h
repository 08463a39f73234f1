// frmMediaFileOptions.h - the "File Access Options" dialog: every connection, path, transfer and
// limit setting of the media record on four tabs, with OK, Cancel and Apply.
//
// The dialog works on a copy of the caller's record; Apply (and OK) copy it back, Cancel drops
// it (what Apply wrote stays). A record without a file location gets a sample name in the copy,
// so the sample line under the path options shows a reference; the caller's record never
// receives it. Without a record every handler changes nothing. The close box counts as Cancel;
// Ctrl+Tab selects the next tab. Made for one showing by the record's settings step.
#pragma once

#include <functional>
#include <memory>

#include "editor/foundation/FrameworkForm.h"
#include "editor/media/CMediaFileInfo.h"
#include "platform/ui/Buttons.h"
#include "platform/ui/Containers.h"
#include "platform/ui/Form.h"
#include "platform/ui/Label.h"
#include "platform/ui/TabStrip.h"
#include "platform/ui/TextBox.h"

namespace scrivane {

class frmMediaFileOptions : public platform::ui::Form, public IFrameworkForm, public IMediaOptionsDialog {
public:
    explicit frmMediaFileOptions(platform::ui::MessageLoop& loop);

    // Loads a working copy of the record into the fields; the edit flag enables the fields
    // beyond the login.
    void Init(CMediaFileInfo& record, bool editFlag) override;
    bool OkClicked() const override { return okClicked_; }
    platform::ui::Form& Form() override { return *this; }
    void Localize(CFramework& framework) override;
    // The working copy (null while none).
    CMediaFileInfo* WorkingCopy() const { return copy_.get(); }
    // Copies the working copy into the caller's record (without the sample name).
    void ApplyChanges();

    platform::ui::TabStrip& tbsOptions = Add<platform::ui::TabStrip>("tbsOptions");
    platform::ui::PictureBox& pageConnection = Add<platform::ui::PictureBox>("pageConnection");
    platform::ui::PictureBox& pagePaths = Add<platform::ui::PictureBox>("pagePaths");
    platform::ui::PictureBox& pageTransfer = Add<platform::ui::PictureBox>("pageTransfer");
    platform::ui::PictureBox& pageLimits = Add<platform::ui::PictureBox>("pageLimits");
    // Connection
    platform::ui::Frame& fraLogin = Add<platform::ui::Frame>("fraLogin", &pageConnection);
    platform::ui::Label& lblLoginName = Add<platform::ui::Label>("lblLoginName", &fraLogin);
    platform::ui::TextBox& LoginName = Add<platform::ui::TextBox>("LoginName", &fraLogin);
    platform::ui::Label& lblLoginPassword = Add<platform::ui::Label>("lblLoginPassword", &fraLogin);
    platform::ui::TextBox& LoginPassword = Add<platform::ui::TextBox>("LoginPassword", &fraLogin);
    platform::ui::Frame& fraServer = Add<platform::ui::Frame>("fraServer", &pageConnection);
    platform::ui::Label& lblProxyServer = Add<platform::ui::Label>("lblProxyServer", &fraServer);
    platform::ui::TextBox& ProxyServer = Add<platform::ui::TextBox>("ProxyServer", &fraServer);
    platform::ui::Label& lblDomain = Add<platform::ui::Label>("lblDomain", &fraServer);
    platform::ui::TextBox& Domain = Add<platform::ui::TextBox>("Domain", &fraServer);
    platform::ui::Label& lblPortNumber = Add<platform::ui::Label>("lblPortNumber", &fraServer);
    platform::ui::TextBox& PortNumber = Add<platform::ui::TextBox>("PortNumber", &fraServer);
    // Paths
    platform::ui::Frame& fraRemote = Add<platform::ui::Frame>("fraRemote", &pagePaths);
    platform::ui::Label& lblDestinationRoot = Add<platform::ui::Label>("lblDestinationRoot", &fraRemote);
    platform::ui::TextBox& DestinationRoot = Add<platform::ui::TextBox>("DestinationRoot", &fraRemote);
    platform::ui::Label& lblWebRoot = Add<platform::ui::Label>("lblWebRoot", &fraRemote);
    platform::ui::TextBox& WebRoot = Add<platform::ui::TextBox>("WebRoot", &fraRemote);
    platform::ui::Frame& fraLocal = Add<platform::ui::Frame>("fraLocal", &pagePaths);
    platform::ui::Label& lblSourceDirectory = Add<platform::ui::Label>("lblSourceDirectory", &fraLocal);
    platform::ui::TextBox& SourceDirectory = Add<platform::ui::TextBox>("SourceDirectory", &fraLocal);
    platform::ui::Frame& fraResolve = Add<platform::ui::Frame>("fraResolve", &pagePaths);
    platform::ui::OptionButton& ResolvePathFull = Add<platform::ui::OptionButton>("ResolvePathFull", &fraResolve);
    platform::ui::OptionButton& ResolvePathHost = Add<platform::ui::OptionButton>("ResolvePathHost", &fraResolve);
    platform::ui::OptionButton& ResolvePathLocal = Add<platform::ui::OptionButton>("ResolvePathLocal", &fraResolve);
    platform::ui::OptionButton& ResolvePathGiven = Add<platform::ui::OptionButton>("ResolvePathGiven", &fraResolve);
    platform::ui::TextBox& TextPathResolveLocation = Add<platform::ui::TextBox>("TextPathResolveLocation", &fraResolve);
    platform::ui::Label& SampleFilePath = Add<platform::ui::Label>("SampleFilePath", &fraResolve);
    // Transfer
    platform::ui::Frame& fraTransfer = Add<platform::ui::Frame>("fraTransfer", &pageTransfer);
    platform::ui::Label& lblTransferMethod = Add<platform::ui::Label>("lblTransferMethod", &fraTransfer);
    platform::ui::TextBox& TransferMethod = Add<platform::ui::TextBox>("TransferMethod", &fraTransfer);
    platform::ui::Frame& fraTransferOptions = Add<platform::ui::Frame>("fraTransferOptions", &pageTransfer);
    platform::ui::CheckBox& SendPassV = Add<platform::ui::CheckBox>("SendPassV", &fraTransferOptions);
    platform::ui::CheckBox& ConfirmBeforeUpload = Add<platform::ui::CheckBox>("ConfirmBeforeUpload", &fraTransferOptions);
    platform::ui::CheckBox& AllowSubDirectories = Add<platform::ui::CheckBox>("AllowSubDirectories", &fraTransferOptions);
    // Limits
    platform::ui::Label& lblValidExtensions = Add<platform::ui::Label>("lblValidExtensions", &pageLimits);
    platform::ui::TextBox& ValidExtensions = Add<platform::ui::TextBox>("ValidExtensions", &pageLimits);
    platform::ui::Label& lblMaxFileSize = Add<platform::ui::Label>("lblMaxFileSize", &pageLimits);
    platform::ui::TextBox& MaxFileSize = Add<platform::ui::TextBox>("MaxFileSize", &pageLimits);
    // Buttons
    platform::ui::CommandButton& cmdOK = Add<platform::ui::CommandButton>("cmdOK");
    platform::ui::CommandButton& cmdCancel = Add<platform::ui::CommandButton>("cmdCancel");
    platform::ui::CommandButton& cmdApply = Add<platform::ui::CommandButton>("cmdApply");

private:
    void Layout();
    void Connect();
    void LoadFields();
    void EnableEditFields(bool on);
    void ShowSamplePath();
    void SelectPage(int index);
    void Close(bool ok);
    // A text field's change handler: writes into the working copy, then enables Apply.
    void OnEdit(platform::ui::TextBox& box, std::function<void(CMediaFileInfo&, const std::string&)> write);
    void OnTick(platform::ui::CheckBox& box, std::function<void(CMediaFileInfo&, bool)> write);
    void OnResolve(platform::ui::OptionButton& option, const char* method, bool locationEnabled);

    CMediaFileInfo* record_ = nullptr;
    std::shared_ptr<CMediaFileInfo> copy_;
    bool okClicked_ = false;
    bool editFlag_ = false;
    bool sampleName_ = false;
};

}  // namespace scrivane
