// MediaDialogsSnapshot_test.cpp - every dialog of the picture and automatic upload work shown in
// Qt offscreen as a user meets it and rendered into PNGs under build/snapshots/editor/: the
// picture dialog with a real preview of a local picture, the two connection settings dialogs
// (each tab of the full one), the selection of files waiting for upload with its preview, the
// transfer status and the upload login.
#include <gtest/gtest.h>

#include <QApplication>

#include <filesystem>

#include "editor/foundation/Framework.h"
#include "editor/media/CMediaFileInfo.h"
#include "editor/media/UploadFileDlg.h"
#include "editor/media/frmConnectionLogin.h"
#include "editor/media/frmInternalSelectMediaFile.h"
#include "editor/media/frmMediaFileOptions.h"
#include "editor/media/frmMediaFileOptionsSimple.h"
#include "editor/media/frmTransferStatus.h"
#include "editor/media/tests/qt/MediaTestRuntime.h"
#include "platform/dom/qt/BrowserView.h"
#include "platform/ui/qt/FormView.h"
#include "platform/ui/qt/Snapshot.h"

using namespace scrivane;
using namespace scrivane::testing;
using namespace platform::ui::qt;
namespace fs = std::filesystem;

namespace {

// Works for any form the caller has filled in. A missing file and an empty picture are reported
// separately, and neither stops the test, so the remaining snapshots are still made.
void render(platform::ui::Form& form, const std::string& name) {
    const SnapshotResult shot = RenderFormToPng(MediaRuntime().Loop(), form, SnapshotFile(name));
    EXPECT_TRUE(shot.written) << name;
    EXPECT_FALSE(shot.blank) << name;
}

// A record as the media feature's configuration leaves it: FTP to the web server's images.
std::shared_ptr<CMediaFileInfo> mediaRecord(CFramework& fw) {
    auto r = std::make_shared<CMediaFileInfo>();
    // The framework is passed by reference, and each test declares it before the record so that it
    // outlives the record.
    r->AttachFramework(fw);
    r->TransferMethod("FTP");
    r->BaseURL("http://www.site.com/pages/");
    r->ResolveMethod("HOST");
    r->EnablePathResolution(true);
    r->AllowUpload(true);
    r->LoginName("ann");
    r->Password("s3cret");
    r->Domain("ftp.site.com");
    r->TransferRoot("/images");
    r->WebRoot("http://www.site.com/images");
    r->ValidExtensions("gif,jpg,png");
    r->MaxFileSizeK(500);
    return r;
}

}  // namespace

// Follows one picture from the offer of a preview to OK. The order matters: the first snapshot
// needs the dialog before the preview is clicked, the second needs the page fully drawn, and the
// record takes over the width only at the end.
TEST(MediaDialogsWindow, ThePictureDialogWithARealPreview) {
    QtRuntime& rt = MediaRuntime();
    CFramework fw;
    fw.Loop(&rt.Loop());
    fw.Config()->OpenConfiguration("<editor><features><mediafiles><validext>gif,png</validext></mediafiles></features></editor>");
    auto record = mediaRecord(fw);
    frmInternalSelectMediaFile dialog(rt.Loop());
    fw.LoadForm(dialog);
    // Marks the path set next as a file of this computer, not an address on the web server.
    record->IsLocal(true);
    record->SrcFileLocationName((fs::path(VORPIX_TEST_DATA) / "harbour.png").string());
    record->FileTitle("The harbour at dusk");
    record->BorderSize(2);
    dialog.Init(record, true, true, &fw, false, false);
    render(dialog, "frmInternalSelectMediaFile-offered");
    dialog.ClickForPreviewLabel.UserClick();
    // Typed after the click, so the preview has a refresh to catch up with; the wait below covers
    // both.
    dialog.txtWidth.Text("80%");
    // Both conditions are needed, because a refresh may still be waiting to start while the
    // browser is idle. The wait gives up after 15 seconds and fails, so it can't hang the run.
    ASSERT_TRUE(rt.Loop().RunUntil([&] { return !dialog.RefreshPending() && !dialog.ImagePreview.Busy(); },
                                   rt.Loop().Now() + platform::ui::Millis(15000)));
    EXPECT_EQ(dialog.PreviewStateNow(), frmInternalSelectMediaFile::PreviewShown);
    const auto views = platform::dom::qt::BrowserViewsOf(rt.Loop().ViewOf(dialog).window());
    // Asserted because front() on an empty list is undefined, and with more than one view the
    // pixels could come from the wrong one.
    ASSERT_EQ(views.size(), 1u);
    auto* view = views.front();
    // Taken from the browser view itself and not from the whole dialog, so a yellow spot elsewhere
    // in the window can't pass for the sun.
    const QImage page = view->grabRendered(10000);
    ASSERT_FALSE(page.isNull());
    // The harbour's sun (yellow) is drawn inside the preview, so the page shows the picture.
    bool sun = false;
    // Both loops stop at the first match. Bright yellow such as 255, 220, 40 passes, while white
    // fails on its blue and a plain orange of 255, 165, 0 fails on its green, so an empty page or
    // a different colour is not taken for the sun.
    for (int y = 0; y < page.height() && !sun; ++y)
        for (int x = 0; x < page.width() && !sun; ++x) {
            const QColor c = page.pixelColor(x, y);
            sun = c.red() > 230 && c.green() > 180 && c.blue() < 90;
        }
    EXPECT_TRUE(sun);
    render(dialog, "frmInternalSelectMediaFile-preview");
    dialog.cmdOK.UserClick();
    // A percentage is kept as a negative number, so the "80%" typed above arrives as -80; a
    // positive value would mean pixels.
    EXPECT_EQ(record->ShowWidth(), -80);
    dialog.Unload();
}

// Both dialogs are filled from the same record, so the two sets of pictures show the same
// settings. The first is unloaded before the second is loaded.
TEST(MediaDialogsWindow, TheConnectionSettingsDialogs) {
    QtRuntime& rt = MediaRuntime();
    CFramework fw;
    fw.Loop(&rt.Loop());
    auto record = mediaRecord(fw);
    frmMediaFileOptionsSimple simple(rt.Loop());
    fw.LoadForm(simple);
    simple.Init(*record, true);
    render(simple, "frmMediaFileOptionsSimple");
    simple.Unload();
    frmMediaFileOptions full(rt.Loop());
    fw.LoadForm(full);
    full.Init(*record, true);
    // These words only name the PNG files. Their order has to follow the order of the tabs, or a
    // picture is saved under the wrong name.
    const char* tabs[] = {"connection", "paths", "transfer", "limits"};
    for (int i = 0; i < 4; ++i) {
        // The tabs are numbered from 1, the array from 0.
        full.tbsOptions.SelectedItem(i + 1);
        render(full, std::string("frmMediaFileOptions-") + tabs[i]);
    }
    full.Unload();
}

TEST(MediaDialogsWindow, TheAutomaticUploadsDialogs) {
    QtRuntime& rt = MediaRuntime();
    CFramework fw;
    fw.Loop(&rt.Loop());
    UploadFileDlg select(rt.Loop());
    fw.LoadForm(select);
    select.Init(0, fw.Locale(), true);
    const fs::path harbour = fs::path(VORPIX_TEST_DATA) / "harbour.png";
    const fs::path hill = fs::path(VORPIX_TEST_DATA) / "hill.png";
    // The size is taken from the caller and not read from the disk, so the texts in the snapshot
    // stay the same if the picture file changes.
    select.AddFile(harbour.string(), "The harbour at dusk", 183000, 2);
    select.AddFile(hill.string(), "", 2048, 2);
    // Added unticked and never chosen, so no picture is needed at this path. Its length shows how
    // the list copes with a long entry.
    select.AddFile("/home/ann/pictures/holiday-snapshot-from-the-long-weekend.jpg", "", 1500000, 1);
    select.Show();
    // Choosing the first entry is what brings up the preview; without it the snapshot would lack
    // the picture.
    select.listFileSelection.UserSelect(0);
    EXPECT_TRUE(select.Picture1.Visible());
    render(select, "UploadFileDlg");
    select.Hide();

    frmTransferStatus status(rt.Loop());
    fw.LoadForm(status);
    status.Init();
    // No task is run here. The path and the description are set by hand, as a task would do during
    // an upload, so the dialog stands still while it is drawn.
    status.SetFilePath(harbour.string());
    status.SetFileDescription("Uploading File:");
    render(status, "frmTransferStatus");
    status.Hide();

    // Shown without going through LoadForm, unlike the other two, so this picture has the texts
    // the dialog starts with.
    frmConnectionLogin login(rt.Loop());
    login.UserName("ann");
    login.Password("s3cret");
    render(login, "frmConnectionLogin");
    login.Hide();
}
