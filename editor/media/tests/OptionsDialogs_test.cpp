// OptionsDialogs_test.cpp - the two connection settings dialogs as the record's settings step
// shows them: the login dialog with and without Advanced, the full dialog's working copy (Apply,
// OK, Cancel, the sample line, the path options, the edit flag), its tabs and the close boxes.
#include <gtest/gtest.h>

#include "editor/foundation/Framework.h"
#include "editor/media/CMediaFileInfo.h"
#include "editor/media/frmMediaFileOptions.h"
#include "editor/media/frmMediaFileOptionsSimple.h"
#include "platform/ui/MessageLoop.h"

using namespace scrivane;
namespace ui = platform::ui;

namespace {

// Returns a new, filled-in record on every call, so one test's edits never reach another. Several
// checks rest on these values: the six-character password is what the mask shows as six asterisks,
// the limit of 500 comes back as the size text, and WebRoot is what the sample line is worked out
// from.
std::shared_ptr<CMediaFileInfo> ftpSiteRecord() {
    auto r = std::make_shared<CMediaFileInfo>();
    r->TransferMethod("FTP");
    r->BaseURL("http://www.site.com/pages/");
    r->LoginName("ann");
    r->Password("s3cret");
    r->Domain("ftp.site.com");
    r->TransferRoot("/images");
    r->WebRoot("http://www.site.com/images");
    r->ResolveMethod("HOST");
    r->ValidExtensions("gif,jpg");
    r->MaxFileSizeK(500);
    return r;
}

// The editor as the settings step needs it: a loop, the dialogs plugged in, a configuration.
struct Settings {
    // The loop is declared before fw, which is handed a pointer to it. Members are destroyed in
    // reverse order, so the loop outlives the framework.
    ui::TestMessageLoop loop;
    CFramework fw;
    std::shared_ptr<CMediaFileInfo> record = ftpSiteRecord();
    explicit Settings(const std::string& mediaconfig = "<mediaconfig/>") {
        fw.Loop(&loop);
        fw.Config()->OpenConfiguration("<editor><features><mediafiles>" + mediaconfig + "</mediafiles></features></editor>");
        // The factories only construct the dialogs. The settings step test puts its own pair over
        // them, to act as the user once a dialog is running.
        record->OptionsDialogs.simple = [](ui::MessageLoop& l) { return std::make_unique<frmMediaFileOptionsSimple>(l); };
        record->OptionsDialogs.advanced = [](ui::MessageLoop& l) { return std::make_unique<frmMediaFileOptions>(l); };
    }
};

}  // namespace

TEST(OptionsDialogs, TheLoginDialogStoresOnlyThroughOkOrAdvanced) {
    ui::TestMessageLoop loop;
    auto record = ftpSiteRecord();
    struct Case {
        const char* what;
        std::function<void(frmMediaFileOptionsSimple&)> act;
        bool stored, ok, advanced;
    } cases[] = {
        {"OK", [](frmMediaFileOptionsSimple& d) { d.cmdOK.UserClick(); }, true, true, false},
        {"Advanced", [](frmMediaFileOptionsSimple& d) { d.AdvancedBtn.UserClick(); }, true, false, true},
        {"Cancel", [](frmMediaFileOptionsSimple& d) { d.cmdCancel.UserClick(); }, false, false, false},
        {"the close box", [](frmMediaFileOptionsSimple& d) { EXPECT_FALSE(d.UserClose()); }, false, false, false},
    };
    // All four cases share one record. The OK case leaves "bob" in it, so the name has to be put
    // back before the next dialog reads it in Init.
    for (const auto& c : cases) {
        record->LoginName("ann");
        frmMediaFileOptionsSimple dialog(loop);
        dialog.Load();
        dialog.Init(*record, true);
        EXPECT_EQ(dialog.txtUserName.Text(), "ann") << c.what;
        EXPECT_EQ(dialog.txtPassword.DisplayText(), "******") << c.what;
        dialog.Show();
        // The edit is made while the dialog is shown, before the action. Whether "bob" or "ann" is
        // in the record afterwards therefore tells whether the action stored the fields.
        dialog.txtUserName.Text("bob");
        c.act(dialog);
        EXPECT_FALSE(dialog.Visible()) << c.what;
        EXPECT_EQ(record->LoginName(), c.stored ? "bob" : "ann") << c.what;
        EXPECT_EQ(dialog.OkClicked(), c.ok) << c.what;
        EXPECT_EQ(dialog.AdvancedClicked(), c.advanced) << c.what;
        // Cancel is expected exactly when neither of the other two answers is given, so the close
        // box has to count as Cancel as well.
        EXPECT_EQ(dialog.CancelClicked(), !c.ok && !c.advanced) << c.what;
    }
    frmMediaFileOptionsSimple plain(loop);
    // The second argument of Init decides whether Advanced is offered. Without it the button is
    // both hidden and disabled, and Cancel moves to its left edge, so no gap is left in the row.
    plain.Init(*record, false);
    EXPECT_FALSE(plain.AdvancedBtn.Visible());
    EXPECT_FALSE(plain.AdvancedBtn.Enabled());
    EXPECT_EQ(plain.cmdCancel.Left(), plain.AdvancedBtn.Left());
}

TEST(OptionsDialogs, TheFullDialogWorksOnACopyAndShowsASampleReference) {
    ui::TestMessageLoop loop;
    auto record = ftpSiteRecord();
    frmMediaFileOptions dialog(loop);
    dialog.Load();
    dialog.Init(*record, true);
    EXPECT_EQ(dialog.Domain.Text(), "ftp.site.com");
    // The number is shown with a leading space, so a comparison with "500" would fail.
    EXPECT_EQ(dialog.MaxFileSize.Text(), " 500");
    EXPECT_FALSE(dialog.MaxFileSize.Enabled());
    EXPECT_FALSE(dialog.ValidExtensions.Enabled());
    EXPECT_TRUE(dialog.ResolvePathHost.Value());
    // Filling the controls in Init must not count as an edit: Apply stays disabled until the port
    // is changed further down.
    EXPECT_FALSE(dialog.cmdApply.Enabled());
    // No file location: the sample line shows image.gif under the web reference folder.
    EXPECT_EQ(dialog.SampleFilePath.Caption(), "/images/image.gif");
    dialog.Show();
    dialog.tbsOptions.UserSelectTab(2);
    dialog.ResolvePathGiven.UserClick();
    EXPECT_TRUE(dialog.TextPathResolveLocation.Enabled());
    dialog.TextPathResolveLocation.Text("http://www.site.com/pages/news/");
    // Worked out from the location's folder, /pages/news/: two steps up reach the site root, and
    // images/image.gif leads down from there, which gives ../../images/image.gif.
    EXPECT_EQ(dialog.SampleFilePath.Caption(), "../../images/image.gif");
    dialog.ResolvePathFull.UserClick();
    EXPECT_FALSE(dialog.TextPathResolveLocation.Enabled());
    // The full form ignores the location, whose box is now disabled, and joins WebRoot, a slash
    // and image.gif.
    EXPECT_EQ(dialog.SampleFilePath.Caption(), "http://www.site.com/images/image.gif");

    // Apply writes into the caller's record, Cancel afterwards keeps what Apply wrote.
    dialog.tbsOptions.UserSelectTab(1);
    // A changed port enables Apply, and pressing it disables the button again, because the working
    // copy and the record then agree.
    dialog.PortNumber.Text("2121");
    EXPECT_TRUE(dialog.cmdApply.Enabled());
    dialog.cmdApply.UserClick();
    EXPECT_FALSE(dialog.cmdApply.Enabled());
    EXPECT_EQ(record->Port(), 2121);
    EXPECT_EQ(record->StoredLocation(), "");  // never the sample name
    dialog.PortNumber.Text("99999");           // beyond what a port holds: left as it was
    dialog.Domain.Text("other.site.com");
    dialog.cmdCancel.UserClick();
    EXPECT_FALSE(dialog.OkClicked());
    EXPECT_EQ(record->Domain(), "ftp.site.com");
    // Closing the dialog drops the working copy. That is why Init is called again before each
    // further Show below.
    EXPECT_EQ(dialog.WorkingCopy(), nullptr);

    // OK writes once more; the close box is Cancel.
    dialog.Init(*record, true);
    dialog.Show();
    dialog.LoginName.Text("carol");
    dialog.cmdOK.UserClick();
    EXPECT_TRUE(dialog.OkClicked());
    EXPECT_EQ(record->LoginName(), "carol");
    // The port written by Apply is still there after Cancel, a new Init and OK, so the second copy
    // was taken from the record as Apply left it.
    EXPECT_EQ(record->Port(), 2121);
    dialog.Init(*record, true);
    dialog.Show();
    dialog.LoginName.Text("dave");
    // UserClose answers false although the dialog is gone afterwards. The result does not tell
    // whether it closed; Visible does.
    EXPECT_FALSE(dialog.UserClose());
    EXPECT_FALSE(dialog.Visible());
    EXPECT_EQ(record->LoginName(), "carol");
}

TEST(OptionsDialogs, TheEditFlagTheResolutionSwitchAndTheTabs) {
    ui::TestMessageLoop loop;
    auto record = ftpSiteRecord();
    // Path resolution is switched off in the record before Init, because Init is where the dialog
    // takes over the record's state. Together with the edit flag passed as false, this covers both
    // switches named in the test.
    record->EnablePathResolution(false);
    frmMediaFileOptions dialog(loop);
    dialog.Load();
    dialog.Init(*record, false);
    // The controls are of different types, so the list holds base pointers. Name() in the message
    // tells which of them failed.
    for (ui::Control* c : std::initializer_list<ui::Control*>{&dialog.ProxyServer, &dialog.Domain, &dialog.PortNumber,
                                                             &dialog.DestinationRoot, &dialog.WebRoot, &dialog.SendPassV,
                                                             &dialog.TransferMethod, &dialog.ResolvePathHost,
                                                             &dialog.TextPathResolveLocation})
        EXPECT_FALSE(c->Enabled()) << c->Name();
    // Name and password stay open to the user even without the edit flag.
    EXPECT_TRUE(dialog.LoginName.Enabled());
    EXPECT_TRUE(dialog.LoginPassword.Enabled());
    EXPECT_FALSE(dialog.ConfirmBeforeUpload.Visible());

    dialog.Show();
    EXPECT_TRUE(dialog.pageConnection.Visible());
    EXPECT_FALSE(dialog.pagePaths.Visible());
    // Ctrl+Tab walks from tab 1 through 2, 3 and 4 and wraps round to 1. The order of the expected
    // values matters, since each step starts where the last one ended.
    for (int expected : {2, 3, 4, 1}) {
        dialog.tbsOptions.UserKeyDown(ui::key::Tab, ui::shift::Ctrl);
        EXPECT_EQ(dialog.tbsOptions.SelectedItem(), expected);
    }
    EXPECT_TRUE(dialog.pageConnection.Visible());
    // With Shift added the selection stays on 1; it does not go back to 4.
    dialog.tbsOptions.UserKeyDown(ui::key::Tab, ui::shift::Ctrl | ui::shift::Shift);
    EXPECT_EQ(dialog.tbsOptions.SelectedItem(), 1);
    dialog.tbsOptions.UserSelectTab(4);
    EXPECT_TRUE(dialog.pageLimits.Visible());
    // A page that is not selected is disabled as well as hidden, so its controls cannot be
    // reached.
    EXPECT_FALSE(dialog.pageConnection.Enabled());
}

TEST(OptionsDialogs, TheSettingsStepLeadsFromTheLoginToTheFullDialog) {
    struct Case {
        const char* what;
        std::string mediaconfig;
        bool advanced;  // the user presses Advanced in the login dialog (else OK)
        bool fullOk;    // and then OK in the full dialog (else Cancel)
        // The expected result of ShowSettingsDialog. Only the Cancel in the full dialog makes it
        // false, although the login dialog has by then stored its name.
        bool answer;
        bool advancedOffered;
    } cases[] = {
        {"OK in the login dialog", "<mediaconfig/>", false, false, true, true},
        {"Advanced, then OK", "<mediaconfig/>", true, true, true, true},
        {"Advanced, then Cancel", "<mediaconfig/>", true, false, false, true},
        {"no advanced page configured", "<mediaconfig allowedit='false'/>", false, false, true, false},
    };
    for (const auto& c : cases) {
        // New for each case, so every run starts with "ann" and "s3cret" in the record.
        Settings s(c.mediaconfig);
        bool offered = false;
        std::string nameInFull;
        s.record->OptionsDialogs.simple = [&](ui::MessageLoop& l) {
            auto d = std::make_unique<frmMediaFileOptionsSimple>(l);
            // Posted and not run at once: the factory has only constructed the dialog, and Init,
            // which decides whether Advanced is visible, comes after it returns. The raw pointer
            // is taken because ownership goes to the caller with the return.
            l.Post([&, d = d.get()] {
                offered = d->AdvancedBtn.Visible();
                d->txtUserName.Text("bob");
                (c.advanced ? d->AdvancedBtn : d->cmdOK).UserClick();
            });
            return d;
        };
        s.record->OptionsDialogs.advanced = [&](ui::MessageLoop& l) {
            auto d = std::make_unique<frmMediaFileOptions>(l);
            l.Post([&, d = d.get()] {
                // Read before anything is typed here. Finding "bob" shows that the login dialog
                // had stored its name before the full dialog took its copy.
                nameInFull = d->LoginName.Text();
                d->LoginPassword.Text("changed");
                (c.fullOk ? d->cmdOK : d->cmdCancel).UserClick();
            });
            return d;
        };
        EXPECT_EQ(s.record->ShowSettingsDialog(&s.fw, false), c.answer) << c.what;
        EXPECT_EQ(offered, c.advancedOffered) << c.what;
        EXPECT_EQ(s.record->LoginName(), "bob") << c.what;  // stored by OK and by Advanced alike
        if (c.advanced) {
            EXPECT_EQ(nameInFull, "bob") << c.what;
        }
        // Only OK in the full dialog brings the new password into the record. After Cancel it is
        // still "s3cret", while the name from the login dialog stays "bob".
        EXPECT_EQ(s.record->Password(), c.fullOk ? "changed" : "s3cret") << c.what;
    }
    // A settings step that offers no dialog counts the settings as confirmed.
    Settings off("<mediaconfig enabled='false'/>");
    EXPECT_TRUE(off.record->ShowSettingsDialog(&off.fw, false));
}
