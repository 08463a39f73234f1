// frmTransferStatus.cpp - the status dialog's layout, its task and its two cancel buttons.
#include "editor/media/frmTransferStatus.h"

#include "editor/foundation/Framework.h"
#include "editor/foundation/Locale.h"

namespace scrivane {

namespace ui = platform::ui;

// Runs a task inside a modal showing of the form itself. ExecuteUploadProcess stores the task and
// starts a timer, whose handler runs the task to its end and then hides the form, which lets the
// modal call return. The task pointer is set only for the length of that call, so the handlers
// check it before use.
frmTransferStatus::frmTransferStatus(ui::MessageLoop& loop) : ui::Form(loop) {
    Name("frmTransferStatus");
    Caption("Transferring File to the Server");
    Tag("sXferFile");
    BorderStyle(ui::FormBorder::FixedDialog);
    MinButton(false);
    MaxButton(false);
    ShowInTaskbar(false);
    StartUp(ui::StartUpPosition::CenterScreen);
    Move(0, 0, 6030, 1500);

    lblFileDescription.Caption("Please Wait ...");
    lblFileDescription.Tag("filWait");
    lblFileDescription.Move(120, 120, 5790, 255);
    lblFilePath.Tag("x");
    lblFilePath.Move(120, 420, 5790, 255);
    OKButton.Caption("Cancel");
    OKButton.Tag("stdCancel");
    OKButton.Move(1500, 960, 1395, 375);
    CancelButton.Caption("Cancel All");
    CancelButton.Tag("stdCancelAll");
    CancelButton.Move(3135, 960, 1395, 375);
    tmrTask.Enabled(false);

    OKButton.OnClick.connect([this] {
        EnableButtons(false);
        if (task_) task_->CancelSingle();
    });
    CancelButton.OnClick.connect([this] {
        EnableButtons(false);
        if (task_) task_->CancelAll();
    });
    tmrTask.OnTimer.connect([this] {
        // Stopped first so the timer fires once; the task processes window messages, and another
        // tick would start it again inside itself.
        tmrTask.Enabled(false);
        // Draws the dialog before the task takes over the thread.
        Refresh();
        if (task_) task_->ExecuteTask();
        Hide();
    });
    // The close box while files go up stands for Cancel All; the dialog hides when the task ends.
    OnQueryUnload.connect([this](std::int16_t& cancel, std::int16_t mode) {
        if (mode != ui::unloadmode::FormControlMenu || !task_) return;
        cancel = 1;
        // Goes through the button's own click handler. With the buttons already disabled, the
        // close request is just dropped.
        if (CancelButton.Enabled()) CancelButton.Value(true);
    });
}

void frmTransferStatus::EnableButtons(bool on) {
    OKButton.Enabled(on);
    CancelButton.Enabled(on);
}

void frmTransferStatus::Init() { SetFilePath(""); }

void frmTransferStatus::ExecuteUploadProcess(IMsgDlgTask& task) {
    task_ = &task;
    SetFilePath("");
    tmrTask.Interval(1);
    // Must precede Show, which does not return until the timer's handler has hidden the form.
    tmrTask.Enabled(true);
    Show(ui::Modality::Modal);
    task_ = nullptr;
}

void frmTransferStatus::SetFileDescription(const std::string& text) {
    lblFileDescription.Caption(text);
    lblFileDescription.Refresh();
}

void frmTransferStatus::SetFilePath(const std::string& text) {
    lblFilePath.Caption(text);
    // Repaints at once, as the text changes while the task is still running.
    lblFilePath.Refresh();
    EnableButtons(!text.empty());
}

void frmTransferStatus::Localize(CFramework& framework) {
    if (CLocale* locale = framework.Locale()) locale->LocalizeForm(*this);
}

}  // namespace scrivane
