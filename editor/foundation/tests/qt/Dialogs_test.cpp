// Dialogs_test.cpp - the message dialog during a long task and the toolbar customization dialog
// on live toolbars, shown in Qt offscreen and rendered to pictures for reviewers.
#include <gtest/gtest.h>

#include <QApplication>
#include <QMouseEvent>
#include <QTest>
#include <QTreeWidget>
#include <cstdlib>

#include "editor/foundation/ConfigStore.h"
#include "editor/foundation/FeatureCollection.h"
#include "editor/foundation/Framework.h"
#include "editor/foundation/TBCreator.h"
#include "editor/foundation/ToolbarInfo.h"
#include "editor/foundation/frmConfigToolbar.h"
#include "editor/foundation/frmMsgDlg.h"
#include "editor/foundation/tests/ToolbarRig.h"
#include "platform/ui/qt/FormView.h"
#include "platform/ui/qt/QtMessageLoop.h"
#include "platform/ui/qt/Snapshot.h"

namespace scrivane {
namespace {

namespace ui = platform::ui;
namespace uiqt = platform::ui::qt;

// One application for the process: the other snapshot tests of this program may have made it.
void app() {
    // QApplication holds argc by reference and keeps using argv, so both have to outlive this
    // call.
    static int argc = 1;
    static char name[] = "scrivane_foundation_qt_test";
    static char* argv[] = {name, nullptr};
    // Qt allows one application object per process, so an existing one is used as it is, with the
    // platform it was started on.
    if (QApplication::instance()) return;
    ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    // Left allocated on purpose of lifetime: the application stays until the process ends, and
    // later tests find it through instance().
    new QApplication(argc, argv);
}

std::string snapshot(const std::string& name) { return std::string(VORPIX_BINARY_DIR) + "/snapshots/editor/" + name + ".png"; }

// A clean-up over a long document: reports its steps, keeps the window alive, and is cancelled
// by its owner after the picture was taken.
class CleanTask : public IMsgDlgTask {
public:
    // Dialog and loop are held by reference, so both must outlive the task; the test declares them
    // first.
    CleanTask(frmMsgDlg& dialog, uiqt::QtMessageLoop& loop) : dialog_(dialog), loop_(loop) {}
    // Runs inside ExecuteLongTask. The loop gives up the thread to pending events on every pass,
    // takes the picture on one fixed pass and then cancels itself, so 100000 is only an upper
    // bound that a normal run does not reach.
    void ExecuteTask() override {
        dialog_.StatusMsg("Examining HTML code...");
        for (int step = 0; step < 100000 && !cancelled_; ++step) {
            loop_.DoEvents();
            dialog_.Update();
            // Steps count from 0, so step 20 is the 21st pass, which the status text matches. The
            // passes before it let the window appear and the animation run.
            if (step == 20) {
                dialog_.StatusMsg("Cleaning paragraph 21 of 400...");
                shot = uiqt::RenderFormToPng(loop_, dialog_, snapshot("frmMsgDlg-running"));
                // Has to be tried here, while the task is still running; after it returns the
                // dialog is hidden and a refusal would prove nothing.
                closeRefused = !dialog_.UserClose();
                // Only sets the flag. The loop condition sees it before step 21, so this pass
                // still finishes.
                CancelAll();
            }
        }
    }
    void CancelSingle() override {}
    void CancelAll() override { cancelled_ = true; }
    // The results stay in members because the test can read them only after ExecuteLongTask has
    // returned.
    uiqt::SnapshotResult shot;
    bool closeRefused = false;

private:
    frmMsgDlg& dialog_;
    uiqt::QtMessageLoop& loop_;
    bool cancelled_ = false;
};

TEST(EditorDialogsInQt, MessageDialogDuringALongTask) {
    app();
    uiqt::QtMessageLoop loop;
    frmMsgDlg dialog(loop);
    CLocale locale;
    dialog.Load();
    dialog.LocalizeWith(locale);
    CleanTask task(dialog, loop);
    dialog.ExecuteLongTask(task);
    EXPECT_TRUE(task.shot.written);
    EXPECT_FALSE(task.shot.blank);
    EXPECT_TRUE(task.closeRefused);
    EXPECT_FALSE(dialog.Visible());  // gone by itself once the task returned
    dialog.Unload();
}

// The later numbers rest on this text: the format toolbar comes first and has seven entries, six
// commands and a separator in fourth place. Neither cmdlink nor cmdspell is among them, so adding
// both makes nine.
const char* kConfig = R"(<config product="scrivane">
  <interface name="demo" allowcustomize="1">
    <menu name="format"><caption>Format</caption>
      <button command="cmdbold"/><button command="cmditalic"/><button command="cmdunderline"/><bar/>
      <button command="cmdjustifyleft"/><button command="cmdjustifycenter"/><button command="cmdjustifyright"/></menu>
    <menu name="insert"><caption>Insert</caption>
      <button command="cmdlink"/><button command="cmdimage"/><button command="cmdtable"/></menu>
    <menu name="tools" visible="0"><caption>Tools</caption><button command="cmdspell"/><space/><button command="cmdabout"/></menu>
  </interface>
  <features><standard>
    <command name="cmdbold"><caption>Bold</caption><tooltiptext>Bold</tooltiptext><image key="bold"/></command>
    <command name="cmditalic"><caption>Italic</caption><tooltiptext>Italic</tooltiptext><image key="italic"/></command>
    <command name="cmdunderline"><caption>Underline</caption><tooltiptext>Underline</tooltiptext></command>
    <command name="cmdjustifyleft"><caption>Left</caption><tooltiptext>Align left</tooltiptext></command>
    <command name="cmdjustifycenter"><caption>Center</caption><tooltiptext>Center</tooltiptext></command>
    <command name="cmdjustifyright"><caption>Right</caption><tooltiptext>Align right</tooltiptext></command>
    <command name="cmdlink"><caption>Hyperlink</caption><tooltiptext>Insert a hyperlink</tooltiptext></command>
    <command name="cmdimage"><caption>Picture</caption><tooltiptext>Insert a picture</tooltiptext></command>
    <command name="cmdtable"><caption>Table</caption><tooltiptext>Insert a table</tooltiptext></command>
    <command name="cmdspell"><caption>Spelling</caption><tooltiptext>Check spelling</tooltiptext></command>
    <command name="cmdabout"><caption>About</caption><tooltiptext>About Scrivane</tooltiptext></command>
  </standard></features>
</config>)";

TEST(EditorDialogsInQt, ToolbarCustomizationDialog) {
    app();
    uiqt::QtMessageLoop loop;
    ui::ScriptedPrompt prompt;
    testing::HostedToolbarRig toolbars;
    CFramework fw;
    // CreateToolbars takes no control as an argument, so the menus must be given theirs first.
    fw.Menus()->ToolbarControl(toolbars.face());
    CFeatureCollection features;
    features.Add(std::make_shared<IFeature>(), "standard");
    CConfigStore config;
    ASSERT_TRUE(config.OpenConfiguration(kConfig));
    ASSERT_EQ(fw.Menus()->CreateToolbars(&config, fw.Locale(), &features), TBBuilt);

    frmConfigToolbar dialog(loop, prompt);
    dialog.Load();
    dialog.LocalizeWith(*fw.Locale());
    // Init fills the lists from the live toolbars, so it comes after CreateToolbars.
    dialog.Init(toolbars.face(), &fw);
    dialog.Show();
    auto page1 = uiqt::RenderFormToPng(loop, dialog, snapshot("frmConfigToolbar-toolbars"));
    EXPECT_TRUE(page1.written);
    EXPECT_FALSE(page1.blank);

    // Ctrl+Tab pressed in the dialog moves to the next tab, after the last to the first (pressed on
    // the tab strip, which no page's switch disables).
    dialog.Show();
    QWidget* strip = loop.ViewOf(dialog).widgetOf(dialog.tbsOptions);
    ASSERT_NE(strip, nullptr);
    const int tabs = dialog.tbsOptions.Count();
    ASSERT_GE(tabs, 2);
    for (int i = 1; i <= tabs; ++i) {
        QTest::keyClick(strip, Qt::Key_Tab, Qt::ControlModifier);
        // The remainder wraps the last tab to the first: with two tabs, the first press expects 2
        // % 2 being 0 only on the second round, so the order is 2, then 1. The loop ends on the
        // tab it started from.
        EXPECT_EQ(dialog.tbsOptions.SelectedItem(), i % tabs + 1) << "after Ctrl+Tab " << i;
    }

    // The commands of the format toolbar, with two commands of all selected to be added.
    dialog.tbsOptions.UserSelectTab(2);
    for (int i = 1; i <= dialog.ListAllCommands.Count(); ++i) {
        const std::string& name = dialog.ListAllCommands.Item(i).SmallIcon;
        // Selection in this list adds up, so both commands are taken by the single call below.
        if (name == "cmdlink" || name == "cmdspell") dialog.ListAllCommands.Selected(i, true);
    }
    // Position 0 appends; a position from 1 up would insert before that entry.
    dialog.AddSelectedCommands(0);
    dialog.ListUsedCommands.Selected(dialog.ListUsedCommands.Count(), true);
    auto page2 = uiqt::RenderFormToPng(loop, dialog, snapshot("frmConfigToolbar-commands"));
    EXPECT_TRUE(page2.written);
    EXPECT_FALSE(page2.blank);
    EXPECT_EQ(dialog.ListUsedCommands.Count(), 9);

    // The user selects the first two commands and drags them with the mouse onto the fifth.
    auto* used = static_cast<QTreeWidget*>(loop.ViewOf(dialog).widgetOf(dialog.ListUsedCommands));
    ASSERT_NE(used, nullptr);
    auto names = [&] {
        std::vector<std::string> all;
        for (int i = 1; i <= dialog.ListUsedCommands.Count(); ++i) all.push_back(dialog.ListUsedCommands.Item(i).SmallIcon);
        return all;
    };
    // The form model counts rows from 1 and the Qt tree from 0. The centre is in viewport
    // coordinates, which is why the events go to the viewport and not to the tree itself.
    auto row = [&](int i) { return used->visualItemRect(used->topLevelItem(i - 1)).center(); };
    // The held argument is the button state after the event, so a release passes NoButton. Pending
    // events are processed after each one, so the dialog has reacted before the next arrives.
    auto send = [&](QEvent::Type type, QPoint at, Qt::MouseButtons held, Qt::KeyboardModifiers mods = Qt::NoModifier) {
        QMouseEvent e(type, QPointF(at), QPointF(used->viewport()->mapToGlobal(at)), Qt::LeftButton, held, mods);
        QApplication::sendEvent(used->viewport(), &e);
        QCoreApplication::processEvents();
    };
    const std::vector<std::string> before = names();
    // A plain click selects the first row alone and drops the selection made for the picture; the
    // Ctrl click then adds the second.
    send(QEvent::MouseButtonPress, row(1), Qt::LeftButton);
    send(QEvent::MouseButtonRelease, row(1), Qt::NoButton);
    send(QEvent::MouseButtonPress, row(2), Qt::LeftButton, Qt::ControlModifier);
    send(QEvent::MouseButtonRelease, row(2), Qt::NoButton, Qt::ControlModifier);
    // Pressed without Ctrl on a row already selected: both rows must stay selected, or the drag
    // would carry only one.
    send(QEvent::MouseButtonPress, row(2), Qt::LeftButton);
    // The first move leaves the pressed row to get the drag going, the second brings it over the
    // target.
    send(QEvent::MouseMove, row(3), Qt::LeftButton);
    send(QEvent::MouseMove, row(5), Qt::LeftButton);
    send(QEvent::MouseButtonRelease, row(5), Qt::NoButton);
    const std::vector<std::string> after = names();
    // An equal count shows the entries were moved, not copied.
    ASSERT_EQ(after.size(), before.size());
    // The block lands before the fifth entry and keeps its own order: bold, italic, underline,
    // separator, left becomes underline, separator, bold, italic, left.
    EXPECT_EQ(std::vector<std::string>(after.begin(), after.begin() + 4),
              (std::vector<std::string>{before[2], before[3], before[0], before[1]}));
    EXPECT_EQ(after[4], before[4]);
    std::vector<std::string> onToolbar;
    // Index 0 is the format toolbar, the one being edited. If the control did not report it, the
    // list would stay empty and the comparison below would fail.
    if (auto commands = toolbarinfo::ToolbarCommands(*toolbars.face(), dialog.ListToolbarNames.List(0)))
        for (const auto& c : *commands) onToolbar.push_back(c.name);
    EXPECT_EQ(after, onToolbar);
    EXPECT_TRUE(uiqt::RenderFormToPng(loop, dialog, snapshot("frmConfigToolbar-dragged")).written);
    dialog.Unload();
}

}  // namespace
}  // namespace scrivane
