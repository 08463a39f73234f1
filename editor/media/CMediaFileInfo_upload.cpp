// CMediaFileInfo_upload.cpp - the steps of the record that involve the user: choosing a local
// file, confirming or editing the connection settings, and uploading the chosen file through the
// upload progress dialog.
#include <exception>

#include "editor/foundation/ConfigStore.h"
#include "editor/foundation/Framework.h"
#include "editor/foundation/Locale.h"
#include "editor/foundation/MsgBox.h"
#include "editor/media/CMediaFileInfo.h"
#include "editor/media/MediaLocalPath.h"
#include "editor/media/frmUploadProgress.h"
#include "platform/com/PassedOver.h"
#include "platform/ui/CommonDialog.h"
#include "platform/vb/Strings.h"

namespace scrivane {

namespace vb = platform::vb;
namespace ui = platform::ui;

namespace {

constexpr std::int32_t kOpenExistingFlags = 2103296;  // file and path must exist, long names

}  // namespace

bool CMediaFileInfo::IsValidExtension(const std::string& name) const {
    // The whole extension must be one of the list's: "pg" is not "jpg", and a name without an
    // extension is no picture of any listed kind.
    const std::string extension = vb::UCase(FileExtension(name));
    if (extension.empty() || extension.find('/') != std::string::npos) return false;
    for (const auto& item : vb::Split(validExtensions_, ","))
        if (vb::UCase(vb::Trim(item)) == extension) return true;
    return false;
}

bool CMediaFileInfo::BrowseLocalFile(ui::CommonDialog& dialog, const std::string& filterTitle) {
    try {
        error_ = 0;
        std::string filter;
        if (!validExtensions_.empty()) {
            std::vector<std::string> items;
            for (const auto& item : vb::Split(validExtensions_, ",")) items.push_back(vb::Trim(item));
            if (!filterTitle.empty()) {
                std::vector<std::string> patterns;
                for (const auto& item : items) patterns.push_back("*." + item);
                filter = filterTitle + "|" + vb::Join(patterns, ";");
            }
            for (const auto& item : items) filter += (filter.empty() ? "" : "|") + ("*." + item + "|*." + item);
        }
        // The file browser of the editor's window, whichever dialog's control asks for it.
        if (!dialog.Chooser() && framework_ && framework_->Files()) dialog.Chooser(framework_->Files());
        dialog.CancelError = true;
        // The folder as this machine's file system names it.
        dialog.InitDir = media::FileSystemPath(defSourceDir_);
        dialog.Flags = kOpenExistingFlags;
        dialog.Filter = filter;
        dialog.FilterIndex = 0;
        dialog.ShowOpen();
        const std::string chosen = dialog.FileName;
        if (!chosen.empty()) {
            const std::int64_t length = media::LocalFileLength(chosen);
            if (maxFileSizeK_ != 0 && static_cast<double>(length) / 1024.0 > maxFileSizeK_) {
                error_ = 1;
            } else if (IsValidExtension(chosen)) {
                IsLocal(true);
                SrcFileLocationName(chosen);
            } else {
                error_ = 2;
            }
        }
        return true;
    } catch (...) {
        return false;
    }
}

bool CMediaFileInfo::ShowSettingsDialog(CFramework* framework, bool noAdvanced) {
    bool result = false;
    if (!framework || !framework->Config()) return false;
    CConfigStore& store = *framework->Config();
    store.Feature("mediafiles");
    if (!store.OptionSwitch("enabled", true, "mediaconfig")) return true;
    const bool advancedAllowed = store.OptionSwitch("allowedit", true, "mediaconfig") && !noAdvanced;
    ui::MessageLoop* loop = framework->Loop();
    // No dialog plugged in (or no window to show it in): the settings stand as they are.
    if (!OptionsDialogs.simple || !loop) return true;
    std::unique_ptr<IMediaOptionsDialog> simple;
    try {
        simple = OptionsDialogs.simple(*loop);
        if (!simple) return true;
        framework->LoadForm(simple->Form());
        simple->Init(*this, advancedAllowed);
        simple->Form().Show(ui::Modality::Modal);
        if (simple->AdvancedClicked()) {
            result = true;
            if (OptionsDialogs.advanced) {
                if (auto advanced = OptionsDialogs.advanced(*loop)) {
                    framework->LoadForm(advanced->Form());
                    advanced->Init(*this, advancedAllowed);
                    advanced->Form().Show(ui::Modality::Modal);
                    result = advanced->OkClicked();
                    advanced->Form().Unload();
                }
            }
        } else {
            result = simple->OkClicked();
        }
        simple->Form().Unload();
    } catch (const std::exception&) {
        if (simple) simple->Form().Unload();
    }
    return result;
}

void CMediaFileInfo::ShowUploadMessage(const char* id, const char* text) {
    if (!framework_ || !framework_->Prompt()) return;
    std::string message = text;
    if (framework_->Locale()) message = framework_->Locale()->LocalizeString(id, text);
    modMsgBox::ShowMessageBox(*framework_->Prompt(), message, 0, "");
}

bool CMediaFileInfo::UploadFile(bool bAskSettings, bool bForce) {
    error_ = 0;
    try {
        if (!handledInternally_ && !bForce) return false;
        if (!UsesConnection() && !bAskSettings) {
            // Already in the transfer folder: nothing to send. Local paths are read with "" and
            // may be configured with "/", so the separators do not count.
            const std::string location = FixRemotePath(SrcFileLocationName());
            const std::string root = FixRemotePath(transferRoot_);
            if (location.compare(0, root.size(), root) == 0) return true;
        } else if (!(ValidConnection() && !bAskSettings)) {
            if (!EditSettings()) return false;
        }
        ui::MessageLoop* loop = framework_ ? framework_->Loop() : nullptr;
        if (!loop) {
            error_ = -1;  // no window to ask the user in: nothing is sent
            return false;
        }
        if (!uploadDialog_) {
            uploadDialog_ = std::make_unique<frmUploadProgress>(*loop);
            framework_->LoadForm(*uploadDialog_);
        } else if (!uploadDialog_->Loaded()) {
            framework_->LoadForm(*uploadDialog_);
        }
        frmUploadProgress& dialog = *uploadDialog_;
        dialog.Init(this);
        dialog.Show(ui::Modality::Modal);
        if (dialog.Error != 0) {
            error_ = dialog.Error;
            if (ValidConnection())
                ShowUploadMessage("picFailedUpload",
                                  "Error uploading the selected file.  The uploading of files may not be allowed at this "
                                  "location.  Please verify that the connection settings and server permissions are correct.");
            else
                ShowUploadMessage("picFailedConnect",
                                  "Sorry, the connection could not be established.  Please verify that the login and "
                                  "connection information are correct.");
            IsLocal(true);
            return false;
        }
        if (dialog.OkClicked) {
            IsValid(true);
            // The file's own address on the web server (its web root and name); the page's
            // form of it follows from the resolve method when the HTML is written. The page form
            // read now, while the location still names the local file, would be that file's path.
            const std::string web = FullRemotePath();
            IsLocal(false);
            SrcFileLocationName(web);
            return true;
        }
        error_ = -1;
    } catch (const std::exception&) {
        platform::com::passOver("the file is not marked as uploaded");
    }
    return false;
}

}  // namespace scrivane
