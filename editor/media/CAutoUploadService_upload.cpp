// CAutoUploadService_upload.cpp - the automatic upload's run: the local files found in the HTML,
// the user's choice, the upload loop behind the status dialog, the transfer object's events and
// the rewriting of references.
#include <exception>

#include "editor/foundation/Framework.h"
#include "editor/control/StepRunner.h"
#include "editor/foundation/Locale.h"
#include "editor/foundation/MsgBox.h"
#include "editor/media/CAutoUploadService.h"
#include "editor/media/CMediaFileInfo.h"
#include "editor/media/MediaLocalPath.h"
#include "editor/media/UploadFileDlg.h"
#include "editor/media/frmConnectionLogin.h"
#include "editor/media/frmTransferStatus.h"
#include "platform/ui/Prompt.h"
#include "platform/vb/Strings.h"

namespace scrivane {

namespace vb = platform::vb;
namespace ui = platform::ui;
using steps::Try;

namespace {

// Carries one upload from the HTML to its rewritten form. UploadLocalFiles puts the HTML in
// documentHtml_ and the media record in record_, the found files go into the store as waiting, and
// the user's choice in the dialog changes their statuses. The status dialog then receives the
// service as its task, and UploadWaitingFiles sends what is still waiting. References in
// documentHtml_ are rewritten during the run: for POST by the transfer event that arrives while a
// file is sent, for FTP by the loop itself. Both shared members are cleared when the run ends.
const char* const kNoUploadModule = "The Upload Module could not be created.  Aborting file operation.  Please re-install.";

std::string namePart(const std::string& path) {
    // Accepts both kinds of separator, as names may come from paths or from addresses. A name
    // without a separator is returned whole.
    const auto cut = path.find_last_of("\\/");
    return cut == std::string::npos ? path : path.substr(cut + 1);
}

}  // namespace

bool CAutoUploadService::UploadLocalFiles(std::string& html, IService* mediaFileInfo, std::int16_t& showWhenNone,
                                          std::int16_t& allowCancel, std::int16_t& select) {
    // An object that is not a media record, or a null one, gives a null record. The POST upload
    // still works then, with no check of the extension and no resolving of the new address.
    auto* record = dynamic_cast<CMediaFileInfo*>(mediaFileInfo);
    return UploadLocalFiles(html, record, showWhenNone != 0, allowCancel != 0, select != 0);
}

// Runs one capture. True says that the upload run took place, even if no file was stored, in which
// case the HTML comes back with the same content. In all other cases the caller's HTML is left
// untouched.
bool CAutoUploadService::UploadLocalFiles(std::string& html, CMediaFileInfo* record, bool showWhenNone, bool allowCancel,
                                          bool select) {
    const std::string method = TransferMethod();
    if (method != "POST" && method != "FTP") return false;
    bool answer = false;
    record_ = record;
    // Because failures are caught here, the two lines after this block run in any case, and
    // neither the HTML nor the record pointer outlives the call.
    Try([&] {
        const std::int32_t n = CollectLocalFiles(html);
        if (n > 0) {
            documentHtml_ = html;
            if (SelectAndUploadFiles(!allowCancel, showWhenNone, select)) {
                html = documentHtml_;
                answer = true;
            }
        } else if (showWhenNone) {
            // With no local file in this HTML the dialog can still offer files left in the store.
            // The result is ignored, since there is no HTML to give back.
            SelectAndUploadFiles(!allowCancel, true, select);
        }
    });
    documentHtml_.clear();
    record_ = nullptr;
    return answer;
}

std::int32_t CAutoUploadService::CollectLocalFiles(const std::string& html) {
    if (!transfer_) {
        ReportError(1, Localized("sNoUpldCreate", kNoUploadModule));
        return 0;
    }
    std::string found;
    Try([&] { found = transfer_->FindLocalFiles(html, "|"); });
    if (found.empty()) return 0;
    const std::vector<std::string> items = vb::Split(found, "|");
    // "a.gif|Logo" gives two pieces and an upper bound of 1. A single piece gives 0 and is not
    // added, because a name needs its description.
    const auto upper = static_cast<std::int32_t>(items.size()) - 1;
    if (upper <= 0) return 0;
    // A file the store already knows keeps its status, so one the user held back or removed
    // earlier is not set to waiting again by this call.
    for (std::size_t i = 0; i + 1 < items.size(); i += 2) AddFileForUpload(items[i], items[i + 1], kWaiting);
    return upper;
}

bool CAutoUploadService::SelectAndUploadFiles(bool disableCancel, bool showWhenNone, bool select) {
    // Without selection the call ends here: the collected files stay in the store and nothing is
    // uploaded.
    if (!select) return false;
    if (!store_) {
        ReportError(1, Localized("sNoUpldCreate", kNoUploadModule));
        return false;
    }
    if (!framework_ || !framework_->Loop()) return false;  // no window to ask the user in
    if (!selectionDialog_) selectionDialog_ = std::make_unique<UploadFileDlg>(*framework_->Loop());
    UploadFileDlg& dialog = *selectionDialog_;
    if (!Try([&] { framework_->LoadForm(dialog); })) return false;
    dialog.Init(connectionSpeed_, framework_->Locale(), disableCancel);
    dialog.ClearLists();

    std::vector<std::string> files;
    // The mask is 1 | 2 = 3, so files held back in an earlier round are offered again beside the
    // waiting ones. Uploaded (8) and reset (0) entries share no bit with it.
    const std::int32_t count = FilesWithStatus(files, kHeldBack | kWaiting);
    bool displayed = false;
    for (std::size_t i = 0; i + 1 < files.size(); i += 2) {
        const std::string& name = files[i];
        // Compared without its folder and in lower case, so C:\doc\FileList.xml is left out of the
        // dialog too.
        if (vb::LCase(namePart(name)) == "filelist.xml") continue;
        const std::int64_t length = media::LocalFileLength(name);
        // A negative length means that no size could be had for the file, so it is not offered.
        // Its status is not changed at this point.
        if (length < 0) continue;
        if (!dialog.AddFile(name, files[i + 1], static_cast<std::int32_t>(length), FileStatus(name))) {
            ReportError(1, Localized("sNoDispFile", "Aborting file selection.  Could not display the file:") + "  " + name);
            return false;
        }
        displayed = true;
    }
    // The dialog opens with an empty list only if the caller asked for that.
    if (!showWhenNone && !displayed) return false;
    dialog.ShowModal();

    const bool now = dialog.UploadNowClicked;
    const std::int32_t ticked = dialog.SelectedCount();
    if (now || dialog.UploadLaterClicked) {
        // With nothing ticked the statuses stay as they were. Otherwise the loop covers every
        // listed file, including those not displayed, and each one the dialog does not report as
        // selected becomes held back.
        if (ticked > 0) {
            for (std::size_t i = 0; i + 1 < files.size(); i += 2)
                Try([&] { store_->SetFileStatus(files[i], dialog.IsFileSelected(files[i]) ? kWaiting : kHeldBack); });
        }
        // Raised for Upload Now and Upload Later alike, after the statuses are stored. Closing the
        // dialog in another way stores nothing and raises nothing.
        FileSelectionComplete.raise();
    }
    if (!now || ticked == 0 || count == 0) return false;
    frmTransferStatus* status = EnsureStatusDialog();
    if (!status) return false;
    status->Init();
    {
        // Upload Now was the user's answer: the upload asks nothing more.
        struct Chosen {
            bool& chosen;
            // Clears uploadChosen_ on every way out, an exception included. If it stayed set,
            // confirmUpload would accept later postings without asking the user.
            ~Chosen() { chosen = false; }
        } chosen{uploadChosen_ = true};
        // The dialog gets the service as its IMsgDlgTask: ExecuteTask leads to UploadWaitingFiles,
        // and the cancel members set the flags its loop reads. What the upload answered is not
        // passed on from here.
        status->ExecuteUploadProcess(*this);
    }
    status->Unload();
    return true;
}

// Makes the dialog on first use and loads it again if it is no longer loaded. Without a framework
// it answers the existing dialog or null, so callers must test the result.
frmTransferStatus* CAutoUploadService::EnsureStatusDialog() {
    if (!framework_ || !framework_->Loop()) return statusDialog_.get();
    if (!statusDialog_) statusDialog_ = std::make_unique<frmTransferStatus>(*framework_->Loop());
    if (!statusDialog_->Loaded()) Try([&] { framework_->LoadForm(*statusDialog_); });
    return statusDialog_.get();
}

bool CAutoUploadService::UploadWaitingFiles() {
    if (record_ && !record_->AllowUpload()) return false;
    // Flags from a cancelled earlier run would otherwise end this one at its first file.
    cancelAll_ = cancel_ = false;
    if (!transfer_ || !store_) {
        ReportError(1, Localized("sNoUpldCreate", kNoUploadModule));
        return false;
    }
    std::vector<std::string> files;
    if (FilesWithStatus(files, kWaiting) == 0) {
        ReportError(2, Localized("sNoUpldFiles", "There are no files available for uploading to the server."));
        return false;
    }
    // Read once, so that the sending and the clean-up at the end follow the same method even if
    // AUTO's best connection changes during the run.
    const std::string method = TransferMethod();
    std::string savedMethod;
    if (method == "POST") {
        if (!AskLogin()) return false;
        // Reset first, so that a 2 left by an earlier connection cannot pass for success. The
        // event raised while OpenConnection runs must set it to 2, or the upload ends here.
        connectionStatus_ = 0;
        ApplyCookies();
        // For AUTO the setting holds only that word, and the page was kept in autoPage_. With a
        // page address, MethodSetting has left the page in methodSetting_.
        const std::string page = methodSetting_ == "AUTO" ? autoPage_ : methodSetting_;
        if (!Try([&] {
                transfer_->OpenConnection(ConnectionServer(), connectionType_, secure_ ? 1 : 0, loginName_, password_, page);
            }) ||
            connectionStatus_ != 2)
            return false;
    } else if (method == "FTP" && record_) {
        // FTP uploads go through the media record, whose own method may be a different one, so it
        // is switched for the run and put back after the loop.
        savedMethod = record_->TransferMethod();
        record_->TransferMethod("FTP");
    }
    // From here Release knows that a transfer must be stopped first. The failures above return
    // before this point and leave the flag false.
    busy_ = true;
    for (std::size_t i = 0; i + 1 < files.size(); i += 2) {
        const std::string& name = files[i];
        const std::string& description = files[i + 1];
        if (!IsValidExtension(name)) {
            // Held back instead of waiting, so the next run does not stumble over the same file.
            // The dialog's text is changed before the message box opens, and the loop goes on with
            // the next file.
            Try([&] { store_->SetFileStatus(name, kHeldBack); });
            if (statusDialog_) {
                statusDialog_->SetFilePath("");
                statusDialog_->SetFileDescription(Localized("filWait", "Please Wait ..."));
            }
            ReportError(1, Localized("upfErrExt", "This file type is not accepted by the server.") + " [" + name + "]");
            continue;
        }
        if (method == "POST") {
            std::int32_t sent = 0;
            const bool called = Try([&] { sent = transfer_->SendFile(name, description); });
            // Declined, or not sent for a reason of its own: the files not reached keep their status.
            if (called && sent == 0 && !cancelAll_ && !cancel_) break;
            // The address is asked for only if SendFile reported something sent. A file without an
            // address counts as not stored: an exception in SendFile leaves sent at 0, so the file
            // becomes held back (1) and the loop continues.
            std::string url;
            const bool read = sent != 0 && Try([&] { url = transfer_->URL(); });
            // A file the server stored stays uploaded even when a cancel came as it finished.
            const bool stored = called && read && !url.empty();
            Try([&] { store_->SetFileStatus(name, stored ? kUploaded : kHeldBack); });
            // Checked after the status is saved, so the file that was being sent when the user
            // cancelled is still recorded. The files behind it keep their waiting status.
            if (cancelAll_) break;
            // Without this reset, a later file that was declined would look cancelled and the loop
            // would not stop for it.
            cancel_ = false;
        } else if (record_) {
            bool uploaded = false;
            // Tells the record that its source is a local file and which one, then lets it upload.
            // An exception leaves uploaded false, and the file stays waiting for another run.
            Try([&] {
                record_->IsLocal(true);
                record_->SrcFileLocationName(name);
                uploaded = record_->UploadFile(false, false);
            });
            if (uploaded) {
                // After the upload the record's WebPathName is the new address. Rewriting and
                // marking have separate Try blocks, so a failed rewrite does not leave an uploaded
                // file waiting to be sent again.
                Try([&] { RewriteUploadedReference(documentHtml_, name, record_->WebPathName(), record_, false); });
                Try([&] { store_->SetFileStatus(name, kUploaded); });
            }
        }
    }
    // Undoes what was set up for the method: the connection is closed for POST, and the record's
    // own method is restored for FTP.
    if (method == "POST") Try([&] { transfer_->CloseConnection(); });
    else if (record_ && !savedMethod.empty()) Try([&] { record_->TransferMethod(savedMethod); });
    if (statusDialog_) statusDialog_->Hide();
    busy_ = false;
    return true;
}

// Acts only on the start and the end of a file. 0 percent records the file for the UploadStatus
// event and shows its name, 1 to 99 are ignored, and 100 or more evaluates the result.
void CAutoUploadService::OnFileTransferStatus(const std::string& file, std::int32_t index, std::int32_t count,
                                              std::int32_t percent) {
    frmTransferStatus* status = EnsureStatusDialog();
    if (percent == 0) {
        currentFile_ = file;
        currentIndex_ = index;
        currentCount_ = count;
        if (status) {
            status->SetFilePath(file);
            status->SetFileDescription(Localized("upfUpF", "Uploading File:"));
        }
        return;
    }
    if (percent < 100) return;
    if (status) status->SetFileDescription(Localized("upfFin", "Upload of file finished."));
    // The address and the error text decide together: an address without an error rewrites the
    // reference, neither of them is reported as an unknown failure, and an error text is reported
    // even if there is an address.
    std::string url, error;
    Try([&] {
        url = transfer_->URL();
        error = transfer_->ErrorDescription();
    });
    if (!url.empty() && error.empty()) {
        Try([&] { RewriteUploadedReference(documentHtml_, file, url, record_, false); });
    } else if (url.empty() && error.empty()) {
        ReportError(1, Localized("picFailedUpload",
                                 "The upload failed for an unknown reason.  The server was not able to process the "
                                 "upload request.") +
                           "  [" + file + "]");
    } else if (!error.empty()) {
        std::string text = Localized("sNoUpldUnkwn", "File upload error") + " : " + error;
        // The name is added only if the error text does not mention it already, whatever the case.
        if (vb::InStr(error, file, vb::CompareMode::Text) == 0) text += "  [" + file + "]";
        ReportError(1, text);
    }
}

// Replaces the local name in the HTML with the new address. With a record the address first goes
// through it, so that WebPathName decides the form written into the document; without one it is
// used as given.
void CAutoUploadService::RewriteUploadedReference(std::string& html, const std::string& localName,
                                                  const std::string& newAddress, CMediaFileInfo* record, bool local) {
    if (!transfer_) return;
    if (!record) {
        html = transfer_->ModifyFileEntries(html, localName, newAddress);
        return;
    }
    // The method is "NONE" only while the address is resolved and is put back on both ways out.
    // During an FTP run the saved value is the "FTP" set by UploadWaitingFiles, which restores the
    // record's own method later.
    const std::string saved = record->TransferMethod();
    record->IsLocal(local);
    record->TransferMethod("NONE");
    record->SrcFileLocationName(newAddress);
    const std::string resolved = record->WebPathName();
    if (vb::LCase(vb::Left(resolved, 9)) == "http://c:") {
        record->TransferMethod(saved);
        return;
    }
    record->IsLocal(false);
    record->TransferMethod(saved);
    // The record is left pointing at the resolved address as a source that is not local.
    record->SrcFileLocationName(resolved);
    html = transfer_->ModifyFileEntries(html, localName, resolved);
}

void CAutoUploadService::ReplaceLocalFile(std::string& html, const std::string& oldName, const std::string& description,
                                          const std::string& newName) {
    if (!transfer_ || !store_) return;
    // The HTML is changed first: if that throws, the store still lists the old name that the
    // document refers to. The new name joins the store as waiting, so the next run uploads it.
    Try([&] {
        html = transfer_->ModifyFileEntries(html, oldName, newName);
        store_->RemoveFile(oldName);
        store_->AddFile(newName, description, kWaiting);
    });
}

// Asks only for secure connections; others go on at once with the configured login.
// UploadWaitingFiles calls it before each POST run, and false stops that run before a connection
// is opened.
bool CAutoUploadService::AskLogin() {
    if (!secure_) return true;
    if (!framework_ || !framework_->Loop()) return false;
    if (!loginDialog_) loginDialog_ = std::make_unique<frmConnectionLogin>(*framework_->Loop());
    frmConnectionLogin& dialog = *loginDialog_;
    dialog.UserName(loginName_);
    dialog.Password(password_);
    // The dialog is kept between uses, so an OK from last time must be cleared, or closing the
    // dialog now would count as consent.
    dialog.OkClicked = false;
    dialog.Show(ui::Modality::Modal);
    if (!dialog.OkClicked) return false;
    // Taken over only after OK, so cancelling keeps the earlier login. The new one is offered as
    // the default next time.
    loginName_ = dialog.UserName();
    password_ = dialog.Password();
    return true;
}

void CAutoUploadService::ReportError(std::int32_t number, const std::string& text) {
    // The number only decides whether a message appears and is not shown: 0 or less counts as no
    // error. Without a framework or prompt the error passes silently, so callers must not rely on
    // the user having seen it.
    if (number <= 0 || !framework_ || !framework_->Prompt()) return;
    Try([&] { modMsgBox::ShowMessageBox(*framework_->Prompt(), text, ui::mb::OK, Localized("pcpEFC", "Error Copying File")); });
}

}  // namespace scrivane
