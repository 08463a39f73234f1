// frmMsgDlg_test.cpp - the message dialog runs a long task modally: started by its timer once
// shown, the animation paced by the clock, the close box refused meanwhile, hidden when done.
#include "editor/foundation/frmMsgDlg.h"

#include <gtest/gtest.h>

#include "editor/foundation/Locale.h"

namespace scrivane {
namespace {

namespace ui = platform::ui;

// A task of many small steps, as a clean-up over a large document is: it reports through the
// dialog, keeps the window alive, and stops early when its owner cancels it.
class StepTask : public IMsgDlgTask {
public:
    StepTask(frmMsgDlg& dialog, ui::TestMessageLoop& loop, int steps) : dialog_(dialog), loop_(loop), steps_(steps) {}
    void ExecuteTask() override {
        visibleWhileRunning = dialog_.Visible();
        dialog_.StatusMsg("Examining HTML code...");
        for (int i = 0; i < steps_ && !cancelled_; ++i) {
            loop_.Advance(ui::Millis(1));
            loop_.DoEvents();
            const int before = dialog_.FrameShown();
            dialog_.Update();
            if (dialog_.FrameShown() != before) ++steps;
            if (i == 10) closeRefused = !dialog_.UserClose() && dialog_.Visible();
            ++done;
        }
    }
    void CancelSingle() override {}
    void CancelAll() override { cancelled_ = true; }
    int steps = 0, done = 0;
    bool visibleWhileRunning = false, closeRefused = false;

private:
    frmMsgDlg& dialog_;
    ui::TestMessageLoop& loop_;
    int steps_;
    bool cancelled_ = false;
};

TEST(frmMsgDlg, RunsTheTaskModallyAndPacesTheAnimation) {
    ui::TestMessageLoop loop;
    frmMsgDlg dialog(loop);
    CLocale locale;
    dialog.Load();
    dialog.LocalizeWith(locale);
    EXPECT_EQ(dialog.lblStatus.Caption(), "Please wait...");

    // Idle: neither member changes anything.
    dialog.StatusMsg("ignored");
    dialog.Update();
    EXPECT_EQ(dialog.lblStatus.Caption(), "Please wait...");
    EXPECT_EQ(dialog.FrameShown(), -1);

    StepTask task(dialog, loop, 2000);  // two seconds of 1 ms steps
    dialog.ExecuteLongTask(task);
    EXPECT_TRUE(task.visibleWhileRunning);
    EXPECT_TRUE(task.closeRefused);
    EXPECT_EQ(task.done, 2000);
    // One step per 0.15 s at most: 13 in two seconds, frames going round 0 to 4.
    EXPECT_EQ(task.steps, 13);
    EXPECT_EQ(dialog.lblStatus.Caption(), "Examining HTML code...");
    // Done: hidden by itself, idle again, closable by code.
    EXPECT_FALSE(dialog.Visible());
    EXPECT_FALSE(dialog.Running());
    dialog.StatusMsg("after");
    EXPECT_EQ(dialog.lblStatus.Caption(), "Examining HTML code...");
    EXPECT_TRUE(dialog.Unload());
}

TEST(frmMsgDlg, TaskCancelledByItsOwnerEndsAndTheDialogCloses) {
    ui::TestMessageLoop loop;
    frmMsgDlg dialog(loop);
    StepTask task(dialog, loop, 100000);
    // The owner cancels half a second in, through the message loop the task keeps running.
    loop.StartTimer(ui::Millis(500), [&] { task.CancelAll(); });
    dialog.ExecuteLongTask(task);
    EXPECT_LT(task.done, 1000);
    EXPECT_GE(task.done, 400);
    EXPECT_FALSE(dialog.Visible());
}

TEST(frmMsgDlg, AnimationFramesFollowInTurn) {
    ui::TestMessageLoop loop;
    frmMsgDlg dialog(loop);
    std::vector<int> shown;
    struct Task : IMsgDlgTask {
        frmMsgDlg* d;
        ui::TestMessageLoop* l;
        std::vector<int>* shown;
        void ExecuteTask() override {
            shown->push_back(d->FrameShown());
            for (int i = 0; i < 6; ++i) {
                l->Advance(ui::Millis(150));
                d->Update();
                shown->push_back(d->FrameShown());
            }
        }
        void CancelSingle() override {}
        void CancelAll() override {}
    } task;
    task.d = &dialog;
    task.l = &loop;
    task.shown = &shown;
    dialog.ExecuteLongTask(task);
    EXPECT_EQ(shown, (std::vector<int>{0, 1, 2, 3, 4, 0, 1}));
    EXPECT_EQ(dialog.imgScanFile1.ZOrderRank() > dialog.imgScanFile2.ZOrderRank(), true);
}

}  // namespace
}  // namespace scrivane
