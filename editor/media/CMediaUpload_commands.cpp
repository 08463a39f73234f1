// CMediaUpload_commands.cpp - the media feature's commands: the picture command and its dialog,
// the insertion of the record's HTML, the external selection, single and whole-document uploads,
// the settings and the page's error report.
#include <exception>

#include "editor/control/DhtmlEdit.h"
#include "editor/control/StepRunner.h"
#include "editor/foundation/Framework.h"
#include "editor/foundation/Locale.h"
#include "editor/foundation/MsgBox.h"
#include "editor/media/CMediaFileInfo.h"
#include "editor/media/CMediaUpload.h"
#include "editor/media/frmInternalSelectMediaFile.h"
#include "platform/ui/Control.h"
#include "platform/ui/Prompt.h"
#include "platform/vb/Strings.h"

namespace scrivane {

namespace vb = platform::vb;
namespace ui = platform::ui;
using steps::Try;

// An exception inside a command leaves done false, so it is reported like a command that was not
// handled. Both strings are passed by reference, so a name rewritten by DispatchCommand reaches
// the caller.
std::int32_t CMediaUpload::ExecCommand(std::string& cmdName, std::string& text, std::int32_t& data) {
    if (!IsMediaCommand(cmdName)) return FEATURE_NOT_HANDLED;
    bool done = false;
    Try([&] { done = DispatchCommand(cmdName, text, data); });
    return done ? FEATURE_HANDLED : FEATURE_NOT_HANDLED;
}

// The result says whether the command counts as handled, not whether it worked: some branches do
// their job and still return false.
bool CMediaUpload::DispatchCommand(std::string& cmdName, std::string& text, std::int32_t& data) {
    const std::string name = cmdName;
    if (name == "cmdmfumedia" || name == "cmdmfuimage") {
        externalPending_ = false;
        return MediaCommand(text);
    }
    // Must stand before the general "cmdmfuinsert" branch, which would open the picture dialog
    // instead of ending the external request.
    if (name == "cmdmfuinsert" && externalPending_) {
        if (!pendingCommand_.empty() && fw_) {
            // Copied and cleared before the call, because the raised command may come back into
            // this method and must not find itself still waiting.
            const std::string command = pendingCommand_;
            pendingCommand_.clear();
            fw_->RaiseExecCommand(command, "", pendingNumber_);
        }
        externalPending_ = false;
        return false;
    }
    if (name == "cmdmfuinsert" || name == "cmdmfuprovide") {
        bool passOn = false;
        // A cancelled dialog and a remote selection both end here as not handled; passOn is not
        // looked at.
        if (!ShowPictureDialog(passOn, true, false)) return false;
        InsertMediaHtml(false);
        return true;
    }
    if (name == "cmdmfuextmedia") {
        // The page receives the picture command in place of this one and ends the request with
        // "cmdmfuinsert", which runs the command kept here.
        cmdName = "cmdmfumedia";
        externalPending_ = true;
        pendingCommand_ = text;
        pendingNumber_ = data;
        return false;
    }
    // With both flags false, UploadFile refuses unless the record is handled internally, and it
    // opens the settings only when a connection is needed and the present one is not valid.
    if (name == "cmdmfuupload") return record_ && record_->UploadFile(false, false);
    if (name == "cmdmfuuploadall") {
        UploadAll();
        return false;
    }
    if (name == "cmdmfuselect") {
        if (!record_ || !record_->HandledInternally()) return false;
        bool passOn = false;
        // Only the record changes; nothing is inserted, and a cancelled dialog counts as handled
        // too.
        ShowPictureDialog(passOn, false, false);
        return true;
    }
    if (name == "cmdmfusetup") {
        if (!record_) return false;
        record_->EditSettings();
        return true;
    }
    if (name == "cmdmfusourcepath") {
        if (record_) record_->DefSourceDir(text);
        return false;
    }
    if (name == "cmdmfuerror") {
        lastErrorText_ = text;
        lastErrorNumber_ = data;
        return true;
    }
    // "cmdmfuprop", "cmdmfufragment", "cmdmfufullscan" and any other name: nothing (the first two
    // are a developer's trace of the page's data, never shown to the user).
    return false;
}

// Prepares the record from the given tag or the selection, shows the dialog, then lets the
// transfer method decide whether to insert, upload first or leave the work to the page.
bool CMediaUpload::MediaCommand(const std::string& text) {
    if (!record_) return false;
    CMediaFileInfo& r = *record_;
    bool preselected = false;
    if (!text.empty() && vb::InStr(text, "=") > 0) {
        // Callers may pass bare attributes or an unclosed tag: src="a.gif" and <img src="a.gif"
        // both become <img src="a.gif">. In this branch preselected stays false, so the dialog
        // does not load the selection over the parsed tag.
        std::string tag = vb::LCase(vb::Left(vb::Trim(text), 4)) == "<img" ? text + ">" : "<img " + text + ">";
        r.UseHTMLString(tag);
    } else {
        const std::string selection = SelectionHtml();
        preselected = r.HandledInternally() || CMediaFileInfo::IsMediaHTML(selection);
    }
    bool passOn = false;
    // Cancelling counts as handled. A remote selection sets passOn and returns false, so the
    // command is reported as unhandled.
    if (!ShowPictureDialog(passOn, false, preselected)) return !passOn;
    const std::string method = vb::UCase(r.TransferMethod());
    if (r.FileProperName().empty()) return true;
    if (method == "NONE" || method == "FILE" || !r.IsLocal()) {
        InsertMediaHtml(false);
        return true;
    }
    if (!r.HandledInternally()) return false;
    if (method == "AUTO" || method == "POST") {
        InsertMediaHtml(false);  // the local reference stays for the automatic upload
        return true;
    }
    // The upload comes before the insertion because, on success, UploadFile replaces the local
    // path in the record with the web address, which the HTML should then carry.
    r.UploadFile(false, false);
    InsertMediaHtml(false);
    return false;
}

// Gives "" without an editor or when the read fails, which callers treat as a selection without a
// picture.
std::string CMediaUpload::SelectionHtml() {
    std::string html;
    if (fw_ && fw_->HasEditor()) Try([&] { html = fw_->SelectionHTML(); });
    return html;
}

void CMediaUpload::LoadSelection() {
    if (!record_) return;
    std::string html = SelectionHtml();
    // A selection without a picture starts a new one: the title of the last picture is not its.
    if (!CMediaFileInfo::IsMediaHTML(html)) record_->FileTitle("");
    record_->UseHTMLString(html);
}

void CMediaUpload::ShowLocalizedMessage(const char* key, const char* text) {
    if (!fw_ || !fw_->Prompt()) return;
    const std::string message = fw_->Locale() ? fw_->Locale()->LocalizeString(key, text) : text;
    modMsgBox::ShowMessageBox(*fw_->Prompt(), message, ui::mb::OK, "");
}

// A true result means the user confirmed a file to be used here. passOn is written only for a
// remote selection, so callers must set it to false beforehand.
bool CMediaUpload::ShowPictureDialog(bool& passOn, bool fromScript, bool preselected) {
    // The modal dialog runs a message loop, so another command can arrive while it is open; it is
    // turned away here. The guard below resets the flag on every exit, exceptions included.
    if (dialogBusy_) return false;
    dialogBusy_ = true;
    struct Clear {
        bool& flag;
        ~Clear() { flag = false; }
    } clear{dialogBusy_};
    if (!record_ || !fw_) return false;
    UpdateBaseLocation();
    bool answer = false;
    try {
        // Thrown inside the try so that a missing loop ends in the same message as any other
        // dialog failure.
        if (!fw_->Loop()) throw std::runtime_error("no message loop for the dialog");
        if (!dialog_) dialog_ = std::make_unique<frmInternalSelectMediaFile>(*fw_->Loop());
        frmInternalSelectMediaFile& dialog = *dialog_;
        // The form object is kept between calls but unloaded after each, so it is loaded again
        // every time.
        fw_->LoadForm(dialog);
        // The record must take in the selection before Init hands it to the dialog.
        if (preselected) LoadSelection();
        dialog.Init(record_, optionsEnabled_, true, fw_, fromScript, preselected);
        dialog.Show(ui::Modality::Modal);
        if (dialog.OkClicked && dialog.RemoteSelect) {
            passOn = true;
            answer = false;
        } else {
            answer = dialog.OkClicked;
        }
        // Unloaded only after the answers have been read from the form.
        dialog.Unload();
    } catch (const std::exception&) {
        // Has its own step so that a failing unload cannot suppress the message.
        if (dialog_) Try([&] { dialog_->Unload(); });
        ShowLocalizedMessage("errdlgshow",
                             "There was an error in the dialog.  The client installation for the editor may need to be "
                             "run to correct the issue.");
        return false;
    }
    return answer;
}

void CMediaUpload::InsertMediaHtml(bool asIs) {
    if (!record_ || !fw_) return;
    Try([&] {
        std::string html = record_->RetrieveHTMLString(asIs);
        if (!html.empty()) fw_->Editor()->InsertFragmentHTML(html, true);
    });
}

// Reads the document from the view in use, lets CaptureLocalFiles work on the text, and writes it
// back to the same view.
void CMediaUpload::UploadAll() {
    if (!fw_) return;
    std::string text;
    enum class From { None, Surface, Source } from = From::None;
    Try([&] {
        if (fw_->IsStateWYSIWYG()) {
            text = fw_->Editor()->RawDocument();
            // Set only after the text has been read. If reading fails, from stays None and the
            // last step cannot overwrite the document with an empty string.
            from = From::Surface;
        } else if (fw_->SourceViewText(text)) {
            from = From::Source;
        }
    });
    std::int16_t showWhenNone = -1, allowCancel = -1, select = -1;
    Try([&] { fw_->CaptureLocalFiles(text, showWhenNone, allowCancel, select); });
    Try([&] {
        if (from == From::Surface) fw_->Editor()->RawDocument(text, WholeDocument::Edit);
        else if (from == From::Source) fw_->SetSourceViewText(text);
    });
}

}  // namespace scrivane
