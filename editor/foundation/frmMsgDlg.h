// frmMsgDlg.h - frmMsgDlg, the message dialog: a small modal window with a status line, an
// explanatory text and a five-frame scanning animation, inside which a long task runs.
//
// ExecuteLongTask shows the dialog modally and starts the task from a one-millisecond timer once
// the dialog is up; the task reports through StatusMsg and Update, and the dialog hides itself
// when the task returns. The user cannot close it while it is shown; closing by code is allowed.
// Nothing is caught around the task: a task handles its own errors. Time comes from the form's
// message loop, so tests drive the animation with a test clock.
#pragma once

#include <string>

#include "editor/foundation/FrameworkForm.h"
#include "editor/control/DhtmlEditServices.h"  // IMsgDlgTask
#include "platform/ui/Form.h"
#include "platform/ui/Label.h"
#include "platform/ui/MessageLoop.h"
#include "platform/ui/Timer.h"

namespace scrivane {

class CLocale;

class frmMsgDlg : public platform::ui::Form, public IFrameworkForm {
public:
    explicit frmMsgDlg(platform::ui::MessageLoop& loop);

    // Runs the task in the dialog; returns when it is done and the dialog is hidden.
    void ExecuteLongTask(IMsgDlgTask& objTask);
    // While a task runs: shows the text in the status line at once; otherwise nothing.
    void StatusMsg(const std::string& szMessage);
    // While a task runs: advances the animation when at least 0.15 seconds passed since its last
    // step; otherwise nothing.
    void Update();

    void Localize(CFramework& framework) override;
    // What Localize does with the hub's locale.
    void LocalizeWith(CLocale& locale);

    // The frame shown on top, and the one the next step brings there.
    int FrameShown() const { return shown_; }
    int FrameIndex() const { return frameIndex_; }
    bool Running() const { return task_ != nullptr; }

    platform::ui::Timer& tmrTask = Add<platform::ui::Timer>("tmrTask");
    platform::ui::Label& lblStatus = Add<platform::ui::Label>("lblStatus");
    platform::ui::Image& imgScanFile0 = AddAt<platform::ui::Image>("imgScanFile", 0);
    platform::ui::Image& imgScanFile1 = AddAt<platform::ui::Image>("imgScanFile", 1);
    platform::ui::Image& imgScanFile2 = AddAt<platform::ui::Image>("imgScanFile", 2);
    platform::ui::Image& imgScanFile3 = AddAt<platform::ui::Image>("imgScanFile", 3);
    platform::ui::Image& imgScanFile4 = AddAt<platform::ui::Image>("imgScanFile", 4);
    platform::ui::Label& lblMessage = Add<platform::ui::Label>("lblMessage");

private:
    void AdvanceAnimation();
    void TaskTick();

    IMsgDlgTask* task_ = nullptr;
    platform::ui::Millis lastStep_{0};
    int frameIndex_ = 0;
    int shown_ = -1;
};

}  // namespace scrivane
