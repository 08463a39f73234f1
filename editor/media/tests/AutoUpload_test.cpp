// AutoUpload_test.cpp - the automatic upload: how the method setting is read and split into the
// server and the receive page, the extensions, the script face, and end to end in the editor
// control: a page with local pictures saved, the pictures posted to the project's web host as an
// administrator, their references rewritten, their statuses, and Cancel All on the way.
#include <gtest/gtest.h>

#include <filesystem>
#include <thread>

#include "editor/foundation/Framework.h"
#include "editor/media/CAutoUploadFascia.h"
#include "editor/media/CAutoUploadService.h"
#include "editor/media/UploadFileDlg.h"
#include "editor/media/frmTransferStatus.h"
#include "editor/media/tests/MediaEditor.h"
#include "editor/media/tests/MediaWebHost.h"
#include "platform/net/tests/TransferTestFiles.h"

using namespace scrivane;
namespace fs = std::filesystem;
using platform::com::Variant;

namespace {

const fs::path kPhoto = fs::path(VORPIX_SOURCE_DIR) / "upload/client/tests/data/photo.gif";

AutoUploadObjects noTransfer() {
    AutoUploadObjects objects = scrivane::testing::NoWaitObjects();
    objects.transfer = [](upload::TransferHost) { return std::unique_ptr<upload::NvTransfer>(); };
    return objects;
}

}  // namespace

TEST(AutoUpload, TheMethodSettingNamesAMethodOrAReceivePage) {
    struct Case {
        const char* setting;
        const char* stored;
        const char* server;
        const char* effective;
    } cases[] = {
        {"ftp", "FTP", "", "FTP"},
        {"file", "FILE", "", "FILE"},
        {"none", "NONE", "", "NONE"},
        {"http://server:8080/upl/recv.asp", "/upl/recv.asp", "server", "POST"},
        {"file:///c:/pics/recv.asp", "c:/pics/recv.asp", "127.0.0.1", "POST"},
        {"file://srv/share/x.asp", "/share/x.asp", "srv", "POST"},
        {"\\\\srv\\share\\x.asp", "\\share\\x.asp", "srv", "POST"},
        {"http://server", "http://server", "", "POST"},
    };
    for (const auto& c : cases) {
        CAutoUploadService service(scrivane::testing::NoWaitObjects());
        EXPECT_EQ(service.TransferMethod(), "POST") << "before any setting";
        service.MethodSetting(c.setting);
        EXPECT_EQ(service.MethodSetting(), c.stored) << c.setting;
        EXPECT_EQ(service.ServerName(), c.server) << c.setting;
        EXPECT_EQ(service.TransferMethod(), c.effective) << c.setting;
        std::string html = "<img src='/none.gif'>";
        EXPECT_FALSE(service.UploadLocalFiles(html, nullptr, false, false, true)) << c.setting;
    }
    // Without a transfer object nothing is configured and the setting is NONE.
    CFramework fw;
    auto prompt = std::make_shared<platform::ui::ScriptedPrompt>();
    fw.Prompt(prompt);
    CAutoUploadService broken(noTransfer());
    EXPECT_FALSE(broken.Configure("h", 1, false, "", "", "POST", "", "", "", &fw));
    broken.MethodSetting("POST");
    EXPECT_EQ(broken.MethodSetting(), "NONE");
    EXPECT_EQ(broken.TransferMethod(), "NONE");
    EXPECT_EQ(broken.CollectLocalFiles("<img src='x.gif'>"), 0);
}

TEST(AutoUpload, ExtensionsAreComparedWhole) {
    auto record = std::make_shared<CMediaFileInfo>();
    record->ValidExtensions("gif,jpg");
    CAutoUploadService service(scrivane::testing::NoWaitObjects());
    EXPECT_TRUE(service.IsValidExtension("anything.exe"));  // no record: every file
    struct Case {
        const char* name;
        bool valid;
    } cases[] = {{"a.JPG", true}, {"readme", false}, {"x.", false}, {"a.jp", false}, {"b.gif", true}};
    // While a run lasts the record it was given decides, by whole extensions.
    for (const auto& c : cases) EXPECT_EQ(record->IsValidExtension(c.name), c.valid) << c.name;
}

TEST(AutoUpload, TheScriptFaceForwardsToTheService) {
    CAutoUploadFascia face;
    EXPECT_EQ(face.TransferMethod(), "");
    EXPECT_EQ(face.getPropertyString("ServerName"), "");
    face.AddFileForUpload("/pics/a.gif", "A");
    auto service = std::make_shared<CAutoUploadService>(scrivane::testing::NoWaitObjects());
    ASSERT_TRUE(face.AttachService(service));
    EXPECT_EQ(face.ListFilesWithStatus(3, "|"), "");
    face.setProperty("transfermethod", Variant("http://server/upl/recv.asp"));
    EXPECT_EQ(face.TransferMethod(), "/upl/recv.asp");
    EXPECT_EQ(face.getPropertyString("ServerName"), "server");
    EXPECT_TRUE(face.getProperty("NoSuchMember").isEmpty());
    face.AddFileForUpload("/pics/a.gif", "A");
    service->AddFileForUpload("/pics/b.gif", "B", CAutoUploadService::kHeldBack);
    face.AddFileForUpload("/pics/b.gif", "again");  // already there: keeps its status and description
    EXPECT_EQ(face.ListFilesWithStatus(3, "|"), "\\pics\\a.gif|A|\\pics\\b.gif|B");
    EXPECT_EQ(face.ListFilesWithStatus(1, "|"), "\\pics\\b.gif|B");
    face.RemoveFileForUpload("/pics/a.gif");
    EXPECT_EQ(face.ListFilesWithStatus(3, "|"), "\\pics\\b.gif|B");
    face.SetFieldValue("folder", "news");
    EXPECT_EQ(face.GetFieldValue("folder"), "news");
    std::vector<Variant> args{Variant("folder")};
    EXPECT_EQ(face.call("getfieldvalue", args).asString(), "news");
    face.RemoveFieldValue("folder");
    EXPECT_EQ(face.GetFieldValue("folder"), "");
    EXPECT_EQ(face.GetFieldValue("editor_media_path"), "/scrivane3/upload");  // the transfer client's own
    face.DetachService();
    EXPECT_EQ(face.TransferMethod(), "");
}

namespace {

// The editor control as a page of the web host embeds it: its address and the administrator's
// session cookie, the editor's own folder on the host, media settings that post to the editor's
// receive page there.
class AutoUploadRoad : public scrivane::testing::MediaWebHost {
protected:
    std::unique_ptr<scrivane::testing::MediaEditor> open(const std::string& doc) {
        const std::string mediafiles =
            "<mediafiles><validext>gif,jpg,png</validext><transport type='FTP' allowupload='true'>"
            "<domain>127.0.0.1</domain><xferdir src='/images'/><resolvemethod value='full'/></transport></mediafiles>";
        platform::ui::PropertyBag bag;
        bag.WriteProperty("Config", scrivane::testing::MediaConfig(mediafiles));
        bag.WriteProperty("href", origin() + "/vorpix/edit.asp");
        bag.WriteProperty("cookie", cookie);
        bag.WriteProperty("SrcPath", origin() + "/scrivane3");
        bag.WriteProperty("BaseURL", origin() + "/pages/");
        auto editor = std::make_unique<scrivane::testing::MediaEditor>(bag, doc);
        // The receive page is probed in the background when the editor starts.
        service = editor->feature() ? editor->feature()->UploadService() : nullptr;
        for (int i = 0; service && service->TransferMethod() == "AUTO" && i < 1000; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        return editor;
    }
    std::string picture(const std::string& name) {
        fs::copy_file(kPhoto, dir / name, fs::copy_options::overwrite_existing);
        return (dir / name).string();
    }
    std::string cookie = login();
    CAutoUploadService* service = nullptr;
    const fs::path dir = platform::net::testing::scratchFolder("scrivane_media", "auto-upload-pictures");
};

}  // namespace

TEST_F(AutoUploadRoad, SavingAPagePostsItsLocalPicturesAndRewritesTheirReferences) {
    ASSERT_NE(cookie, "");
    const std::string one = picture("sea-one.gif"), two = picture("sea-two.gif");
    const std::string onServer = origin() + "/images/already.gif";
    auto editor = open("<html><body><p><img src=\"" + one + "\" alt=\"First\"><img src=\"file://" + two +
                       "\"><img src=\"" + onServer + "\"></p></body></html>");
    ASSERT_NE(service, nullptr);
    ASSERT_EQ(service->TransferMethod(), "POST") << "the receive page answered the probe";

    std::vector<std::string> listed;
    bool cancelOffered = true;
    editor->then([&] {
        UploadFileDlg* dialog = service->SelectionDialog();
        ASSERT_NE(dialog, nullptr);
        for (int i = 0; i < dialog->listFileSelection.ListCount(); ++i) listed.push_back(dialog->listFileSelection.List(i));
        cancelOffered = dialog->cmdCancel.Enabled();
        dialog->cmdUploadNow.UserClick();
    });
    const std::string saved = editor->control->getDocument();
    // Each named by the page's words or its name, with the file of this computer beside.
    EXPECT_EQ(listed, (std::vector<std::string>{"First (" + one + ")\t43 bytes", "sea-two.gif (" + two + ")\t43 bytes"}));
    EXPECT_FALSE(cancelOffered);  // saving offers no Cancel
    EXPECT_NE(saved.find("src=\"" + origin() + "/images/sea-one.gif\" alt=\"First\""), std::string::npos) << saved;
    EXPECT_NE(saved.find("src=\"" + origin() + "/images/sea-two.gif\""), std::string::npos) << saved;
    EXPECT_NE(saved.find("src=\"" + onServer + "\""), std::string::npos) << saved;
    EXPECT_EQ(saved.find("auto-upload-pictures"), std::string::npos) << saved;
    EXPECT_FALSE(stored("sea-one.gif").empty());
    EXPECT_FALSE(stored("sea-two.gif").empty());
    auto* face = dynamic_cast<CAutoUploadFascia*>(editor->record().AutomaticUpload().get());
    ASSERT_NE(face, nullptr);
    EXPECT_EQ(face->ListFilesWithStatus(8, "|").find("sea-one.gif") != std::string::npos, true);
    EXPECT_EQ(face->ListFilesWithStatus(3, "|"), "");
    EXPECT_NE(face->ReadUploadResponse().find("FILEINFO"), std::string::npos);
    // Upload Now answered the question before the first posting: it is not asked again.
    EXPECT_TRUE(editor->page.prompt->shown().empty()) << editor->page.prompt->shown().front().prompt;
}

TEST_F(AutoUploadRoad, CancelAllLeavesTheRestWaitingAndTheirReferencesAsTheyWere) {
    ASSERT_NE(cookie, "");
    const std::string a = picture("hill-a.gif"), b = picture("hill-b.gif"), c = picture("hill-c.gif");
    auto editor = open("<html><body><p><img src=\"" + a + "\"><img src=\"" + b + "\"><img src=\"" + c +
                       "\"></p></body></html>");
    ASSERT_NE(service, nullptr);
    ASSERT_EQ(service->TransferMethod(), "POST");
    service->FileSelectionComplete.connect([&] {
        // Once the status dialog runs, the user presses Cancel All as the first file finishes.
        editor->then([&] {
            frmTransferStatus* status = service->StatusDialog();
            ASSERT_NE(status, nullptr);
            status->lblFileDescription.Changed.connect([status](platform::ui::Prop) {
                if (status->lblFileDescription.Caption() == "Upload of file finished." && status->CancelButton.Enabled())
                    status->CancelButton.UserClick();
            });
        });
    });
    editor->then([&] { service->SelectionDialog()->cmdUploadNow.UserClick(); });
    const std::string saved = editor->control->getDocument();
    EXPECT_NE(saved.find("src=\"" + origin() + "/images/hill-a.gif\""), std::string::npos) << saved;
    EXPECT_NE(saved.find(b), std::string::npos) << saved;
    EXPECT_NE(saved.find(c), std::string::npos) << saved;
    EXPECT_FALSE(stored("hill-a.gif").empty());
    EXPECT_TRUE(stored("hill-b.gif").empty());
    EXPECT_TRUE(stored("hill-c.gif").empty());
    EXPECT_EQ(service->ListFilesWithStatus(8, "|").find("hill-a.gif") != std::string::npos, true);
    const std::string waiting = service->ListFilesWithStatus(2, "|");
    EXPECT_NE(waiting.find("hill-b.gif"), std::string::npos);
    EXPECT_NE(waiting.find("hill-c.gif"), std::string::npos);
}
