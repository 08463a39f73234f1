// PropertyPage_test.cpp - the toolbar control's property page in a Qt window, offscreen: real
// clicks on its box and its button, and a picture of it for reviewers.
#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>
#include <memory>
#include <string>
#include <vector>

#include "platform/ui/qt/FormView.h"
#include "platform/ui/qt/QtMessageLoop.h"
#include "platform/ui/qt/Snapshot.h"
#include "toolbar/ToolbarPropertyPage.h"
#include "toolbar/eToolbarCtl.h"

using namespace scrivane;
using platform::com::Variant;
namespace uiqt = platform::ui::qt;

namespace {

// An application that already exists in the process is kept, since Qt allows only one. The
// argument variables are static because QApplication holds on to them for as long as it lives. The
// platform variable has to be set before the constructor, which reads it to choose the window
// system plugin.
void app() {
    static int argc = 1;
    static char name[] = "toolbar_qt_test";
    static char* argv[] = {name, nullptr};
    if (QApplication::instance()) return;
    qputenv("QT_QPA_PLATFORM", "offscreen");
    new QApplication(argc, argv);
}

// The first selected control as the page reaches it: the names it is asked for.
class RecordingControl : public platform::com::Dispatch {
public:
    // One entry for each call: the name, a slash and the argument count, so UserCustomize without
    // arguments becomes UserCustomize/0.
    std::vector<std::string> calls;
    std::string typeName() const override { return "RecordingControl"; }
    Variant get(std::string_view) override { return Variant(true); }
    Variant call(std::string_view name, std::vector<Variant>& args) override {
        calls.push_back(std::string(name) + "/" + std::to_string(args.size()));
        return Variant(std::int16_t(0));
    }
};

}  // namespace

TEST(ToolbarPropertyPageWindow, RealClicksOnTheBoxAndTheButtonAndItsPicture) {
    app();
    uiqt::QtMessageLoop loop;
    eToolbarCtl control("tb", &loop);
    control.ToolbarAdd("format", "Formatting", etbCaptionAlignNone, etbMenuStyleIcon, 0, etbLocationTop);
    control.AutoSize(false);
    auto recorder = std::make_shared<RecordingControl>();

    ToolbarPropertyPage page(loop);
    page.Show();
    page.SelectionChanged({recorder});
    auto shot = uiqt::RenderFormToPng(loop, page, std::string(VORPIX_BINARY_DIR) + "/snapshots/toolbar/ToolbarPropertyPage.png");
    EXPECT_TRUE(shot.written);
    EXPECT_FALSE(shot.blank);

    QWidget* button = loop.ViewOf(page).widgetOf(page.Customize);
    ASSERT_NE(button, nullptr);
    QTest::mouseClick(button, Qt::LeftButton);
    EXPECT_EQ(recorder->calls, std::vector<std::string>{"UserCustomize/0"});

    // The real control replaces the recorder. Its AutoSize was set to false above, so one click
    // has to take the box from unchecked to checked.
    page.SelectionChanged({control.Object()});
    QWidget* box = loop.ViewOf(page).widgetOf(page.chkAutoSize);
    ASSERT_NE(box, nullptr);
    // The click is aimed 8 pixels from the left edge at half height, not at the middle of the
    // widget.
    QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(8, box->height() / 2));
    EXPECT_TRUE(page.Changed());
    EXPECT_EQ(page.chkAutoSize.Value(), platform::ui::check::Checked);
    // The control's own AutoSize is checked only after this call; until then the test looks at the
    // page's state.
    page.ApplyChanges();
    EXPECT_TRUE(control.AutoSize());
    page.Unload();
}
