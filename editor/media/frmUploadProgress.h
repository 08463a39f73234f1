// frmUploadProgress.h - the small modal dialog in which the user confirms the upload of one media
// file and then watches it go: the file's name, OK to send it, the bytes sent so far, and Cancel,
// which stops the transfer even half way through the file.
//
// The media record's upload step makes one instance and reuses it: it loads the dialog through the
// framework (which localizes it), calls Init with the record, shows it modally and, once the
// dialog has hidden itself, reads Error and OkClicked. OK sends the file with one
// CopyFileFromSource on a pair of CDynamicFile objects built from the record; while the bytes
// move the dialog keeps processing its window messages (so it repaints and Cancel works), and the
// close box during a transfer counts as Cancel instead of tearing the transfer's objects down.
// Results: Error is 0 or the number of a failed transfer (never 0 for a failure); otherwise
// OkClicked tells whether the file was sent (false: the user cancelled, before or during the
// transfer).
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "editor/foundation/FrameworkForm.h"
#include "editor/media/CDynamicFile.h"
#include "platform/ui/Buttons.h"
#include "platform/ui/Form.h"
#include "platform/ui/Label.h"
#include "platform/ui/Timer.h"

namespace scrivane {

class CMediaFileInfo;
class CLocale;

class frmUploadProgress : public platform::ui::Form, public IFrameworkForm {
public:
    explicit frmUploadProgress(platform::ui::MessageLoop& loop);

    // Prepares one upload of the record's file; nothing to send without a record.
    void Init(CMediaFileInfo* record);
    bool OkClicked = false;
    std::int16_t Error = 0;
    void Localize(CFramework& framework) override;
    void LocalizeWith(CLocale& locale);

    // The transfer's objects (null before Init and after the dialog was unloaded).
    CDynamicFile* Source() const { return source_.get(); }
    CDynamicFile* Destination() const { return destination_.get(); }
    bool Uploading() const { return uploading_; }

    platform::ui::Label& lblUploadingFile = Add<platform::ui::Label>("lblUploadingFile");
    platform::ui::Label& FileNameLabel = Add<platform::ui::Label>("FileNameLabel");
    platform::ui::Label& Label1 = Add<platform::ui::Label>("Label1");
    platform::ui::Label& DestinationFile = Add<platform::ui::Label>("DestinationFile");
    platform::ui::Label& lblBytes = Add<platform::ui::Label>("lblBytes");
    platform::ui::CommandButton& cmdOK = Add<platform::ui::CommandButton>("cmdOK");
    platform::ui::CommandButton& cmdCancel = Add<platform::ui::CommandButton>("cmdCancel");
    platform::ui::Timer& UploadTimer = Add<platform::ui::Timer>("UploadTimer");

    // "1,024 of 5,000,000 bytes" (the locale's text under "upfBytes", %1 and %2 filled in).
    std::string BytesText(std::int64_t done, std::int64_t total) const;

private:
    void OkClick();
    void CancelClick();
    void UploadStep();
    bool ShowProgress(std::int64_t done, std::int64_t total);

    std::unique_ptr<CDynamicFile> source_;
    std::unique_ptr<CDynamicFile> destination_;
    std::string uploadingText_;
    std::string confirmText_;
    std::string cancellingText_;
    std::string bytesText_ = "%1 of %2 bytes";
    bool uploading_ = false;
    bool cancelled_ = false;
    std::int64_t shownBytes_ = -1;
    platform::ui::Millis shownAt_{0};
};

}  // namespace scrivane
