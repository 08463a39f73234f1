// AboutSnapshot_test.cpp - the About box shown in Qt offscreen, rendered into a PNG under the
// build folder for reviewers.
#include <gtest/gtest.h>

#include <cstdlib>

#include "editor/foundation/Framework.h"
#include "editor/foundation/frmAbout.h"
#include "platform/ui/qt/FormView.h"
#include "platform/ui/qt/QtRuntime.h"
#include "platform/ui/qt/Snapshot.h"

namespace scrivane {
namespace {

namespace uiqt = platform::ui::qt;

// Draws the About box with Qt, without a display, and checks that the picture has content. The
// runtime is made once, on first use, after the offscreen platform is set, since Qt reads that
// variable when its application starts. The form and the rendering share that runtime's message
// loop.
uiqt::QtRuntime& runtime() {
    // Static because a Qt application keeps referring to argc and argv for as long as it lives.
    static int argc = 1;
    static char name[] = "scrivane_foundation_qt_test";
    static char* argv[] = {name, nullptr};
    static uiqt::QtRuntime* instance = [] {
        ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
        return new uiqt::QtRuntime(argc, argv);
    }();
    return *instance;
}

}  // namespace

TEST(AboutBox, RendersIntoAPng) {
    uiqt::QtRuntime& rt = runtime();
    CFramework fw;
    frmAbout about(rt.Loop());
    fw.LoadForm(about);
    about.picIcon.Picture(std::make_shared<platform::ui::Picture>(
        platform::ui::Picture{std::string(VORPIX_SOURCE_DIR) + "/editor/foundation/tests/data/about.png", {}}));
    about.lblMessage.Caption("Licensed to the demo installation");
    auto shot =
        uiqt::RenderFormToPng(rt.Loop(), about, std::string(VORPIX_BINARY_DIR) + "/snapshots/editor/frmAbout.png");
    EXPECT_TRUE(shot.written);
    EXPECT_FALSE(shot.blank);
    EXPECT_GT(shot.colours, 4);
    about.cmdOK.UserClick();
}

}  // namespace scrivane
