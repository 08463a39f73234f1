// frmUpgrade_test.cpp - the checks of the Start click, the failure of the file step, and the
// window in Qt rendered offscreen to a picture.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QtTest/QTest>

#include <cstdlib>
#include <fstream>

#include "platform/ui/MessageLoop.h"
#include "platform/ui/qt/FormView.h"
#include "platform/ui/qt/QtMessageLoop.h"
#include "platform/ui/qt/Snapshot.h"
#include "tools/upgrade/FileTreeCopy.h"
#include "tools/upgrade/frmUpgrade.h"
#include "tools/upgrade/tests/OldInstallation.h"

using namespace tools::upgrade;
using namespace tools::upgrade::testing;
namespace fs = std::filesystem;

// Each row sets up an installation pair, clicks Start once and expects a single message, so the
// first check that refuses is the one seen. Rows with more than one fault fix the order: the same
// 3.1 folder given twice is refused for the source's version, not for sharing a database or
// overlapping. The old folder given twice gets past the source check and stops at the target's
// version.
TEST(frmUpgrade, StartChecksInTheirOrder) {
    // The capital V is deliberate: rows that use this site as source get past the source's version
    // check, so the version is matched whatever its case.
    const Site old(platform::ado::Engine::SQLite, "Vorpix_3_0");
    const Site fresh(platform::ado::Engine::SQLite, "vorpix_3_1");
    TempFolder other, noStartup, noVersion, sameDb, noDb;
    fs::create_directories(noStartup.path / "wwwroot");
    writeStartupFile(noVersion.path, "", fresh.db.connectionText());
    // Says it is 3.1 but names the old site's database, so it passes the version check and reaches
    // the comparison of the two databases.
    writeStartupFile(sameDb.path, "vorpix_3_1", old.db.connectionText());
    // The database file is never made, so as a target this folder fails only on connecting. The
    // last row uses it as a source and expects the version message, which shows that the version
    // is checked before any connection is tried.
    writeStartupFile(noDb.path, "vorpix_3_1", "sqlite:" + (noDb.path / "missing.db").string());
    const Site inside(platform::ado::Engine::SQLite, "vorpix_3_1");
    // Lies below the old site but has a database of its own, so the overlap of the folders is the
    // fault found and not a shared database.
    const fs::path within = fs::path(old.dir()) / "baseTemplates" / "site31";
    writeStartupFile(within, "vorpix_3_1", inside.db.connectionText());
    const std::string missing = (other.path / "missing").string();
    // The message is compared whole, and focus is the name of the box the user must be sent back
    // to. The messages quote the path after its "\" have become "/": "c:\inetpub\vorpix30" typed
    // after "ex. " comes back as "c:/inetpub/vorpix30".
    struct Case {
        std::string source, target, message;
        const char* focus;
    } cases[] = {
        {"  ", fresh.dir(), "Please fill in the Vorpix 3.0 install directory !", "txtInstallDir1"},
        {"ex. c:\\inetpub\\vorpix30", "ex. c:\\inetpub\\vorpix31",
         "Invalid Vorpix 3.0 install directory !\r\nex. c:/inetpub/vorpix30 is not an absolute path (one that begins with /)",
         "txtInstallDir1"},
        {"c:/", fresh.dir(), "Invalid Vorpix 3.0 install directory !\r\nc:/ is not an absolute path (one that begins with /)",
         "txtInstallDir1"},
        {"\\\\server\\share", fresh.dir(),
         "Invalid Vorpix 3.0 install directory !\r\n//server/share is a network share, not a folder of this computer", "txtInstallDir1"},
        {"~/vorpix-try/site30", fresh.dir(),
         "Invalid Vorpix 3.0 install directory !\r\n~/vorpix-try/site30 is not an absolute path: \"~\" is not expanded here, write " +
             std::string(std::getenv("HOME") ? std::getenv("HOME") : "") + "/vorpix-try/site30",
         "txtInstallDir1"},
        {"/", fresh.dir(), "Invalid Vorpix 3.0 install directory !\r\n/ is the root folder, not an installation's", "txtInstallDir1"},
        {missing, fresh.dir(), "Vorpix 3.0 install directory not found !", "txtInstallDir1"},
        {old.dir(), "", "Please fill in the Vorpix 3.1 install directory !", "txtInstallDir2"},
        {old.dir(), "site31", "Invalid Vorpix 3.1 install directory !\r\nsite31 is not an absolute path (one that begins with /)",
         "txtInstallDir2"},
        {old.dir(), missing, "Vorpix 3.1 install directory not found !", "txtInstallDir2"},
        {noStartup.path.string(), fresh.dir(), "Vorpix 3.0 global.asa file not found !", "txtInstallDir1"},
        {fresh.dir(), fresh.dir(), "The source directory is not an Vorpix 3.0 directory !", "txtInstallDir1"},
        {old.dir(), old.dir(), "The target directory is not an Vorpix 3.1 directory !", "txtInstallDir2"},
        {old.dir(), noStartup.path.string(), "Vorpix 3.1 global.asa file not found !", "txtInstallDir2"},
        {old.dir(), noVersion.path.string(), "The target directory is not an Vorpix 3.1 directory !",
         "txtInstallDir2"},
        {old.dir(), sameDb.path.string(), "The Vorpix 3.0 and 3.1 sites use the same database !", "txtInstallDir2"},
        {old.dir(), within.string(), "The Vorpix 3.0 and 3.1 install directories overlap !", "txtInstallDir2"},
        {old.dir(), noDb.path.string(), "Could not connect to the Vorpix 3.1 database !", "txtInstallDir2"},
        {noDb.path.string(), fresh.dir(), "The source directory is not an Vorpix 3.0 directory !", "txtInstallDir1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message + " for " + c.source + " / " + c.target);
        // Loop, prompt and form are new for each row, so a message or focus left by one row cannot
        // satisfy the next. The form is given the other two and is declared after them, so it is
        // destroyed first.
        platform::ui::TestMessageLoop loop;
        platform::ui::ScriptedPrompt prompt;
        frmUpgrade form(loop, prompt);
        form.Show();
        form.txtInstallDir1.Text(c.source);
        form.txtInstallDir2.Text(c.target);
        form.cmdStart.UserClick();
        // The loop is never advanced, so the refusal has to come within the click itself. The
        // count is asserted because the next line reads the first entry.
        ASSERT_EQ(prompt.shown().size(), 1u);
        EXPECT_EQ(prompt.shown()[0].prompt, c.message);
        ASSERT_NE(form.ActiveControl(), nullptr);
        EXPECT_EQ(form.ActiveControl()->Name(), c.focus);
        // Idle again: no connection left open, Start still there.
        EXPECT_EQ(form.run().currentStep, 0);
        EXPECT_TRUE(form.cmdStart.Visible());
        // A connection that was never made and one that was closed again both pass.
        EXPECT_FALSE(form.run().sourceConnection && form.run().sourceConnection->IsOpen());
    }
    // A folder written with "\" and blanks around it is taken as its "/" form with a "/" added.
    EXPECT_EQ(folderText("  \\srv\\site30 "), "/srv/site30");
}

// Runs the file step on a bare UpgradeRun, with no window and no databases, and puts an obstacle
// in the way of an early item to see that the step gives up there.
TEST(FileTreeCopy, AFailingItemStopsTheStepWithItsMessage) {
    TempFolder from, to;
    fs::create_directories(from.path / "baseTemplates");
    // The stream is a temporary that closes at the end of the statement, so the file is complete
    // before the copy. It makes no folders, which is why the folder is created first.
    std::ofstream(from.path / "baseTemplates/a.htm") << "a";
    fs::create_directories(from.path / "wwwroot/stylesheets");
    std::ofstream(from.path / "wwwroot/stylesheets/site.css") << "b";
    // A file where the 3.1 installation should have a folder: the copy cannot write into it.
    std::ofstream(to.path / "baseTemplates") << "in the way";
    UpgradeRun run;
    // Filled in by hand, since no Start click prepares this run. Both directories end in "/", the
    // form folderText returns.
    run.sourceDir = from.path.string() + "/";
    run.targetDir = to.path.string() + "/";
    // The last step is the one that copies the files; calling it directly skips the tables and the
    // connections they need.
    run.runStep(kStepCount);
    EXPECT_TRUE(run.upgradeFailed);
    // Compares only the start of the text; what follows the prefix is left open and printed if the
    // check fails.
    EXPECT_EQ(run.upgradeError.rfind("FILESYSTEM_COPY : ", 0), 0u) << run.upgradeError;
    EXPECT_FALSE(fs::exists(to.path / "wwwroot/stylesheets/site.css"));  // later items not copied
}

// Qt allows one QApplication at a time, so all scenes share one test, each with its own form in
// its own block.
TEST(frmUpgrade, WindowInQt) {
    // Must come before the QApplication, which chooses its platform plugin when constructed;
    // offscreen needs no display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // QApplication keeps a reference to argc and uses argv for as long as it lives, and may change
    // both, hence static, writable storage with a null at the end.
    static int argc = 1;
    static char name[] = "tools_upgrade_test";
    static char* argv[] = {name, nullptr};
    QApplication app(argc, argv);
    platform::ui::qt::QtMessageLoop loop;
    // Shared by all scenes, so its list of messages keeps growing: the count of 1 further down
    // also means that the first scene showed none.
    platform::ui::ScriptedPrompt prompt;
    const std::string folder = std::string(VORPIX_BINARY_DIR) + "/snapshots/tools_upgrade/";
    {
        frmUpgrade form(loop, prompt);
        const auto shot = platform::ui::qt::RenderFormToPng(loop, form, folder + "frmUpgrade.png");
        EXPECT_TRUE(shot.written);
        EXPECT_FALSE(shot.blank);
        EXPECT_EQ(shot.width, 482);
        form.Unload();
    }
    {
        // The examples stand greyed in the empty fields; what the user types is the whole text.
        frmUpgrade form(loop, prompt);
        form.Show();
        auto* source = qobject_cast<QLineEdit*>(loop.ViewOf(form).widgetOf(form.txtInstallDir1));
        auto* target = qobject_cast<QLineEdit*>(loop.ViewOf(form).widgetOf(form.txtInstallDir2));
        // The casts give null if a box is not shown by a QLineEdit, so both are checked before
        // use.
        ASSERT_TRUE(source && target);
        EXPECT_EQ(source->placeholderText().toStdString(), "ex. /srv/vorpix30");
        EXPECT_EQ(target->placeholderText().toStdString(), "ex. /srv/vorpix31");
        EXPECT_EQ(form.txtInstallDir1.Text(), "");
        // Types into the Qt widget, not the form, so the next two lines check that the text
        // reaches the form's box and stays whole in the widget.
        QTest::keyClicks(source, "/srv/site30");
        EXPECT_EQ(form.txtInstallDir1.Text(), "/srv/site30");
        EXPECT_EQ(source->text().toStdString(), "/srv/site30");
        // Start with nothing typed asks for the folder.
        form.txtInstallDir1.Text("");
        form.cmdStart.UserClick();
        ASSERT_EQ(prompt.shown().size(), 1u);
        EXPECT_EQ(prompt.shown()[0].prompt, "Please fill in the Vorpix 3.0 install directory !");
        form.Unload();
    }
    {
        // A run under way: the status line in place of the button.
        frmUpgrade form(loop, prompt);
        form.Show();
        form.txtInstallDir1.Text("/srv/vorpix30");
        form.txtInstallDir2.Text("/srv/vorpix31");
        // No run is started here: the button and the label are set by hand to look like step 37,
        // so the two folders need not exist.
        form.cmdStart.Visible(false);
        form.lblAction.Caption(UpgradeRun::stepLabel(37));
        const auto shot = platform::ui::qt::RenderFormToPng(loop, form, folder + "frmUpgrade-running.png");
        EXPECT_TRUE(shot.written);
        form.Unload();
    }
    {
        // A run that failed at its first table: the message, Start again and Close.
        Site old(platform::ado::Engine::SQLite, "vorpix_3_0");
        fillOldDatabase(*old.conn);
        // Without a where clause every row gets the NULL, so the failure does not depend on which
        // row is copied first.
        old.conn->Execute("update VORPIX_ADVANCED_RIGHTS set viewAccess = NULL");
        NewInstallation target(platform::ado::Engine::SQLite);
        frmUpgrade form(loop, prompt);
        form.Show();
        form.txtInstallDir1.Text(old.dir());
        form.txtInstallDir2.Text(target.dir());
        form.cmdStart.UserClick();
        // The step number returns to 0 when a run ends, failed or not. The limit of 20000 ms keeps
        // a run that hangs from blocking the test, and the assertion after it prints the status
        // line reached.
        loop.RunUntil([&] { return form.run().currentStep == 0; }, loop.Now() + platform::ui::Millis(20000));
        ASSERT_TRUE(form.cmdFinish.Visible()) << form.lblAction.Caption();
        const auto shot = platform::ui::qt::RenderFormToPng(loop, form, folder + "frmUpgrade-failed.png");
        EXPECT_TRUE(shot.written);
        form.Unload();
    }
}
