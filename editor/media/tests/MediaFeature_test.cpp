// MediaFeature_test.cpp - the media feature in the editor control: what it registers from which
// settings, the command table (external requests, errors, the page's debug commands), the picture
// command with its dialog, picture tags rewritten on their way in and out, the context menu and
// the toolbar state.
#include <gtest/gtest.h>

#include "editor/foundation/ContextMenu.h"
#include "editor/media/CAutoUploadFascia.h"
#include "editor/media/WDDX.h"
#include "editor/media/frmInternalSelectMediaFile.h"
#include "editor/media/tests/MediaEditor.h"
#include "platform/dom/Document.h"
#include "platform/dom/Selection.h"
#include "platform/vb/Strings.h"

using namespace scrivane;
using scrivane::testing::MediaEditor;

namespace {

// The FTP transport's upload folder and web root name the same folder, /images, and the resolve
// method is host. A picture under that web root is therefore written into the page as
// /images/a.gif, without scheme and host, which the tests below expect in their tags.
const std::string kFtp =
    "<mediafiles><validext>gif,jpg,png</validext>"
    "<transport type='FTP'><domain>127.0.0.1</domain><xferdir src='/images'/><webroot src='http://www.site.com/images'/>"
    "<resolvemethod value='host'/><autoupload type='FTP'/></transport></mediafiles>";

}  // namespace

// Each row builds a whole editor from its settings and looks at three results: whether the feature
// was loaded, whether the framework knows an upload service, and whether the media record hands
// out an upload object. A bad switch value costs the whole feature, while a missing transport
// costs only the upload.
TEST(MediaFeature, WhatTheSettingsMakeItRegisterAndHandOut) {
    struct Case {
        const char* what;
        std::string mediafiles;
        bool loaded, uploadRegistered, facade;
    } cases[] = {
        {"a transport with an automatic upload", kFtp, true, true, true},
        {"no transport", "<mediafiles><validext>gif</validext></mediafiles>", true, false, false},
        {"a settings switch that is no Boolean", "<mediafiles><mediaconfig enabled='maybe'/></mediafiles>", false, false, false},
        {"numbers count as switches", "<mediafiles><mediaconfig enabled='0'/></mediafiles>", true, false, false},
    };
    for (const auto& c : cases) {
        MediaEditor editor(c.mediafiles);
        auto feature = editor.feature();
        EXPECT_EQ(feature != nullptr, c.loaded) << c.what;
        auto media = editor.control->MediaFile();
        EXPECT_EQ(editor.fw().ServiceClass("CAutoUploadService") != nullptr, c.uploadRegistered) << c.what;
        // The upload service is checked before this branch, so it also counts for rows whose
        // feature did not load. The branch has to leave the loop, because the checks below use the
        // feature and the record.
        if (!c.loaded) {
            EXPECT_EQ(media, nullptr) << c.what;  // without the feature, nothing
            continue;
        }
        ASSERT_NE(media, nullptr) << c.what;
        // The record registered with the framework and the one the control hands to the page must
        // be one object, so that a change made through either is seen by both. The cast brings the
        // two pointers to the same interface for the comparison.
        auto registered = editor.fw().ServiceClass("CMediaFileInfo");
        EXPECT_EQ(std::dynamic_pointer_cast<platform::com::Dispatch>(registered), media) << c.what;
        auto* record = dynamic_cast<CMediaFileInfo*>(media.get());
        ASSERT_NE(record, nullptr);
        EXPECT_EQ(record->AutomaticUpload() != nullptr, c.facade) << c.what;
        if (c.loaded) {
            // The expected switch is read from the row's own text: only a row containing '0' in
            // quotes expects the options to be off. A new row with that text in another attribute
            // would change what is expected here.
            EXPECT_EQ(feature->OptionsEnabled(), c.mediafiles.find("'0'") == std::string::npos) << c.what;
        }
    }
}

TEST(MediaFeature, CommandsOfThePageAndWhatTheyLeave) {
    MediaEditor editor(kFtp);
    auto feature = editor.feature();
    ASSERT_NE(feature, nullptr);
    // The command may rename itself through its first argument. The lambda therefore works on
    // copies and reads the name only after the call, returning the answer together with the name
    // that was left behind.
    auto run = [&](std::string name, std::string text = "", std::int32_t data = 0) {
        std::int32_t answer = feature->ExecCommand(name, text, data);
        return std::make_pair(answer, name);
    };
    // An external selection: the page gets the picture command, then ends it with cmdmfuinsert.
    std::vector<std::string> raised;
    // Commands raised to the page are written down as name, text and number with bars between
    // them, so cmdabc with no text and the number 5 becomes "cmdabc||5".
    editor.fw().ExecCommand.connect([&](const std::string& c, const std::string& t, std::int32_t d) {
        raised.push_back(c + "|" + t + "|" + std::to_string(d));
    });
    // The answer 0 with the name changed to cmdmfumedia passes the picture command on to the page.
    // The name cmdabc and the number 5 are held until cmdmfuinsert raises them and ends the
    // request.
    EXPECT_EQ(run("cmdmfuextmedia", "cmdabc", 5), std::make_pair(0, std::string("cmdmfumedia")));
    EXPECT_TRUE(feature->ExternalRequestPending());
    EXPECT_EQ(run("cmdmfuinsert").first, 0);
    EXPECT_EQ(raised, std::vector<std::string>{"cmdabc||5"});
    EXPECT_FALSE(feature->ExternalRequestPending());

    // Reporting an error answers -1 and keeps text and number for later reading. The check after
    // the debug commands relies on this text still being there.
    EXPECT_EQ(run("cmdmfuerror", "disk full", 28).first, -1);
    EXPECT_EQ(feature->LastErrorText(), "disk full");
    EXPECT_EQ(feature->LastErrorNumber(), 28);
    EXPECT_EQ(run("cmdmfusourcepath", "/home/ann/pictures").first, 0);
    EXPECT_EQ(editor.record().DefSourceDir(), "\\home\\ann\\pictures");  // kept in the local form
    // The page's debug commands show nothing to the user.
    const auto boxes = editor.page.prompt->shown().size();
    // The last name belongs to no command and gets the same 0 as the three before it. Comparing
    // the number of boxes before and after leaves out those shown earlier.
    for (const char* debug : {"cmdmfuprop", "cmdmfufragment", "cmdmfufullscan", "cmdmfunosuch"})
        EXPECT_EQ(run(debug, "<img src='a.gif'>").first, 0) << debug;
    EXPECT_EQ(editor.page.prompt->shown().size(), boxes);
    // Names are compared exactly: another case belongs to someone else.
    EXPECT_EQ(run("CMDMFUERROR", "x", 1).first, 0);
    EXPECT_EQ(feature->LastErrorText(), "disk full");
}

TEST(MediaFeature, ThePictureCommandLoadsTheTextDataAndInsertsWhatTheDialogAccepted) {
    MediaEditor editor(kFtp);
    auto feature = editor.feature();
    ASSERT_NE(feature, nullptr);
    std::int32_t whileOpen = 0, provideWhileOpen = 0;
    std::string shownPath;
    // The picture command returns only after its dialog has closed, so the user's part is posted
    // before the command is given and runs inside the modal loop. What it sees goes into locals
    // that are checked afterwards.
    editor.then([&] {
        auto* dialog = feature->PictureDialog();
        ASSERT_NE(dialog, nullptr);
        ASSERT_TRUE(dialog->Visible());
        shownPath = dialog->SelectedFilePath.Text();
        // The command's name, text and number are passed as variables because the call can write
        // to them. Both calls here are made while the outer picture command is still waiting.
        std::string c = "cmdmfumedia", t, p = "cmdmfuprovide";
        std::int32_t d = 0;
        whileOpen = feature->ExecCommand(c, t, d);
        provideWhileOpen = feature->ExecCommand(p, t, d);
        dialog->txtBorder.Text("3");
        dialog->SelectedFileTitle.Text("A sea");
        // Without a click on OK or Cancel the modal loop would go on and the outer command would
        // not return.
        dialog->cmdOK.UserClick();
    });
    // The text data holds attributes without a tag around them. The source fills the dialog's
    // path, and the width 10 reaches the inserted tag although the user never touches it, next to
    // the border and title typed in the dialog.
    EXPECT_EQ(editor.control->ExecCommand("cmdmfumedia", "src='http://www.site.com/images/a.gif' width=10", 0), -1);
    EXPECT_EQ(whileOpen, -1);        // the open dialog answers at once
    EXPECT_EQ(provideWhileOpen, 0);  // and gives nothing to insert
    EXPECT_EQ(shownPath, "http://www.site.com/images/a.gif");
    EXPECT_NE(editor.control->getBodyHTML().find("<IMG src=\"/images/a.gif\" border=\"3\" alt=\"A sea\" width=\"10\">"),
              std::string::npos)
        << editor.control->getBodyHTML();

    // The next picture, with no picture selected, starts without the last one's title.
    std::string nextTitle = "unread";
    editor.then([&] {
        nextTitle = feature->PictureDialog()->SelectedFileTitle.Text();
        feature->PictureDialog()->cmdCancel.UserClick();
    });
    editor.control->ExecCommand("cmdmfumedia", "", 0);
    EXPECT_EQ(nextTitle, "");

    // Cancelled: nothing more is inserted, and the command is still done.
    editor.then([&] { feature->PictureDialog()->cmdCancel.UserClick(); });
    // The body is read after the step is posted but before the command opens the dialog, so it is
    // the state that cancelling has to keep.
    const std::string before = editor.control->getBodyHTML();
    EXPECT_EQ(editor.control->ExecCommand("cmdmfuimage", "", 0), -1);
    EXPECT_EQ(editor.control->getBodyHTML(), before);
}

TEST(MediaFeature, PictureTagsAreWrittenAnewOnTheirWayInAndOut) {
    MediaEditor editor(kFtp);
    auto feature = editor.feature();
    ASSERT_NE(feature, nullptr);
    struct Case {
        const char* what;
        const char* html;
        const char* washed;
    } cases[] = {
        {"no tag at all", "plain text", "plain text"},
        {"a picture with text after it", "<p><IMG src=\"http://www.site.com/images/b.gif\" width=20>after</p>",
         "<p><img src=\"/images/b.gif\" border=\"0\" alt=\"\" width=\"20\">after</p>"},
        {"a protected picture", "<IMG class=\"Safe Tag\" src=\"x.gif\">", "<IMG class=\"Safe Tag\" src=\"x.gif\">"},
        {"not a picture", "<img2 src=x><b>b</b>", "<img2 src=x><b>b</b>"},
    };
    // All rows go through one feature. A picture is read into the media record and written again,
    // which shortens its address, quotes the width and adds border="0" and an empty alt. Text,
    // other tags and a picture with the class Safe Tag come back unchanged.
    for (const auto& c : cases) EXPECT_EQ(feature->WashImages(c.html), c.washed) << c.what;

    // Tag starts: quoted values hold "<" and ">" without starting or ending a tag.
    EXPECT_EQ(feature->FindTagStarts("a<b title='x > <y'>c<d>", 1), 2);
    EXPECT_EQ(feature->TagStarts(), (std::vector<std::int32_t>{0, 2, 21, 24}));
    // The quote is never closed, so the rest of the text belongs to it and the "<b>" is not
    // counted.
    EXPECT_EQ(feature->FindTagStarts("<a title=\"never closed <b>", 1), 1);
    EXPECT_EQ(feature->FindTagStarts("no tags", 0), 0);

    // The selection's HTML passes the same rewriting.
    editor.control->setDocument("<html><body><p><IMG src=\"http://www.site.com/images/c.gif\" height=5></p></body></html>");
    // The new document has to be ready before its DOM is asked for the picture.
    editor.page.run([&] { return editor.control->isEditorReady(); });
    auto dom = editor.control->EditingHost()->Component()->DOM();
    auto img = dom->getElementsByTagName("img").front();
    dom->selection().selectControls({img});
    // The width 20 of the picture washed earlier does not appear here: what one tag set is not
    // carried into the next.
    EXPECT_EQ(editor.control->getSelectedHTML(), "<img src=\"/images/c.gif\" border=\"0\" alt=\"\" height=\"5\">");
}

TEST(MediaFeature, TheContextMenuAndTheToolbarStateFollowTheView) {
    for (bool disabled : {false, true}) {
        MediaEditor editor(disabled ? "<mediafiles><command name='cmdmfumedia' enabled='false'/></mediafiles>"
                                    : "<mediafiles/>");
        auto feature = editor.feature();
        ASSERT_NE(feature, nullptr);
        EXPECT_EQ(feature->CommandEnabled("cmdmfumedia"), !disabled);
        // The menu is filled when it is shown, so its entries can be asked for only after this
        // call. A command switched off in the settings is left out of it altogether.
        editor.control->Features()->ShowContextMenu("", "");
        CContextMenu* menu = editor.control->Features()->ContextMenu();
        ASSERT_NE(menu, nullptr);
        EXPECT_EQ(menu->Exists("cmdmfumedia"), !disabled);
    }
    MediaEditor editor("<mediafiles/>");
    auto& states = editor.fw().Menus()->AllCmdStateInfo();
    // The entry must exist before its state is read through the pointer below.
    ASSERT_TRUE(states.Exists("cmdmfumedia"));
    editor.control->ReadOnly(true);
    // The applied state is worked out by the refresh, so each change of the read-only flag is
    // followed by one before the state is read.
    editor.fw().RefreshCommandStatus();
    EXPECT_FALSE(states.Item("cmdmfumedia")->AppliedEnabled());
    editor.control->ReadOnly(false);
    editor.fw().RefreshCommandStatus();
    EXPECT_TRUE(states.Item("cmdmfumedia")->AppliedEnabled());
}

TEST(MediaFeature, APacketOfThePageCutOffKeepsTheControlAndWhatWasRead) {
    MediaEditor editor(kFtp);
    // The packet ends inside the location's string. The title's string was closed before that and
    // is kept, while the unfinished location stays empty.
    const std::string cut =
        "<wddxPacket version='1.0'><data><struct><field name='IMAGE_TITLE'><array length='1'><string>Sea</string>"
        "</array></field><field name='IMAGE_LOCATION'><array length='1'><string>/i/sea.jpg";
    editor.control->WDDX(cut);
    EXPECT_EQ(editor.control->WDDX(), cut);  // the property holds what the page gave
    // This check stops the test before entry 1 is read from a list without images. The images
    // count from 1.
    ASSERT_EQ(modWDDX::ImageCount(), 1);
    EXPECT_EQ(modWDDX::ImageList()[1].title, "Sea");
    EXPECT_EQ(modWDDX::ImageList()[1].location, "");
    EXPECT_TRUE(editor.page.prompt->shown().empty());
    EXPECT_TRUE(editor.control->isEditorReady());
    // The image list is reached through modWDDX and not through the editor, so it does not go away
    // with this control. Parsing an empty packet last keeps the image from staying behind for
    // later tests.
    modWDDX::ParseWDDX("");
}
