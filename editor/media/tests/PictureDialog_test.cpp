// PictureDialog_test.cpp - the picture dialog headless: the fields read from and stored into the
// record, the alignment list, the preview's states, page and timer, remote pictures measured from
// a fetched copy, the image list from the page's pictures and from the FTP folder, the file
// browser, the external selection, Reset and the close box.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "editor/foundation/Framework.h"
#include "editor/media/CImageSelectUI.h"
#include "editor/media/CMediaFileInfo.h"
#include "editor/media/WDDX.h"
#include "editor/media/frmInternalSelectMediaFile.h"
#include "editor/media/frmMediaFileOptions.h"
#include "editor/media/frmMediaFileOptionsSimple.h"
#include "editor/media/tests/PictureServer.h"
#include "platform/net/tests/FtpTestServer.h"
#include "platform/net/tests/TransferTestFiles.h"
#include "platform/ui/MessageLoop.h"

using namespace scrivane;
namespace ui = platform::ui;
namespace fs = std::filesystem;
using ui::Millis;

namespace {

const fs::path kHarbour = fs::path(VORPIX_TEST_DATA) / "harbour.png";  // 160 x 100
const fs::path kHill = fs::path(VORPIX_TEST_DATA) / "hill.png";        // 120 x 90

using platform::net::testing::readFile;

// The dialog over a record of its own, loaded and localized as the media feature does it.
struct Dialog {
    // Declared first because fw and the dialog both refer to it, and members are destroyed in
    // reverse order. The dialog likewise goes before the record and the framework it was given in
    // open().
    ui::TestMessageLoop loop;
    std::shared_ptr<ui::ScriptedPrompt> prompt = std::make_shared<ui::ScriptedPrompt>();
    CFramework fw;
    std::shared_ptr<CMediaFileInfo> record = std::make_shared<CMediaFileInfo>();
    std::unique_ptr<frmInternalSelectMediaFile> dialog;
    std::vector<std::string> navigations;

    // The first argument is a complete mediafiles element, not just its content. The second is the
    // transfer method, which decides where the image list comes from and whether the selection is
    // left to the page.
    explicit Dialog(const std::string& mediafiles = "<mediafiles/>", const std::string& method = "FTP") {
        fw.Loop(&loop);
        fw.Prompt(prompt);
        fw.Config()->OpenConfiguration("<editor><features>" + mediafiles + "</features></editor>");
        record->AttachFramework(fw);
        record->TransferMethod(method);
        record->BaseURL("http://www.site.com/pages/");
        record->ResolveMethod("HOST");
        record->EnablePathResolution(true);
        record->AllowUpload(true);
        record->OptionsDialogs.simple = [](ui::MessageLoop& l) { return std::make_unique<frmMediaFileOptionsSimple>(l); };
        record->OptionsDialogs.advanced = [](ui::MessageLoop& l) { return std::make_unique<frmMediaFileOptions>(l); };
        dialog = std::make_unique<frmInternalSelectMediaFile>(loop);
        // Connected before open(), so the blank pages the preview is sent to are recorded too.
        // Tests that count navigations have to reckon with them.
        dialog->ImagePreview.OnNavigate.connect([this](const std::string& url) { navigations.push_back(url); });
    }
    // Loads, initialises and shows the dialog. Init reads the record, so tests set the record's
    // fields before calling this. It may be called again on the same dialog, and the reference it
    // returns is to the same object each time, valid as long as this struct lives.
    frmInternalSelectMediaFile& open(bool fromScript = false) {
        fw.LoadForm(*dialog);
        dialog->Init(record, true, true, &fw, fromScript, false);
        dialog->Show();
        return *dialog;
    }
    // Moves the loop's time forward so that timers come due; the refresh and polling checks depend
    // on it.
    void wait(int ms) { loop.Advance(Millis(ms)); }
};

using scrivane::testing::PictureServer;

}  // namespace

TEST(PictureDialog, TheFieldsComeFromTheRecordAndGoBackWithOk) {
    Dialog d;
    auto& r = *d.record;
    r.SrcFileLocationName("http://www.site.com/images/sea.gif");
    // A negative size stands for a percentage: -50 is shown as "50%", and the same text is stored
    // as -50 again by OK.
    r.ShowWidth(-50);
    r.BorderSize(2);
    r.Alignment("right");
    r.FileTitle("The sea");
    auto& dialog = d.open();
    EXPECT_EQ(dialog.txtWidth.Text(), "50%");
    EXPECT_EQ(dialog.txtHeight.Text(), "");  // 0: the box is left as it is
    EXPECT_EQ(dialog.txtBorder.Text(), "2");
    // The record's lower-case "right" is matched to the list entry "Right" regardless of case.
    EXPECT_EQ(dialog.cboAlign.Text(), "Right");
    EXPECT_EQ(dialog.SelectedFileTitle.Text(), "The sea");
    EXPECT_EQ(dialog.PreviewStateNow(), frmInternalSelectMediaFile::PreviewOffered);
    EXPECT_TRUE(dialog.ClickForPreviewLabel.Visible());
    EXPECT_TRUE(dialog.ClickForPreviewLabel.Default());
    EXPECT_EQ(dialog.cboAlign.ListCount(), 10);
    EXPECT_EQ(dialog.cboAlign.List(0), "Not set");
    // The largest signed 16-bit value is 32767, so 40000 does not fit and the record keeps its 0.
    dialog.txtHeight.Text("40000");  // beyond 16 bits: the height stays as it was
    dialog.txtHorzSpacing.Text("7");
    // Index 0 is "Not set"; index 4 is the entry that OK stores as "Middle".
    dialog.cboAlign.ListIndex(4);
    dialog.cmdOK.UserClick();
    EXPECT_TRUE(dialog.OkClicked);
    EXPECT_FALSE(dialog.Visible());
    EXPECT_EQ(r.ShowWidth(), -50);
    EXPECT_EQ(r.ShowHeight(), 0);
    EXPECT_EQ(r.HorizontalSpacing(), 7);
    EXPECT_EQ(r.Alignment(), "Middle");
    EXPECT_EQ(dialog.SelectedFile, "http://www.site.com/images/sea.gif");

    // Cancel and the close box answer not OK and leave the fields unstored.
    for (bool closeBox : {false, true}) {
        // Opening again fills the boxes from the record, where the spacing is 7 since the OK
        // above. The 9 typed next must be lost both ways. OkClicked was true after that OK, so the
        // check below also shows that it does not linger.
        d.open();
        dialog.txtHorzSpacing.Text("9");
        if (closeBox)
            EXPECT_FALSE(dialog.UserClose());
        else
            dialog.cmdCancel.UserClick();
        EXPECT_FALSE(dialog.OkClicked);
        EXPECT_FALSE(dialog.Visible());
        EXPECT_EQ(r.HorizontalSpacing(), 7);
    }
}

TEST(PictureDialog, WhatCountsAsALocalPath) {
    const fs::path dir = platform::net::testing::scratchFolder("scrivane_media", "local-paths");
    // The file has to exist: its path may begin with a slash just as /images/a.gif does, and only
    // the one that names a real file is expected to be local. Drive and share paths are expected
    // to be local without any such file.
    platform::net::testing::writeFile(dir / "x.gif", "GIF89a");
    struct Case {
        std::string path;
        bool local;
    } cases[] = {
        {"c:\\pics\\a.gif", true},          {"//server/share/a.gif", true}, {"\\\\server\\share\\a.gif", true},
        {"http://www.site.com/a.gif", false}, {"/images/a.gif", false},       {(dir / "x.gif").string(), true},
        {"file://" + (dir / "x.gif").string(), true}, {"a.gif", false},     {"", false},
    };
    for (const auto& c : cases) EXPECT_EQ(frmInternalSelectMediaFile::IsLocalPath(c.path), c.local) << c.path;
}

TEST(PictureDialog, TheAlignmentListCanComeFromTheConfiguration) {
    struct Case {
        const char* what;
        std::string mediafiles;
        std::vector<std::string> values;
        // The position of the entry marked as default, or -1 when no entry is marked or the list
        // is empty.
        int defaultIndex;
        bool visible;
    } cases[] = {
        {"the picture command's list",
         "<mediafiles><command name='cmdmfumedia'><selections name='Alignment'>"
         "<a value='Left'>Flush left</a><!-- note --><b value='center' default='true'></b><c value='right' "
         "localeRef='picAliR'>ignored</c></selections></command></mediafiles>",
         {"left", "center", "right"}, 1, true},
        {"the settings element's list, hidden",
         "<mediafiles><mediaconfig><selections name='alignment' visible='false'><x value='top'>Top</x></selections>"
         "</mediaconfig></mediafiles>",
         {"top"}, -1, false},
        {"a list without entries", "<mediafiles><mediaconfig><selections name='alignment'/></mediaconfig></mediafiles>", {}, -1, true},
    };
    for (const auto& c : cases) {
        Dialog d(c.mediafiles);
        auto& dialog = d.open();
        // Values are compared in lower case, so "Left" in the configuration arrives as "left". The
        // entries' element names do not matter, and the XML comment between them yields no entry.
        EXPECT_EQ(dialog.AlignmentValues(), c.values) << c.what;
        EXPECT_EQ(dialog.DefaultAlignment(), c.defaultIndex) << c.what;
        EXPECT_EQ(dialog.cboAlign.Visible(), c.visible) << c.what;
        EXPECT_EQ(dialog.Labellignment.Visible(), c.visible) << c.what;
        // Only the first case has three values; the captions checked here are its own.
        if (c.values.size() == 3) {
            EXPECT_EQ(dialog.cboAlign.List(0), "Flush left");
            EXPECT_EQ(dialog.cboAlign.List(1), "center");  // no caption: the value
            EXPECT_EQ(dialog.cboAlign.List(2), "ignored");  // no locale table holds the key
            // The record names no alignment, so the entry marked as default, "center" at index 1,
            // is selected.
            EXPECT_EQ(dialog.cboAlign.ListIndex(), 1);
        }
    }
}

TEST(PictureDialog, ALocalPictureIsPreviewedFromAPageAndRefreshedOnceTypingStops) {
    Dialog d;
    auto chooser = std::make_shared<ui::ScriptedFileChooser>();
    // The answer is the file the scripted chooser will return, so it is set before the button that
    // opens the file browser is clicked.
    chooser->answer(kHarbour.string());
    d.dialog->SelectFileDialog.Chooser(chooser);
    // The list includes png, the type of the picture about to be chosen.
    d.record->ValidExtensions("gif,png");
    auto& dialog = d.open();
    EXPECT_EQ(dialog.PreviewStateNow(), frmInternalSelectMediaFile::PreviewNone);
    dialog.SelectRemoteExternal.UserClick();  // not external: the file browser, then the preview
    EXPECT_TRUE(dialog.IsLocal);
    EXPECT_EQ(dialog.SelectedFilePath.Text(), kHarbour.string());  // as this machine writes paths
    EXPECT_EQ(dialog.txtWidth.Text(), "160");
    EXPECT_EQ(dialog.txtHeight.Text(), "100");
    EXPECT_EQ(dialog.PreviewStateNow(), frmInternalSelectMediaFile::PreviewShown);
    EXPECT_FALSE(dialog.WaitingForBrowser());  // the browser was idle: the page is shown at once
    // Calling back() on an empty vector is undefined, so the test has to stop here when nothing
    // was navigated to.
    ASSERT_FALSE(d.navigations.empty());
    const std::string page = d.navigations.back();
    EXPECT_EQ(fs::path(page).filename(), "scrvpreviewxyz.htm");
    const std::string text = readFile(page);
    // rfind with position 0 matches only at the very start, which makes this a test for how the
    // page begins.
    EXPECT_EQ(text.rfind("<html><head>\r\n<meta http-equiv=Content-Type content=\"text/html; charset=utf-8\">\r\n", 0), 0u) << text;
    EXPECT_NE(text.find("width=\"160\" height=\"100\""), std::string::npos) << text;
    EXPECT_NE(text.find("harbour.png"), std::string::npos) << text;

    // Four keystrokes 200 ms apart give one refresh, 750 ms after the last.
    const auto before = d.navigations.size();
    dialog.txtWidth.SetFocus();
    dialog.txtWidth.Text("");
    // The last edit is made at 400 ms and the loop ends at 600 ms, only 200 ms later, so no
    // refresh has come yet. It is due at 1150 ms, and the wait of 600 below reaches 1200. Each
    // edit has to restart the timer for this to hold.
    for (const char* typed : {"8", "80", "80%"}) {
        dialog.txtWidth.Text(typed);
        d.wait(200);
    }
    EXPECT_EQ(d.navigations.size(), before);
    d.wait(600);
    ASSERT_EQ(d.navigations.size(), before + 1);
    EXPECT_NE(readFile(d.navigations.back()).find("width=\"80%\""), std::string::npos);
    EXPECT_FALSE(dialog.RefreshPending());

    // Editing the path offers the preview again; Reset brings the picture's own size back.
    const std::string path = dialog.SelectedFilePath.Text();
    // The box already holds this path, so it is emptied first to make writing it back a real
    // change.
    dialog.SelectedFilePath.Text("");
    dialog.SelectedFilePath.Text(path);
    EXPECT_EQ(dialog.PreviewStateNow(), frmInternalSelectMediaFile::PreviewOffered);
    dialog.txtBorder.Text("4");
    // Reset also discards the "80%" typed before, so the picture's measured 160 is what OK then
    // stores.
    dialog.ResetImageLayout.UserClick();
    EXPECT_EQ(dialog.txtBorder.Text(), "0");
    EXPECT_EQ(dialog.txtWidth.Text(), "160");
    dialog.cmdOK.UserClick();
    EXPECT_EQ(d.record->ShowWidth(), 160);
    EXPECT_TRUE(d.record->IsLocal());
}

TEST(PictureDialog, ARemotePictureIsMeasuredFromAFetchedCopy) {
    const fs::path web = platform::net::testing::scratchFolder("scrivane_media", "remote-pictures");
    fs::create_directories(web / "images");
    fs::copy_file(kHill, web / "images/hill.png");
    // Declared before the dialog so that it is still serving while the dialog exists. Its port is
    // chosen at construction, which is why the record's address can only be built afterwards.
    PictureServer server(web);
    Dialog d;
    d.record->SrcFileLocationName(server.url("/images/hill.png"));
    auto& dialog = d.open();
    // A browser that loads for real: busy until its page has come.
    dialog.ImagePreview.HasEngine(true);
    // Marks the browser busy on every navigation, including the blank page. The test has to end
    // each load itself with LoadFinished, or the dialog goes on waiting.
    dialog.ImagePreview.OnNavigate.connect([&](const std::string&) { dialog.ImagePreview.LoadStarted(); });
    dialog.ClickForPreviewLabel.UserClick();
    EXPECT_EQ(dialog.txtWidth.Text(), "120");
    EXPECT_EQ(dialog.txtHeight.Text(), "90");
    EXPECT_FALSE(d.record->IsLocal());
    // The record keeps the address on the server, not the path of the copy fetched for measuring.
    EXPECT_EQ(d.record->StoredLocation(), server.url("/images/hill.png"));
    EXPECT_TRUE(dialog.WaitingForBrowser());
    // Nothing but blank pages so far: the browser is busy with one, so the page with the picture
    // has to wait for it.
    EXPECT_EQ(d.navigations, (std::vector<std::string>{"about:blank", "about:blank"}));
    // Long enough for polls at 500, 1000 and 1500 ms. None of them may navigate while the load is
    // unfinished.
    d.wait(1600);  // polled every 500 ms while busy
    EXPECT_EQ(d.navigations.size(), 2u);
    dialog.ImagePreview.LoadProgress(40, 100);
    EXPECT_TRUE(dialog.ProgressBar1.Visible());
    EXPECT_EQ(dialog.ProgressBar1.Value(), 40);
    dialog.ImagePreview.LoadFinished(true);
    EXPECT_FALSE(dialog.ProgressBar1.Visible());
    // One further poll falls into these 600 ms; it finds the browser idle and shows the page.
    d.wait(600);
    EXPECT_FALSE(dialog.WaitingForBrowser());
    ASSERT_EQ(d.navigations.size(), 3u);
    // The preview page refers to the picture by its server address, although its size came from
    // the fetched copy.
    EXPECT_NE(readFile(d.navigations.back()).find(server.url("/images/hill.png")), std::string::npos);
    // A picture the server does not have leaves the sizes as they were, and no message is shown.
    dialog.ImagePreview.LoadFinished(true);
    dialog.SelectedFilePath.Text(server.url("/images/missing.png"));
    // A value unlike the 120 measured before, so that an untouched box can be told from one filled
    // in again.
    dialog.txtWidth.Text("33");
    dialog.ClickForPreviewLabel.UserClick();
    EXPECT_EQ(dialog.txtWidth.Text(), "33");
    EXPECT_TRUE(d.prompt->shown().empty());
}

TEST(PictureDialog, ThePagesPicturesAreListedAndChosenByTheirOwnEntry) {
    // The parsed pictures are kept outside the dialog, so this must come before it opens. The
    // fields run in parallel: the third title, location and width belong to one picture.
    modWDDX::ParseWDDX(
        "<field name='IMAGE_TITLE'><string>Zebra &amp; &lt;Co&gt;</string><string></string><string>Apple</string></field>"
        "<field name='IMAGE_LOCATION'><string>/i/zebra.gif</string><string>/i/untitled.gif</string>"
        "<string>/i/apple.gif</string></field><field name='IMAGE_WIDTH'><number>10</number><number>20</number>"
        "<number>30</number></field>");
    Dialog d("<mediafiles/>", "POST");
    auto& dialog = d.open();
    ASSERT_EQ(dialog.ImageList.ListCount(), 3);
    EXPECT_TRUE(dialog.ImageList.Visible());
    EXPECT_TRUE(dialog.LabelImages.Visible()) << "a list shown is labelled";
    // The untitled picture comes first because the slash its location begins with sorts before the
    // letters of the titles.
    EXPECT_EQ(dialog.ImageList.List(0), "/i/untitled.gif");  // sorted; no title: the location
    EXPECT_EQ(dialog.ImageList.List(1), "Apple");
    EXPECT_EQ(dialog.ImageList.List(2), "Zebra & <Co>");  // the title, not its markup
    // Row 1 of the sorted list is "Apple", which is the third picture in the page's data. The
    // location and the width of 30 must come from that third entry and not from the one at
    // position 1, whose width is 20.
    dialog.ImageList.UserSelect(1);
    EXPECT_EQ(d.record->StoredLocation(), "/i/apple.gif");
    EXPECT_EQ(dialog.txtWidth.Text(), "30");
    EXPECT_EQ(dialog.PreviewStateNow(), frmInternalSelectMediaFile::PreviewOffered);
    // Empties the shared picture data again, so that dialogs opened by later tests do not list
    // these pictures.
    modWDDX::ParseWDDX("");
}

TEST(PictureDialog, AnExternalSelectionEndsTheDialogForThePage) {
    // A page address as the transfer method, in place of FTP or POST, means the record does not
    // handle the transfer internally.
    Dialog d("<mediafiles/>", "/scrivane3/receive.asp");
    auto& dialog = d.open();
    ASSERT_FALSE(d.record->HandledInternally());
    // The same button that opens the file browser for an internal method here closes the dialog as
    // OK and sets RemoteSelect, so the caller can tell this from a file chosen in the dialog.
    dialog.SelectRemoteExternal.UserClick();
    EXPECT_TRUE(dialog.OkClicked);
    EXPECT_TRUE(dialog.RemoteSelect);
    EXPECT_FALSE(dialog.Visible());
    d.open(true);
    EXPECT_FALSE(dialog.SelectRemoteExternal.Enabled());  // a page script's dialog cannot hand it back
    // A second dialog whose record allows no upload: the button is hidden, not merely disabled as
    // in the script case.
    Dialog noUpload;
    noUpload.record->AllowUpload(false);
    EXPECT_FALSE(noUpload.open().SelectRemoteExternal.Visible());
}

class PictureDialogFtp : public platform::net::testing::FtpServerTest {
protected:
    PictureDialogFtp() : FtpServerTest("scrivane_media") {}
};

TEST_F(PictureDialogFtp, TheFtpFolderIsListedOnceAfterTheLoginIsConfirmed) {
    start();
    fs::create_directories(server->root() / "images");
    // notes.txt is there to be left out: its extension is not among the record's valid ones, so
    // two of the three files are listed.
    for (const char* n : {"sea.gif", "Anchor.png", "notes.txt"}) platform::net::testing::writeFile(server->root() / "images" / n, "x");
    for (const char* password : {"s3cret", "wrong"}) {
        Dialog d("<mediafiles/>", "FTP");
        auto& r = *d.record;
        r.Domain("127.0.0.1");
        // The record takes the port as a signed 16-bit number. A port above 32767 goes in as a
        // negative value with the same bits, 50000 as -15536 for example.
        r.Port(static_cast<std::int16_t>(server->port()));
        r.LoginName("editor");
        r.Password(password);
        r.UsePassV(true);
        r.TransferRoot("/images");
        r.WebRoot("http://www.site.com/images");
        r.ValidExtensions("gif,png");
        auto& dialog = d.open();
        EXPECT_TRUE(dialog.LabelImages.Visible());
        bool confirmed = false;
        // Replaced after open() and still in time, because the login dialog is created only when
        // the list drops down. The posted click runs once that dialog is up, and confirmed records
        // that it was asked for.
        r.OptionsDialogs.simple = [&](ui::MessageLoop& l) {
            auto login = std::make_unique<frmMediaFileOptionsSimple>(l);
            l.Post([&, login = login.get()] {
                confirmed = true;
                login->cmdOK.UserClick();
            });
            return login;
        };
        std::vector<std::string> chosen;
        // Connected before the drop-down, since listing the folder already selects its first entry
        // and raises this signal.
        dialog.ImageUI()->ImageSelectedFromList.connect(
            [&](const std::string& name, std::int32_t, std::int32_t) { chosen.push_back(name); });
        // This one call runs the whole path: the login dialog, the connection to the server, the
        // listing and the choice of the first picture.
        dialog.ImageList.UserDropDown();
        EXPECT_TRUE(confirmed) << password;
        // Holds for both passwords: a refused login must not leave the list disabled.
        EXPECT_TRUE(dialog.ImageList.Enabled());
        // Converted to std::string because comparing two char pointers would compare addresses,
        // not text.
        if (std::string(password) == "s3cret") {
            ASSERT_EQ(dialog.ImageList.ListCount(), 2);
            EXPECT_EQ(dialog.ImageList.List(0), "Anchor.png");
            // The entry shows the bare file name, while the name chosen carries the transfer root
            // in front: /images and Anchor.png give /images/Anchor.png.
            EXPECT_EQ(chosen, std::vector<std::string>{"/images/Anchor.png"});
            EXPECT_EQ(dialog.SelectedFilePath.Text(), "/images/Anchor.png");
            EXPECT_TRUE(d.prompt->shown().empty());
        } else {
            EXPECT_EQ(dialog.ImageList.ListCount(), 0);
            // Exactly one message is expected, and the test must stop if there is none, because
            // the first one is read next.
            ASSERT_EQ(d.prompt->shown().size(), 1u);
            EXPECT_EQ(d.prompt->shown()[0].prompt.rfind("Sorry, the connection could not be established.", 0), 0u);
        }
        // The folder is listed once: a second drop-down of an empty list fetches nothing more.
        confirmed = false;
        // With the flag reset, it can only become true again if a second login dialog appears.
        dialog.ImageList.UserDropDown();
        EXPECT_FALSE(confirmed);
    }
}
