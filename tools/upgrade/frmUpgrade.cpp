// frmUpgrade.cpp - layout and events of the upgrade window.
#include "tools/upgrade/frmUpgrade.h"

namespace tools::upgrade {

namespace ui = platform::ui;

namespace {
// The bottom row: the status line at the left and the one button at the right; after a failed
// run the line makes room for Start beside Close.
constexpr int kRowTop = 2160, kButtonWidth = 1620, kButtonHeight = 375, kRightButton = 5400, kLeftButton = 3660;
constexpr int kLineLeft = 120, kLineHeight = 600;
}  // namespace

frmUpgrade::frmUpgrade(ui::MessageLoop& loop, ui::Prompt& prompt) : Form(loop), prompt_(prompt) {
    Name("frmUpgrade");
    Caption("Vorpix Upgrade - Version 3.0 to Version 3.1");
    BorderStyle(ui::FormBorder::FixedDialog);
    StartUp(ui::StartUpPosition::CenterScreen);
    MaxButton(false);
    MinButton(false);
    Move(0, 0, 7230, 3255);

    Frame1.Caption(" Vorpix source site (v3.0) ");
    Frame1.Move(120, 120, 6900, 855);
    lblDir1.Caption("install directory");
    lblDir1.Move(240, 390, 1500, 255);
    // Examples of what to type, not text of the fields.
    txtInstallDir1.Placeholder("ex. /srv/vorpix30");
    txtInstallDir1.Move(1800, 330, 4860, 315);

    Frame2.Caption(" Vorpix target site (v3.1) ");
    Frame2.Move(120, 1095, 6900, 855);
    lblDir2.Caption("install directory");
    lblDir2.Move(240, 390, 1500, 255);
    txtInstallDir2.Placeholder("ex. /srv/vorpix31");
    txtInstallDir2.Move(1800, 330, 4860, 315);

    lblAction.Caption("");
    lblAction.WordWrap(true);
    cmdStart.Caption("&Start upgrade");
    cmdFinish.Caption("&Finish");
    // Both buttons share the right-hand place in this layout, so only one of them may be visible
    // at a time; Finish is hidden here for that reason.
    layOutButtons(false);
    cmdFinish.Visible(false);
    Timer.Enabled(false);

    cmdStart.OnClick.connect([this] { start(); });
    cmdFinish.OnClick.connect([this] {
        run_.closeAll();
        Unload();
    });
    Timer.OnTimer.connect([this] { tick(); });
    // Leaving by any way that unloads the window lets go of the databases and the new folder too.
    // A second call after Finish is harmless, since closeAll closes only what is still open.
    OnUnload.connect([this](std::int16_t&) { run_.closeAll(); });
}

// The status line ends 120 short of the leftmost button: it is 5160 wide (5400 - 120 - 120)
// normally and 3420 after a failure, when Start moves to 3660 and Close takes its old place.
void frmUpgrade::layOutButtons(bool afterFailure) {
    lblAction.Move(kLineLeft, kRowTop, (afterFailure ? kLeftButton : kRightButton) - 120 - kLineLeft, kLineHeight);
    cmdStart.Move(afterFailure ? kLeftButton : kRightButton, kRowTop, kButtonWidth, kButtonHeight);
    cmdFinish.Move(kRightButton, kRowTop, kButtonWidth, kButtonHeight);
    cmdFinish.Caption(afterFailure ? "&Close" : "&Finish");
}

void frmUpgrade::start() {
    // The step count also stays above 0 after a successful run; only failed() sets it back, so
    // only a failed run can be started again.
    if (run_.currentStep > 0) return;
    const UpgradeRun::Check check = run_.checkInstallations(txtInstallDir1.Text(), txtInstallDir2.Text());
    if (!check.message.empty()) {
        prompt_.messageBox(check.message, ui::mb::OK | ui::mb::IconExclamation, Caption());
        (check.focus == UpgradeRun::Field::Target ? txtInstallDir2 : txtInstallDir1).SetFocus();
        return;
    }
    // The passed check has also cleared the failure of an earlier run, which the first tick would
    // otherwise report again.
    run_.currentStep = 1;
    layOutButtons(false);
    cmdFinish.Visible(false);
    cmdStart.Visible(false);
    lblAction.Caption(UpgradeRun::stepLabel(1));
    Timer.Interval(500);
    Timer.Enabled(true);
}

void frmUpgrade::failed() {
    // tick() counts on even when a step fails: a failure in step 3 arrives here with currentStep
    // at 4.
    const int step = run_.currentStep - 1;
    run_.currentStep = 0;
    lblAction.Caption("Upgrade failed - " + run_.upgradeError);
    run_.closeAll();
    // The folders can be corrected and the run started again, or the window closed.
    layOutButtons(true);
    cmdStart.Visible(true);
    cmdFinish.Visible(true);
    prompt_.messageBox(run_.partlyCopiedNotice(step), ui::mb::OK | ui::mb::IconExclamation, Caption());
}

void frmUpgrade::tick() {
    // The timer is off while a step or a message box runs, so no second step can start inside the
    // first. Only the last line turns it on again.
    Timer.Enabled(false);
    if (run_.upgradeFailed) {
        failed();
        return;
    }
    run_.runStep(run_.currentStep);
    // After step 54 this shows "Copying files...", after step 55 the success text.
    if (!run_.upgradeFailed) lblAction.Caption(UpgradeRun::stepLabel(run_.currentStep + 1));
    ++run_.currentStep;
    // No tick follows step 55, so its failure is handled here rather than at the top of the next
    // tick.
    if (run_.currentStep > kStepCount) {
        if (run_.upgradeFailed) {
            failed();
            return;
        }
        cmdStart.Visible(false);
        cmdFinish.Visible(true);
        run_.closeAll();
        return;
    }
    Timer.Enabled(true);
}

}  // namespace tools::upgrade
