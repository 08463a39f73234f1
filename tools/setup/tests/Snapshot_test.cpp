// Snapshot_test.cpp - the wizard's window in Qt, each page rendered offscreen into a PNG under
// the build folder for reviewers.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>

#include "platform/ui/qt/FormView.h"
#include "platform/ui/qt/QtRuntime.h"
#include "platform/ui/qt/Snapshot.h"
#include "tools/setup/tests/WizardDriver.h"

namespace tools::setup::testing {
namespace {

using platform::ui::qt::FormView;
using platform::ui::qt::QtRuntime;
using platform::ui::qt::RenderFormToPng;

// Both tests share one Qt runtime, built on the first call and never deleted, since Qt allows a
// single application object per process. The arguments are static because Qt needs argc and argv
// to stay valid as long as that object lives.
QtRuntime& runtime() {
    static int argc = 1;
    static char name[] = "tools_setup_test";
    static char* argv[] = {name, nullptr};
    // The platform is set before the runtime is built, because Qt reads QT_QPA_PLATFORM while its
    // application object starts up. The value 1 replaces a setting the environment already has, so
    // no display is needed.
    static QtRuntime* instance = [] {
        ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
        return new QtRuntime(argc, argv);
    }();
    return *instance;
}

TEST(WizardWindow, EveryPageRendersIntoAPng) {
    QtRuntime& rt = runtime();
    TempFolder t;
    auto prompt = std::make_shared<platform::ui::ScriptedPrompt>();
    frmSetup form(rt.Loop(), prompt, testSources(t.path()));
    form.Show();
    Entries e{.installDir = (t.path() / "www").string(), .components = false};
    const char* names[kPageCount] = {"0-welcome", "1-copyright", "2-site", "3-setup", "4-database", "5-summary", "6-done"};
    for (int page = 0; page < kPageCount; ++page) {
        SCOPED_TRACE(names[page]);
        // Page 6 is reached through Start on page 5, not through Next. The loop runs until Exit
        // shows, at most 60 seconds, and the end label then tells why a run failed.
        if (page == 6) {
            form.cmdStart->UserClick();
            rt.Loop().RunUntil([&] { return form.cmdExit->Visible(); }, rt.Loop().Now() + std::chrono::seconds(60));
            ASSERT_TRUE(form.state.setupDone) << form.lblTheEnd->Caption();
        }
        ASSERT_EQ(form.currentPage, page);
        // Entries typed, so the picture shows a filled-in page.
        switch (page) {
        case 1: form.optCopyright1->UserClick(); break;
        case 3:
            form.txtInstallDir->Text(e.installDir);
            form.txtSApassword->Text(e.adminPassword);
            // This matches components = false in the entries, which the switch does not read.
            form.optComponents2->UserClick();
            break;
        default: break;
        }
        auto shot = RenderFormToPng(rt.Loop(), form, std::string(VORPIX_BINARY_DIR) + "/snapshots/setup/frmSetup-" + names[page] + ".png");
        EXPECT_TRUE(shot.written);
        EXPECT_FALSE(shot.blank);
        EXPECT_EQ(shot.width, FormView::px(form.Width()));
        // More than four colours are asked for, so that a page with little but its background
        // drawn fails even when it does not count as blank.
        EXPECT_GT(shot.colours, 4);
        // Next leads from pages 0 to 4 to the one after.
        if (page < 5) form.cmdNext->UserClick();
    }
    form.cmdExit->UserClick();
    EXPECT_TRUE(form.programEnded);
}

// The first page after a run that a killed program left half done: what the window did about it.
TEST(WizardWindow, TheFirstPageSaysWhatItTookBackOfAStoppedRun) {
    QtRuntime& rt = runtime();
    TempFolder t;
    const SetupSources sources = testSources(t.path());
    // A journal whose program is gone, of a run that had changed nothing yet.
    fs::create_directories(runsFolder(sources));
    // The journal has to exist before the form is built and shown. Its one record holds the folder
    // that the label must name.
    std::ofstream(runsFolder(sources) / "run-1-abcd.journal") << "install\t/srv/vorpix/site\n";
    auto prompt = std::make_shared<platform::ui::ScriptedPrompt>();
    frmSetup form(rt.Loop(), prompt, sources);
    form.Show();
    EXPECT_TRUE(form.lblStoppedRuns->Visible());
    EXPECT_EQ(form.lblStoppedRuns->Caption(), "An earlier run of the wizard into /srv/vorpix/site stopped before its end. What it had "
                                              "changed is taken back: what stood there before is in place again.");
    EXPECT_FALSE(fs::exists(runsFolder(sources)));
    auto shot = RenderFormToPng(rt.Loop(), form, std::string(VORPIX_BINARY_DIR) + "/snapshots/setup/frmSetup-0-welcome-stopped-run.png");
    EXPECT_TRUE(shot.written);
    form.cmdExit->UserClick();
}

}  // namespace
}  // namespace tools::setup::testing
