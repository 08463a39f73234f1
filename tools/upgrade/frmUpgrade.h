// frmUpgrade.h - the upgrade program's one window: two installation folders, Start, the status
// line and Finish, with the timer that runs one step per tick.
//
// Start checks the folders and opens both databases (UpgradeRun::checkInstallations); a failed
// check shows its message, puts the focus in its field and leaves the window idle. A run shows
// each step's label before the step, ticks every 500 ms with the timer stopped while a step runs,
// and stops at the first failure: "Upgrade failed - " and the message, and a message box saying
// how far the new site is copied; the window then offers Start again (the folders may be
// corrected first) beside Close. A run without failure ends with "Update succeeded !" and the
// Finish button, which unloads the window.
#pragma once

#include "platform/ui/Buttons.h"
#include "platform/ui/Containers.h"
#include "platform/ui/Form.h"
#include "platform/ui/Label.h"
#include "platform/ui/Prompt.h"
#include "platform/ui/TextBox.h"
#include "platform/ui/Timer.h"
#include "tools/upgrade/UpgradeRun.h"

namespace tools::upgrade {

class frmUpgrade : public platform::ui::Form {
public:
    frmUpgrade(platform::ui::MessageLoop& loop, platform::ui::Prompt& prompt);

    platform::ui::Frame& Frame1 = Add<platform::ui::Frame>("Frame1");
    platform::ui::Label& lblDir1 = Add<platform::ui::Label>("lblDir1", &Frame1);
    platform::ui::TextBox& txtInstallDir1 = Add<platform::ui::TextBox>("txtInstallDir1", &Frame1);
    platform::ui::Frame& Frame2 = Add<platform::ui::Frame>("Frame2");
    platform::ui::Label& lblDir2 = Add<platform::ui::Label>("lblDir2", &Frame2);
    platform::ui::TextBox& txtInstallDir2 = Add<platform::ui::TextBox>("txtInstallDir2", &Frame2);
    platform::ui::Label& lblAction = Add<platform::ui::Label>("lblAction");
    platform::ui::CommandButton& cmdStart = Add<platform::ui::CommandButton>("cmdStart");
    platform::ui::CommandButton& cmdFinish = Add<platform::ui::CommandButton>("cmdFinish");
    platform::ui::Timer& Timer = Add<platform::ui::Timer>("Timer");

    UpgradeRun& run() { return run_; }

private:
    void start();
    void tick();
    void failed();
    void layOutButtons(bool afterFailure);

    platform::ui::Prompt& prompt_;
    UpgradeRun run_;
};

}  // namespace tools::upgrade
