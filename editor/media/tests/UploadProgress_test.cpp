// UploadProgress_test.cpp - the upload progress dialog on its own (confirm, cancel, close box,
// counting bytes, cancelling half way) and the media record's upload step that shows it: when no
// dialog is needed, when the settings come first, success, failure and the user's cancel.
#include <gtest/gtest.h>

#include <filesystem>

#include "editor/foundation/Framework.h"
#include "editor/media/CMediaFileInfo.h"
#include "editor/media/frmUploadProgress.h"
#include "editor/media/tests/MediaTestFiles.h"
#include "platform/net/tests/FtpTestServer.h"
#include "platform/net/tests/TransferTestFiles.h"
#include "platform/ui/CommonDialog.h"
#include "platform/ui/Prompt.h"

using namespace scrivane;
namespace fs = std::filesystem;
namespace ui = platform::ui;

namespace {

using platform::net::testing::filesBelow;
using platform::net::testing::writeFile;
using scrivane::media_test::scratch;

// A framework with a test message loop and a scripted prompt, and a record attached to it that
// copies a local file into a folder (FILE) unless a test says otherwise.
struct Editor {
    ui::TestMessageLoop loop;
    std::shared_ptr<ui::ScriptedPrompt> prompt = std::make_shared<ui::ScriptedPrompt>();
    CFramework fw;
    std::shared_ptr<CMediaFileInfo> record = std::make_shared<CMediaFileInfo>();

    explicit Editor(const std::string& config = "<editor><features><mediafiles/></features></editor>") {
        fw.Loop(&loop);
        fw.Prompt(prompt);
        fw.Config()->OpenConfiguration(config);
        record->AttachFramework(fw);
    }
    // Runs `step` on the dialog once the modal loop runs (the user's action).
    void then(std::function<void(frmUploadProgress&)> step) {
        loop.Post([this, step] {
            if (auto* d = record->UploadProgressDialog()) step(*d);
        });
    }
};

// A connection settings dialog that the user answers with OK or Cancel.
class FakeOptions : public ui::Form, public IFrameworkForm, public IMediaOptionsDialog {
public:
    FakeOptions(ui::MessageLoop& loop, bool ok, int& shown) : ui::Form(loop), ok_(ok), shown_(shown) {}
    ui::Form& Form() override { return *this; }
    void Init(CMediaFileInfo&, bool) override {
        ++shown_;
        Loop()->Post([this] { Hide(); });
    }
    bool OkClicked() const override { return ok_; }
    void Localize(CFramework&) override {}

private:
    bool ok_;
    int& shown_;
};

}  // namespace

TEST(UploadProgress, ConfirmCancelAndCloseBoxBeforeAnythingIsSent) {
    fs::path dir = scratch("dialog");
    writeFile(dir / "a.gif", "GIF89a");
    ui::TestMessageLoop loop;
    frmUploadProgress dialog(loop);
    dialog.Load();
    auto record = std::make_shared<CMediaFileInfo>();
    record->TransferMethod("FILE");
    record->TransferRoot((dir / "to").string());
    record->IsLocal(true);
    record->SrcFileLocationName((dir / "a.gif").string());

    dialog.Init(record.get());
    EXPECT_EQ(dialog.lblUploadingFile.Caption(), "");  // never localized: no text yet
    EXPECT_EQ(dialog.FileNameLabel.Caption(), "a.gif");
    EXPECT_TRUE(dialog.cmdOK.Enabled());
    EXPECT_FALSE(dialog.Label1.Visible());
    // Cancel before OK.
    dialog.Show();
    dialog.cmdCancel.UserClick();
    EXPECT_FALSE(dialog.OkClicked);
    EXPECT_EQ(dialog.Error, 0);
    EXPECT_FALSE(dialog.Visible());
    // The close box.
    dialog.OkClicked = true;
    dialog.Error = 5;
    dialog.Init(record.get());
    EXPECT_FALSE(dialog.OkClicked);
    EXPECT_EQ(dialog.Error, 0);
    dialog.Show();
    EXPECT_TRUE(dialog.UserClose());
    EXPECT_FALSE(dialog.OkClicked);
    EXPECT_EQ(dialog.Destination(), nullptr);
    EXPECT_FALSE(fs::exists(dir / "to"));
    // Without a record OK changes the label and itself, sends nothing and stays open.
    dialog.Load();
    CLocale locale;
    dialog.LocalizeWith(locale);
    dialog.Init(nullptr);
    dialog.Show();
    dialog.cmdOK.UserClick();
    EXPECT_EQ(dialog.lblUploadingFile.Caption(), "Uploading File:");
    EXPECT_FALSE(dialog.cmdOK.Enabled());
    EXPECT_TRUE(dialog.Visible());
    dialog.cmdCancel.UserClick();
    EXPECT_EQ(dialog.lblUploadingFile.Caption(), "Cancelling the Upload of:");
}

TEST(UploadProgress, TheDialogCountsTheBytesAndCanBeCancelledHalfWay) {
    fs::path dir = scratch("half-way");
    writeFile(dir / "big.gif", std::string(5000000, 'b'));
    Editor editor;
    auto& r = *editor.record;
    r.TransferMethod("FILE");
    r.TransferRoot((dir / "web").string());
    r.IsLocal(true);
    r.SrcFileLocationName((dir / "big.gif").string());

    // The whole file, counted as it goes.
    std::vector<std::string> counts;
    editor.then([&](frmUploadProgress& d) {
        d.lblBytes.Changed.connect([&d, &counts](ui::Prop) { counts.push_back(d.lblBytes.Caption()); });
        d.cmdOK.UserClick();
    });
    ASSERT_TRUE(r.UploadFile(false, false));
    EXPECT_EQ(fs::file_size(dir / "web/big.gif"), 5000000u);
    ASSERT_GT(counts.size(), 10u);
    EXPECT_EQ(counts.back(), "5,000,000 of 5,000,000 bytes");
    EXPECT_FALSE(r.IsLocal());
    EXPECT_EQ(r.Error(), 0);

    // Again, and the user presses Cancel once a megabyte went: the copy stops, nothing is left.
    fs::remove_all(dir / "web");
    r.IsLocal(true);
    r.SrcFileLocationName((dir / "big.gif").string());
    bool pressed = false;
    std::string atCancel;
    editor.then([&](frmUploadProgress& d) {
        d.lblBytes.Changed.connect([&](ui::Prop) {
            const std::string caption = d.lblBytes.Caption();
            if (pressed || caption.empty() || caption.rfind("1,", 0) != 0) return;
            pressed = true;
            atCancel = caption;
            editor.loop.Post([&d] { d.cmdCancel.UserClick(); });  // the click the window takes in
        });
        d.cmdOK.UserClick();
    });
    EXPECT_FALSE(r.UploadFile(false, false));
    EXPECT_TRUE(pressed);
    EXPECT_NE(atCancel.find(" of 5,000,000 bytes"), std::string::npos) << atCancel;
    EXPECT_EQ(r.Error(), -1);  // the user cancelled
    EXPECT_TRUE(r.IsLocal());
    EXPECT_TRUE(!fs::exists(dir / "web") || filesBelow(dir / "web").empty());
}

TEST(UploadProgress, TheUploadStepShowsWhatIsNeededAndReportsTheOutcome) {
    fs::path dir = scratch("upload-step");
    writeFile(dir / "a.gif", "GIF89a");

    // Already in the transfer folder: nothing is shown.
    {
        Editor editor;
        editor.record->TransferMethod("POST");
        editor.record->TransferRoot(dir.string());
        editor.record->IsLocal(true);
        editor.record->SrcFileLocationName((dir / "a.gif").string());
        EXPECT_TRUE(editor.record->UploadFile(false, false));
        EXPECT_EQ(editor.record->UploadProgressDialog(), nullptr);
    }
    // A page address is no built-in method: nothing is done unless forced.
    {
        Editor editor;
        editor.record->TransferMethod("/receive.asp");
        EXPECT_FALSE(editor.record->UploadFile(false, false));
    }
    // FTP without a proven connection: the login dialog comes first; Cancel there ends it.
    {
        Editor editor;
        int shown = 0;
        editor.record->OptionsDialogs.simple = [&](ui::MessageLoop& loop) {
            return std::make_unique<FakeOptions>(loop, false, shown);
        };
        editor.record->TransferMethod("FTP");
        editor.record->IsLocal(true);
        editor.record->SrcFileLocationName((dir / "a.gif").string());
        EXPECT_FALSE(editor.record->UploadFile(false, false));
        EXPECT_EQ(shown, 1);
        EXPECT_EQ(editor.record->UploadProgressDialog(), nullptr);
    }
    // With the settings dialog switched off the upload goes on with the configured settings; the
    // user closes the progress dialog without OK.
    {
        Editor editor("<editor><features><mediafiles><mediaconfig enabled='false'/></mediafiles></features></editor>");
        int shown = 0;
        editor.record->OptionsDialogs.simple = [&](ui::MessageLoop& loop) {
            return std::make_unique<FakeOptions>(loop, true, shown);
        };
        EXPECT_TRUE(editor.record->ShowSettingsDialog(&editor.fw, false));
        editor.record->TransferMethod("FTP");
        editor.record->IsLocal(true);
        editor.record->SrcFileLocationName((dir / "a.gif").string());
        editor.then([](frmUploadProgress& d) { d.UserClose(); });
        EXPECT_FALSE(editor.record->UploadFile(false, false));
        EXPECT_EQ(shown, 0);
        EXPECT_EQ(editor.record->Error(), -1);
        EXPECT_EQ(editor.record->SrcFileLocationName(), editor.record->FixLocalPath((dir / "a.gif").string()));
    }
}

TEST(UploadProgress, AnFtpUploadPutsTheFileOnTheServerOrSaysWhyNot) {
    fs::path dir = scratch("ftp-step");
    writeFile(dir / "a.gif", "GIF89a picture");
    platform::net::testing::FtpTestServer server(dir / "server");
    if (!server.started()) GTEST_SKIP() << server.why();
    // After the upload the page names the file where it now lies on the web server, in the form
    // the resolve method asks, with or without a web root of its own; never by the local path.
    struct Case {
        const char* password;
        const char* webRoot;  // "" for none: the transfer folder on the document's host
        const char* method;
        const char* src;      // the picture's address in the HTML, "" when the upload fails
    };
    const Case cases[] = {
        {"s3cret", "http://www.site.com/images/", "LOCAL", "../images/a.gif"},
        {"s3cret", "", "FULL", "http://www.site.com/images/a.gif"},
        {"s3cret", "", "HOST", "/images/a.gif"},
        {"wrong", "http://www.site.com/images/", "LOCAL", ""},
    };
    for (const Case& c : cases) {
        Editor editor;
        auto& r = *editor.record;
        r.TransferMethod("FTP");
        r.BaseURL("http://www.site.com/pages/");
        if (*c.webRoot) r.WebRoot(c.webRoot);
        r.TransferRoot("/images/");
        r.ResolveMethod(c.method);
        r.EnablePathResolution(true);
        r.Domain("127.0.0.1");
        r.Port(CConnection::PortValue(server.port()));
        r.LoginName("editor");
        r.Password(c.password);
        r.IsValid(true);
        r.IsLocal(true);
        r.SrcFileLocationName((dir / "a.gif").string());
        fs::remove(server.root() / "images/a.gif");
        editor.then([](frmUploadProgress& d) { d.cmdOK.UserClick(); });
        const bool sent = r.UploadFile(false, false);
        if (*c.src) {
            EXPECT_TRUE(sent) << c.method;
            EXPECT_EQ(r.Error(), 0);
            EXPECT_FALSE(r.IsLocal());
            EXPECT_TRUE(r.IsValid());
            const std::string html = r.RetrieveHTMLString(false);
            EXPECT_EQ(html.rfind("<img src=\"" + std::string(c.src) + "\"", 0), 0u) << c.method << " " << c.webRoot << ": " << html;
            EXPECT_EQ(html.find(dir.string()), std::string::npos) << html;
            EXPECT_TRUE(fs::exists(server.root() / "images/a.gif"));
            EXPECT_TRUE(editor.prompt->shown().empty());
        } else {
            EXPECT_FALSE(sent);
            EXPECT_EQ(r.Error(), 12015);  // the login was refused
            EXPECT_TRUE(r.IsLocal());
            ASSERT_EQ(editor.prompt->shown().size(), 1u);
            EXPECT_EQ(editor.prompt->shown()[0].prompt.rfind("Error uploading the selected file.", 0), 0u);
        }
    }
}

TEST(MediaChoice, TheFileBrowserOffersTheListedKindsAndRefusesWhatDoesNotFit) {
    fs::path dir = scratch("choice");
    writeFile(dir / "ok.gif", std::string(102400, 'g'));
    writeFile(dir / "big.gif", std::string(102401, 'g'));
    writeFile(dir / "a.pg", "x");
    writeFile(dir / "noext", "x");
    auto chooser = std::make_shared<ui::ScriptedFileChooser>();
    ui::CommonDialog dialog;
    dialog.Chooser(chooser);
    auto r = std::make_shared<CMediaFileInfo>();
    r->TransferMethod("FTP");
    r->ValidExtensions("gif,jpg");
    r->MaxFileSizeK(100);
    r->DefSourceDir(dir.string());
    struct Case {
        const char* file;  // "" cancels
        bool result;
        std::int16_t error;
        bool taken;
    } cases[] = {
        {"ok.gif", true, 0, true}, {"big.gif", true, 1, false}, {"a.pg", true, 2, false}, {"noext", true, 2, false}, {"", false, 0, false},
    };
    for (const auto& c : cases) {
        r->IsLocal(false);
        r->SrcFileLocationName("http://www.site.com/before.gif");
        if (*c.file)
            chooser->answer((dir / c.file).string());
        else
            chooser->cancel();
        dialog.FileName.clear();
        EXPECT_EQ(r->BrowseLocalFile(dialog, "All File Types"), c.result) << c.file;
        EXPECT_EQ(r->Error(), c.error) << c.file;
        EXPECT_EQ(r->IsLocal(), c.taken) << c.file;
        EXPECT_EQ(r->FileProperName(), c.taken ? c.file : "before.gif") << c.file;
    }
    ASSERT_FALSE(chooser->shown().empty());
    EXPECT_EQ(chooser->shown()[0].filter, "All File Types|*.gif;*.jpg|*.gif|*.gif|*.jpg|*.jpg");
    EXPECT_EQ(chooser->shown()[0].initDir, dir.string());
    EXPECT_EQ(chooser->shown()[0].flags, 2103296);
    r->MaxFileSizeK(0);
    chooser->answer((dir / "big.gif").string());
    EXPECT_TRUE(r->BrowseLocalFile(dialog, ""));
    EXPECT_EQ(r->Error(), 0);
    EXPECT_EQ(chooser->shown().back().filter, "*.gif|*.gif|*.jpg|*.jpg");
}
