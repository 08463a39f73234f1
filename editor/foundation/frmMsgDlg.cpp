// frmMsgDlg.cpp - the message dialog's layout, its task timer and its animation.
#include "editor/foundation/frmMsgDlg.h"

#include "editor/foundation/Framework.h"
#include "editor/foundation/Locale.h"
#include "editor/foundation/ScanPictures.h"

namespace scrivane {

namespace ui = platform::ui;

frmMsgDlg::frmMsgDlg(ui::MessageLoop& loop) : Form(loop) {
    Name("frmMsgDlg");
    Caption("");
    BorderStyle(ui::FormBorder::FixedDialog);
    StartUp(ui::StartUpPosition::CenterScreen);
    MinButton(false);
    MaxButton(false);
    ShowInTaskbar(false);
    Move(0, 0, 5370, 2205);

    // The timer rests until ExecuteLongTask arms it, so no tick can come before a task is set.
    tmrTask.Enabled(false);
    tmrTask.Tag("x");

    lblStatus.Caption("Please wait...");
    lblStatus.Tag("filWait");
    lblStatus.Move(240, 360, 3975, 615);
    auto bold = std::make_shared<ui::Font>();
    bold->size = 9.75;
    bold->bold = true;
    lblStatus.Font(bold);

    int frame = 0;
    // All frames lie at the same place and have the same size, so the one raised to the front
    // hides the others; the animation only changes the z-order and never loads a picture again.
    for (ui::Control* c : ControlArray("imgScanFile")) {
        auto& image = static_cast<ui::Image&>(*c);
        image.Move(4440, 480, 780, 810);
        image.BorderStyle(1);
        image.Picture(ScanFramePicture(frame++));
    }
    imgScanFile0.Tag("x");

    lblMessage.Caption("This may take several seconds to a minute or more depending on the size of your document.");
    lblMessage.Tag("filMsg");
    lblMessage.WordWrap(true);
    lblMessage.Move(240, 1080, 3975, 855);

    tmrTask.OnTimer.connect([this] { TaskTick(); });
    // The close box is refused while the dialog is up; code and the system may close it.
    OnQueryUnload.connect([](std::int16_t& cancel, std::int16_t mode) {
        if (mode == ui::unloadmode::FormControlMenu) cancel = 1;
    });
}

void frmMsgDlg::ExecuteLongTask(IMsgDlgTask& objTask) {
    task_ = &objTask;
    lastStep_ = Loop()->Now();
    frameIndex_ = 0;
    AdvanceAnimation();
    // The timer is armed before Show, because the modal Show returns only after TaskTick has
    // hidden the dialog.
    tmrTask.Interval(1);
    tmrTask.Enabled(true);
    Show(ui::Modality::Modal);
}

void frmMsgDlg::TaskTick() {
    // Switched off first, so that a task which lets messages through is not started a second time.
    tmrTask.Enabled(false);
    Refresh();
    IMsgDlgTask* task = task_;
    if (task) task->ExecuteTask();
    // Clearing the task turns later StatusMsg and Update calls into no-ops; Hide then ends the
    // modal Show in ExecuteLongTask.
    task_ = nullptr;
    Hide();
}

void frmMsgDlg::StatusMsg(const std::string& szMessage) {
    if (!task_) return;
    lblStatus.Caption(szMessage);
    lblStatus.Refresh();
}

void frmMsgDlg::Update() {
    if (!task_) return;
    const ui::Millis now = Loop()->Now();
    // With the last step at 1000 ms, a call at 1149 returns here and a call at 1150 advances.
    if (lastStep_ + ui::Millis(150) > now) return;
    lastStep_ = now;
    AdvanceAnimation();
}

void frmMsgDlg::AdvanceAnimation() {
    std::vector<ui::Control*> frames = ControlArray("imgScanFile");
    if (frames.empty()) return;
    frames[static_cast<std::size_t>(frameIndex_)]->ZOrder(0);
    shown_ = frameIndex_;
    // Wraps after the last frame: with five frames, 4 is followed by (4 + 1) % 5 = 0.
    frameIndex_ = (frameIndex_ + 1) % static_cast<int>(frames.size());
    frames[static_cast<std::size_t>(frameIndex_)]->Refresh();
}

void frmMsgDlg::Localize(CFramework& framework) {
    if (auto locale = framework.Locale()) LocalizeWith(*locale);
}

void frmMsgDlg::LocalizeWith(CLocale& locale) { locale.LocalizeForm(*this); }

}  // namespace scrivane
