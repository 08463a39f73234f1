// UploadProgressSnapshot_test.cpp - the upload progress dialog shown in Qt offscreen while it asks
// for confirmation and while a large file is half way, rendered into PNGs under the build folder
// for reviewers; the Cancel pressed in the real window stops the copy.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "editor/foundation/Framework.h"
#include "editor/media/CMediaFileInfo.h"
#include "editor/media/frmUploadProgress.h"
#include "editor/media/tests/qt/MediaTestRuntime.h"
#include "platform/ui/qt/Snapshot.h"

using namespace scrivane;
using namespace scrivane::testing;
using namespace platform::ui::qt;
namespace fs = std::filesystem;

TEST(UploadProgressWindow, RendersWhileConfirmingAndHalfWayAndCancels) {
    QtRuntime& rt = MediaRuntime();
    fs::path dir = fs::path(VORPIX_BINARY_DIR) / "test-scratch" / "scrivane_media_qt";
    // Files from an earlier run go first, since a leftover copy under web/images would make the
    // last file check fail.
    fs::remove_all(dir);
    fs::create_directories(dir);
    // The temporary stream closes at the end of this statement, so all 5,000,000 bytes are on disk
    // before the upload reads them.
    std::ofstream(dir / "holiday-at-the-lake.jpg", std::ios::binary) << std::string(5000000, 'j');

    CFramework fw;
    fw.Loop(&rt.Loop());
    fw.Config()->OpenConfiguration("<editor><features><mediafiles/></features></editor>");
    auto record = std::make_shared<CMediaFileInfo>();
    record->AttachFramework(fw);
    record->TransferMethod("FILE");
    record->TransferRoot((dir / "web/images").string());
    record->IsLocal(true);
    record->SrcFileLocationName((dir / "holiday-at-the-lake.jpg").string());

    SnapshotResult confirming, halfWay;
    bool cancelled = false;
    // Queued before UploadFile is called, because that call returns only once the upload has
    // ended; the loop runs this step meanwhile.
    rt.Loop().Post([&] {
        frmUploadProgress& d = *record->UploadProgressDialog();
        confirming = RenderFormToPng(rt.Loop(), d, SnapshotFile("frmUploadProgress-confirm"));
        // Connected before OK is clicked, so no change of the byte count is missed.
        d.lblBytes.Changed.connect([&](platform::ui::Prop) {
            // rfind from position 0 is a prefix test: a caption such as "2,500,000" passes,
            // "1,200,000" does not.
            if (cancelled || d.lblBytes.Caption().rfind("2,", 0) != 0) return;
            // Set before rendering, so a further caption change cannot take a second picture or
            // queue another Cancel.
            cancelled = true;
            halfWay = RenderFormToPng(rt.Loop(), d, SnapshotFile("frmUploadProgress-uploading"));
            // Posted rather than clicked here, so that Cancel runs after this change handler has
            // returned.
            rt.Loop().Post([&d] { d.cmdCancel.UserClick(); });
        });
        d.cmdOK.UserClick();
    });
    EXPECT_FALSE(record->UploadFile(false, false));
    EXPECT_TRUE(cancelled);
    EXPECT_EQ(record->Error(), -1);
    EXPECT_FALSE(fs::exists(dir / "web/images/holiday-at-the-lake.jpg"));
    for (const auto* shot : {&confirming, &halfWay}) {
        EXPECT_TRUE(shot->written);
        EXPECT_FALSE(shot->blank);
    }
}
