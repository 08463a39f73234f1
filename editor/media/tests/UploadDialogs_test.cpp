// UploadDialogs_test.cpp - the automatic upload's dialogs on their own: the selection dialog's
// entries, sizes, ticks, buttons, estimate and preview; the status dialog running its task with
// its two cancel buttons; the login dialog.
#include <gtest/gtest.h>

#include <algorithm>

#include <filesystem>
#include <fstream>

#include "editor/foundation/Locale.h"
#include "editor/media/UploadFileDlg.h"
#include "editor/media/frmConnectionLogin.h"
#include "editor/media/frmTransferStatus.h"
#include "platform/net/tests/TransferTestFiles.h"
#include "platform/ui/MessageLoop.h"

using namespace scrivane;
namespace ui = platform::ui;
namespace fs = std::filesystem;

// The rows are boundary values. In the size table 1024 is the last size given in bytes. The KB
// texts fit bytes / 1024 + 0.5 rounded half to even: 1025 gives 1.501 and so 2, 2048 gives 2.5 and
// so 2, 3072 gives 3.5 and so 4.
TEST(UploadFileDlg, SizesAndEstimatesAsTheUserReadsThem) {
    ui::TestMessageLoop loop;
    UploadFileDlg dialog(loop);
    dialog.Load();
    CLocale locale;
    ASSERT_TRUE(dialog.Init(0, &locale, false));
    EXPECT_EQ(dialog.Rate(), 28000);
    struct Size {
        std::int32_t bytes;
        const char* text;
    } sizes[] = {{0, "0 bytes"}, {1024, "1024 bytes"}, {1025, "2 KB"}, {2048, "2 KB"}, {3072, "4 KB"}};
    for (const auto& s : sizes) EXPECT_EQ(dialog.SizeText(s.bytes), s.text) << s.bytes;

    // At 28000 bits a second 35000 bytes take 35000 * 8 / 28000 = 10 seconds, and the dialog shows
    // 11. 12596500 bytes take exactly 3599 seconds and show as a full hour, which also tests the
    // carry into the hours. With nothing ticked no extra second is added.
    struct Estimate {
        std::vector<std::int32_t> ticked;
        const char* shown;
    } estimates[] = {{{35000}, "00:00:11"}, {{}, "00:00:00"}, {{12596500}, "01:00:00"}, {{1000, 2000}, "00:00:02"}};
    for (const auto& e : estimates) {
        // Init has to empty the list here, or the ticked bytes of the earlier rows would add up in
        // the later ones.
        dialog.Init(0, nullptr, false);
        // The last argument is the tick: 1 adds the entry unticked, 2 adds it ticked. Counted by
        // mistake, these 999999 bytes would add about 285 seconds to each row.
        dialog.AddFile("/tmp/unticked.gif", "", 999999, 1);
        for (auto bytes : e.ticked) dialog.AddFile("/tmp/f" + std::to_string(bytes) + ".gif", "", bytes, 2);
        EXPECT_EQ(dialog.txtUploadTime.Caption(), e.shown);
    }
    // A rate of 100000 is read back as 50000. No file is added after this Init, so the caption is
    // still the short "00:00"; the form with hours appears once AddFile has run.
    dialog.Init(100000, nullptr, false);
    EXPECT_EQ(dialog.Rate(), 50000);
    EXPECT_EQ(dialog.txtUploadTime.Caption(), "00:00");
}

TEST(UploadFileDlg, EntriesTicksAndButtons) {
    ui::TestMessageLoop loop;
    fs::path dir = platform::net::testing::scratchFolder("scrivane_media", "upload-dialog");
    platform::net::testing::writeFile(dir / "not-a-picture.gif", "text");
    UploadFileDlg dialog(loop);
    dialog.Load();
    // The third argument true takes Cancel away from the user, which the next check sees as a
    // disabled button.
    dialog.Init(0, nullptr, true);
    EXPECT_FALSE(dialog.cmdCancel.Enabled());
    // An empty path is refused and must leave no entry behind, because the indexes 0 to 2 used
    // below count only the three files that follow.
    EXPECT_FALSE(dialog.AddFile("", "x", 1, 2));
    ASSERT_TRUE(dialog.AddFile("C:\\pics\\a.gif", "", 10, 1));
    ASSERT_TRUE(dialog.AddFile("/pics/", "", 10, 1));
    ASSERT_TRUE(dialog.AddFile((dir / "not-a-picture.gif").string(), "Described", 10, 1));
    // Each entry names its file of this computer beside its description or name.
    EXPECT_EQ(dialog.listFileSelection.List(0), "a.gif (C:/pics/a.gif)\t10 bytes");
    // A path that ends in a slash has no file name to put in front, so the whole path stands alone
    // without brackets.
    EXPECT_EQ(dialog.listFileSelection.List(1), "/pics/\t10 bytes");
    EXPECT_EQ(dialog.listFileSelection.List(2), "Described (" + (dir / "not-a-picture.gif").string() + ")\t10 bytes");
    // Nothing ticked yet: only Cancel (disabled here) and the ticks themselves.
    for (ui::Control* c : {static_cast<ui::Control*>(&dialog.cmdUploadNow), static_cast<ui::Control*>(&dialog.cmdUploadLater),
                           static_cast<ui::Control*>(&dialog.cmdSelectAll), static_cast<ui::Control*>(&dialog.cmdSelectNone)})
        EXPECT_FALSE(c->Enabled()) << c->Name();
    dialog.Show();
    // Ticking the first entry also chooses it, as a real click would, so this one call drives both
    // the buttons and the preview checked below.
    dialog.listFileSelection.UserCheck(0, true);
    EXPECT_TRUE(dialog.cmdUploadNow.Enabled());
    EXPECT_TRUE(dialog.cmdUploadNow.Default());
    EXPECT_TRUE(dialog.cmdSelectAll.Enabled());
    EXPECT_EQ(dialog.SelectedCount(), 1);
    // The list shows this path with forward slashes, but the lookup still goes by the spelling
    // that was given to AddFile.
    EXPECT_TRUE(dialog.IsFileSelected("C:\\pics\\a.gif"));
    EXPECT_FALSE(dialog.IsFileSelected("c:\\pics\\a.gif"));  // exact comparison
    EXPECT_FALSE(dialog.Picture1.Visible());                  // the click chose a file that is not there
    dialog.listFileSelection.UserSelect(2);
    EXPECT_FALSE(dialog.Picture1.Visible());  // no picture in this file
    dialog.cmdSelectAll.UserClick();
    EXPECT_EQ(dialog.SelectedCount(), 3);
    EXPECT_FALSE(dialog.cmdSelectAll.Enabled());
    dialog.cmdSelectNone.UserClick();
    EXPECT_EQ(dialog.SelectedCount(), 0);
    EXPECT_FALSE(dialog.cmdUploadNow.Enabled());
    // Nothing is ticked here, just as at the start, yet this button was disabled then and is
    // enabled now. A change to the button rules has to keep the two states apart.
    EXPECT_TRUE(dialog.cmdUploadLater.Enabled());
    EXPECT_TRUE(dialog.cmdUploadLater.Default());
    dialog.cmdUploadLater.UserClick();
    EXPECT_FALSE(dialog.Visible());
    EXPECT_TRUE(dialog.UploadLaterClicked);
    EXPECT_FALSE(dialog.UploadNowClicked);
    // The frame closes it like Cancel.
    dialog.Init(0, nullptr, false);
    dialog.Show();
    // UserClose answers false although the dialog does disappear, so the return value can't be
    // used to tell whether it is still open. UploadLaterClicked was true from the click above and
    // must be false again by now.
    EXPECT_FALSE(dialog.UserClose());
    EXPECT_FALSE(dialog.Visible());
    EXPECT_FALSE(dialog.UploadNowClicked || dialog.UploadLaterClicked);
}

// Also as the page's scan gives the path, with backslashes.
TEST(UploadFileDlg, APictureIsPreviewedWhenTheUserChoosesIt) {
    const fs::path photo = fs::path(VORPIX_SOURCE_DIR) / "upload/client/tests/data/photo.gif";
    std::string backslashed = photo.string();
    std::replace(backslashed.begin(), backslashed.end(), '/', '\\');
    // Both spellings must lead to the same picture. Each round builds its own loop and dialog, so
    // a preview left over from the first can't satisfy the second.
    for (const std::string& given : {photo.string(), backslashed}) {
        ui::TestMessageLoop loop;
        UploadFileDlg dialog(loop);
        dialog.Load();
        dialog.Init(0, nullptr, false);
        dialog.AddFile(given, "Photo", static_cast<std::int32_t>(fs::file_size(photo)), 2);
        // The entry is added ticked, and a tick given by AddFile must not bring up the preview;
        // choosing the entry does that.
        EXPECT_FALSE(dialog.Picture1.Visible());
        dialog.Show();
        dialog.listFileSelection.UserSelect(0);
        // This has to stop the test on failure, because the next line dereferences the picture.
        ASSERT_TRUE(dialog.Picture1.Visible()) << given;
        EXPECT_EQ(dialog.Picture1.Picture()->path, photo.string());
    }
}

namespace {

// A task that records what the status dialog asks of it, and whose work presses a button.
struct Task : IMsgDlgTask {
    // Not owned. The test sets it before the task is started, since ExecuteTask dereferences it as
    // soon as there is some work.
    frmTransferStatus* dialog = nullptr;
    std::function<void(frmTransferStatus&)> work;
    std::vector<std::string> calls;
    void ExecuteTask() override {
        // Recorded before the work runs, so that the cancel calls made from inside the work come
        // after it in the list.
        calls.push_back("ExecuteTask");
        if (work) work(*dialog);
    }
    void CancelSingle() override { calls.push_back("CancelSingle"); }
    void CancelAll() override { calls.push_back("CancelAll"); }
};

}  // namespace

TEST(frmTransferStatus, RunsItsTaskFromItsTimerAndOffersBothCancels) {
    ui::TestMessageLoop loop;
    frmTransferStatus dialog(loop);
    dialog.Load();
    dialog.Init();
    EXPECT_FALSE(dialog.OKButton.Enabled());
    Task task;
    task.dialog = &dialog;
    bool enabledWhileUploading = false, disabledAfterPress = false;
    // This runs inside ExecuteTask, while the dialog is in the middle of its upload. The results
    // go into outer variables and are checked once the dialog has closed.
    task.work = [&](frmTransferStatus& d) {
        d.SetFilePath("/pics/a.gif");
        d.SetFileDescription("Uploading File:");
        enabledWhileUploading = d.OKButton.Enabled() && d.CancelButton.Enabled();
        // The first button cancels just the current file: it leads to CancelSingle. Both buttons
        // are then disabled, so one file can't be cancelled twice.
        d.OKButton.UserClick();
        disabledAfterPress = !d.OKButton.Enabled() && !d.CancelButton.Enabled();
        // Naming the next file comes before the second press because the buttons were disabled by
        // the first one. The CancelAll expected below shows that the press gets through again.
        d.SetFilePath("/pics/b.gif");
        d.CancelButton.UserClick();
        EXPECT_FALSE(d.UserClose());  // the frame during the task: nothing to press any more
    };
    // Returns only after the task has run and the dialog is hidden, so the checks below need no
    // further turn of the loop.
    dialog.ExecuteUploadProcess(task);
    EXPECT_FALSE(dialog.Visible());
    EXPECT_TRUE(enabledWhileUploading);
    EXPECT_TRUE(disabledAfterPress);
    // Exactly three calls: closing by the frame during the task must not add a fourth.
    EXPECT_EQ(task.calls, (std::vector<std::string>{"ExecuteTask", "CancelSingle", "CancelAll"}));
    EXPECT_EQ(dialog.lblFilePath.Caption(), "/pics/b.gif");
}

TEST(frmConnectionLogin, AnswersWhatTheUserTypedAndHowItClosed) {
    ui::TestMessageLoop loop;
    frmConnectionLogin dialog(loop);
    dialog.UserName("ann");
    dialog.Password("s3cret");
    EXPECT_EQ(dialog.txtPassword.DisplayText(), "******");
    for (bool ok : {true, false}) {
        // Set to the opposite of the expected answer, so a value left untouched by the dialog
        // would fail the check in either round.
        dialog.OkClicked = !ok;
        // Posted before Show, because a modal Show does not return until the dialog is closed; the
        // click has to come from inside its loop. Capturing by reference works since the step has
        // run before the round ends.
        loop.Post([&] {
            EXPECT_FALSE(dialog.OkClicked);  // cleared when the dialog is activated
            dialog.txtUserName.Text("bob");
            (ok ? dialog.cmdOK : dialog.cmdCancel).UserClick();
        });
        dialog.Show(ui::Modality::Modal);
        EXPECT_EQ(dialog.OkClicked, ok);
        // The typed name is kept after Cancel too, so a caller must look at OkClicked before using
        // it.
        EXPECT_EQ(dialog.UserName(), "bob");
    }
}
