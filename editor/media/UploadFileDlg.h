// UploadFileDlg.h - the "Files Waiting for Upload" dialog of the automatic upload: the local
// files with a tick each, their sizes, the estimated time of the ticked ones, a preview of the
// current picture, and Upload Now, Upload Later and Cancel.
//
// The service prepares it (Init, ClearLists, AddFile for each file), shows it modally and then
// reads UploadNowClicked, UploadLaterClicked, SelectedCount and IsFileSelected. The close box and
// Cancel leave both flags false. One instance serves the editor from one showing to the next.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "editor/foundation/FrameworkForm.h"
#include "platform/ui/Buttons.h"
#include "platform/ui/Containers.h"
#include "platform/ui/Form.h"
#include "platform/ui/Label.h"
#include "platform/ui/ListControls.h"

namespace scrivane {

class CLocale;

class UploadFileDlg : public platform::ui::Form, public IFrameworkForm {
public:
    explicit UploadFileDlg(platform::ui::MessageLoop& loop);

    // Size texts from the locale (or the defaults), Cancel enabled unless disableCancel, the
    // flags and buttons reset, the rate half the connection speed (28000 bits/s when that gives
    // 0); the lists emptied. Always true.
    bool Init(std::int32_t connectionSpeed, CLocale* locale, bool disableCancel);
    // Empties both lists and the sizes; the time shows "00:00".
    void ClearLists();
    // Adds one entry, ticked when the status is 2 (waiting); false for an empty path. The entry
    // shows the description (else the file's name) with the file's path beside it.
    bool AddFile(const std::string& path, const std::string& description, std::int32_t size, std::int32_t status);
    void ShowModal() { Show(platform::ui::Modality::Modal); }
    std::int32_t SelectedCount() const;
    // Whether the entry whose path equals this one exactly is ticked.
    bool IsFileSelected(const std::string& path) const;
    void Localize(CFramework& framework) override;

    bool UploadNowClicked = false;
    bool UploadLaterClicked = false;

    // "2 KB" or "1024 bytes".
    std::string SizeText(std::int32_t size) const;
    // "hh:mm:ss" of the ticked entries at the dialog's rate.
    std::string EstimateText() const;
    std::int32_t Rate() const { return rate_; }

    platform::ui::Frame& frmFileSelection = Add<platform::ui::Frame>("frmFileSelection");
    platform::ui::ListBox& listFileSelection = Add<platform::ui::ListBox>("listFileSelection", &frmFileSelection);
    platform::ui::ListBox& listFileNames = Add<platform::ui::ListBox>("listFileNames", &frmFileSelection);
    platform::ui::CommandButton& cmdSelectAll = Add<platform::ui::CommandButton>("cmdSelectAll", &frmFileSelection);
    platform::ui::CommandButton& cmdSelectNone = Add<platform::ui::CommandButton>("cmdSelectNone", &frmFileSelection);
    platform::ui::Label& lblEstimatedTime = Add<platform::ui::Label>("lblEstimatedTime", &frmFileSelection);
    platform::ui::Label& txtUploadTime = Add<platform::ui::Label>("txtUploadTime", &frmFileSelection);
    platform::ui::Frame& frmPreview = Add<platform::ui::Frame>("frmPreview");
    platform::ui::PictureBox& Picture1 = Add<platform::ui::PictureBox>("Picture1", &frmPreview);
    platform::ui::CommandButton& cmdUploadNow = Add<platform::ui::CommandButton>("cmdUploadNow");
    platform::ui::CommandButton& cmdUploadLater = Add<platform::ui::CommandButton>("cmdUploadLater");
    platform::ui::CommandButton& cmdCancel = Add<platform::ui::CommandButton>("cmdCancel");

private:
    void UpdateButtons();
    void UpdatePreview();
    void UpdateEstimate();
    void TickAll(bool on);

    std::string kbText_ = "KB";
    std::string bytesText_ = "bytes";
    std::int32_t rate_ = 28000;
    bool updating_ = false;
    bool ticksChanged_ = false;
    std::vector<std::pair<int, std::int32_t>> sizes_;
};

}  // namespace scrivane
