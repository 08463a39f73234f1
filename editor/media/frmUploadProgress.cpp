// frmUploadProgress.cpp - the upload progress dialog's layout, its OK and Cancel, and the
// transfer it runs while its window stays responsive.
#include "editor/media/frmUploadProgress.h"

#include "editor/foundation/Framework.h"
#include "editor/foundation/Locale.h"
#include "editor/media/CMediaFileInfo.h"
#include "platform/com/Variant.h"
#include "platform/vb/Format.h"
#include "platform/vb/Strings.h"

namespace scrivane {

namespace ui = platform::ui;
namespace vb = platform::vb;
using platform::com::Variant;

namespace {

// Repaint and look at the window's messages at most this often while the bytes move.
constexpr ui::Millis kShowEvery{50};
constexpr std::int64_t kShowBytes = 64 * 1024;

}  // namespace

frmUploadProgress::frmUploadProgress(ui::MessageLoop& loop) : Form(loop) {
    Name("frmUploadProgress");
    Caption("File Upload Progress");
    Tag("upf");
    BorderStyle(ui::FormBorder::FixedDialog);
    MinButton(false);
    MaxButton(false);
    ShowInTaskbar(false);
    Move(2760, 3750, 6030, 1365);

    lblUploadingFile.Caption("Uploading File:");
    lblUploadingFile.Tag("upfUpF");
    lblUploadingFile.TextAlign(ui::Alignment::Center);
    lblUploadingFile.Move(60, 60, 5895, 195);
    FileNameLabel.TextAlign(ui::Alignment::Center);
    FileNameLabel.Move(60, 300, 5895, 195);
    Label1.Caption("To:");
    Label1.Tag("upfTo");
    Label1.TextAlign(ui::Alignment::Center);
    Label1.Move(60, 600, 5895, 195);
    Label1.Visible(false);
    DestinationFile.TextAlign(ui::Alignment::Center);
    DestinationFile.Move(60, 600, 5895, 195);
    DestinationFile.Visible(false);
    // The bytes sent so far, where the hidden destination lines stand.
    lblBytes.TextAlign(ui::Alignment::Center);
    lblBytes.Move(60, 600, 5895, 195);
    cmdOK.Caption("OK");
    cmdOK.Tag("stdOK");
    cmdOK.Default(true);
    cmdOK.Move(1080, 900, 1875, 375);
    cmdCancel.Caption("Cancel");
    cmdCancel.Tag("stdCancel");
    cmdCancel.Cancel(true);
    cmdCancel.Move(3060, 900, 1875, 375);
    UploadTimer.Enabled(false);

    cmdOK.OnClick.connect([this] { OkClick(); });
    cmdCancel.OnClick.connect([this] { CancelClick(); });
    UploadTimer.OnTimer.connect([this] {
        UploadTimer.Enabled(false);
        UploadStep();
    });
    // The close box during a transfer is Cancel: the transfer's objects stay until it ended.
    OnQueryUnload.connect([this](std::int16_t& cancel, std::int16_t mode) {
        if (!uploading_) return;
        if (mode == ui::unloadmode::FormControlMenu) CancelClick();
        cancel = 1;
    });
    OnUnload.connect([this](std::int16_t&) {
        source_.reset();
        destination_.reset();
    });
}

void frmUploadProgress::Init(CMediaFileInfo* record) {
    source_.reset();
    destination_.reset();
    Error = 0;
    OkClicked = false;
    cancelled_ = false;
    lblBytes.Caption("");
    if (!record) return;
    source_ = std::make_unique<CDynamicFile>();
    source_->FilePathName(record->SrcFileLocationName());
    destination_ = std::make_unique<CDynamicFile>();
    destination_->AssignMediaDestFile(*record);
    FileNameLabel.Caption(record->FileProperName());
    DestinationFile.Caption(record->FullTransferPath());
    lblUploadingFile.Caption(confirmText_);
    cmdOK.Enabled(true);
}

void frmUploadProgress::OkClick() {
    OkClicked = true;
    lblUploadingFile.Caption(uploadingText_);
    lblUploadingFile.Refresh();
    cmdOK.Enabled(false);
    cmdOK.Refresh();
    UploadStep();
}

void frmUploadProgress::UploadStep() {
    if (!source_ || !destination_ || uploading_) return;
    OkClicked = true;
    Error = 0;
    cancelled_ = false;
    shownBytes_ = -1;
    uploading_ = true;
    destination_->Progress = [this](std::int64_t done, std::int64_t total) { return ShowProgress(done, total); };
    const bool sent = destination_->CopyFileFromSource(*source_);
    destination_->Progress = nullptr;
    uploading_ = false;
    if (sent) {
        OkClicked = true;  // a Cancel that came as the last bytes went changes nothing
    } else {
        if (cancelled_ || destination_->Aborted()) {
            OkClicked = false;  // the user stopped it: nothing was sent
        } else {
            // A failure always has a number, so the caller never takes it for a success.
            Error = destination_->LastErrorNumber() != 0 ? destination_->LastErrorNumber() : static_cast<std::int16_t>(-1);
        }
    }
    Hide();
}

bool frmUploadProgress::ShowProgress(std::int64_t done, std::int64_t total) {
    const ui::Millis now = Loop()->Now();
    if (shownBytes_ < 0 || done >= total || done - shownBytes_ >= kShowBytes || now - shownAt_ >= kShowEvery) {
        shownBytes_ = done;
        shownAt_ = now;
        lblBytes.Caption(BytesText(done, total));
        lblBytes.Refresh();
        Loop()->DoEvents();  // repaints, and lets Cancel in
    }
    return !cancelled_;
}

void frmUploadProgress::CancelClick() {
    lblUploadingFile.Caption(cancellingText_);
    if (destination_) destination_->AbortTransfer();
    OkClicked = false;
    if (uploading_) {
        cancelled_ = true;  // the transfer stops at its next step and the dialog hides then
        return;
    }
    Hide();
}

std::string frmUploadProgress::BytesText(std::int64_t done, std::int64_t total) const {
    auto number = [](std::int64_t n) { return vb::Format(Variant(static_cast<double>(n)), "#,##0"); };
    std::string text = vb::Replace(bytesText_, "%1", number(done));
    return vb::Replace(text, "%2", number(total));
}

void frmUploadProgress::Localize(CFramework& framework) {
    if (auto* locale = framework.Locale()) LocalizeWith(*locale);
}

void frmUploadProgress::LocalizeWith(CLocale& locale) {
    uploadingText_ = locale.LocalizeString("upfUpF", "Uploading File:", false);
    confirmText_ = locale.LocalizeString("upfConfUpF", "Press OK to Upload File:", false);
    cancellingText_ = locale.LocalizeString("upfCancelUpF", "Cancelling the Upload of:", false);
    bytesText_ = locale.LocalizeString("upfBytes", "%1 of %2 bytes", false);
    locale.LocalizeForm(*this);
}

}  // namespace scrivane
