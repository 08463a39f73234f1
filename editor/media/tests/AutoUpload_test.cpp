// AutoUpload_test.cpp - the automatic upload: how the method setting is read and split into the
// server and the receive page, the extensions, the script face, and end to end in the editor
// control: a page with local pictures saved, the pictures posted to the project's web host as an
// administrator, their references rewritten, their statuses, and Cancel All on the way.
#include <gtest/gtest.h>

#include <filesystem>
#include <mutex>
#include <thread>

#include "editor/foundation/Framework.h"
#include "editor/media/CAutoUploadFascia.h"
#include "editor/media/CAutoUploadService.h"
#include "editor/media/UploadFileDlg.h"
#include "editor/media/frmTransferStatus.h"
#include "editor/media/tests/MediaEditor.h"
#include "editor/media/tests/MediaWebHost.h"
#include "cms/testsupport/LoopbackServer.h"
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

// The editor control as a page of a site at `origin` embeds it: its address and the session
// cookie, the editor's own folder on the site, media settings that post to the editor's receive
// page there. `service` is the control's upload service, its receive page probed.
std::unique_ptr<scrivane::testing::MediaEditor> openOnSite(const std::string& doc, const std::string& origin,
                                                          const std::string& cookie, CAutoUploadService*& service) {
    const std::string mediafiles =
        "<mediafiles><validext>gif,jpg,png</validext><transport type='FTP' allowupload='true'>"
        "<domain>127.0.0.1</domain><xferdir src='/images'/><resolvemethod value='full'/></transport></mediafiles>";
    platform::ui::PropertyBag bag;
    bag.WriteProperty("Config", scrivane::testing::MediaConfig(mediafiles));
    bag.WriteProperty("href", origin + "/vorpix/edit.asp");
    bag.WriteProperty("cookie", cookie);
    bag.WriteProperty("SrcPath", origin + "/scrivane3");
    bag.WriteProperty("BaseURL", origin + "/pages/");
    auto editor = std::make_unique<scrivane::testing::MediaEditor>(bag, doc);
    // The receive page is probed in the background when the editor starts.
    service = editor->feature() ? editor->feature()->UploadService() : nullptr;
    for (int i = 0; service && service->TransferMethod() == "AUTO" && i < 1000; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    return editor;
}

std::string picture(const fs::path& dir, const std::string& name) {
    fs::copy_file(kPhoto, dir / name, fs::copy_options::overwrite_existing);
    return (dir / name).string();
}

// The editor against the project's web host, as an administrator.
class AutoUploadRoad : public scrivane::testing::MediaWebHost {
protected:
    std::unique_ptr<scrivane::testing::MediaEditor> open(const std::string& doc) { return openOnSite(doc, origin(), cookie, service); }
    std::string picture(const std::string& name) { return ::picture(dir, name); }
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

// A site of the test's own (hostile, an impostor, or anyone on the path of a plain-http site) that
// answers the picture's upload with an address that is not one: the editor takes nothing of the
// reply, tells the writer the upload failed, and the saved page keeps the picture's reference to
// the local file; an address that is one is written as one value of its attribute.
TEST(AutoUploadHostileSite, ARepliedAddressThatIsNotOneNeverBecomesMarkup) {
    const fs::path dir = platform::net::testing::scratchFolder("scrivane_media", "hostile-site-pictures");
    std::mutex mutex;
    std::string furl;  // what the site answers next, under the mutex
    vorpix::testsupport::LoopbackServer site;
    // The posting is read as the raw bytes the receive page gets (its Content-Type is the one the
    // site's receive pages expect, which the test server would otherwise try to take apart).
    site.http.set_pre_routing_handler([](const httplib::Request& constReq, httplib::Response&) {
        const_cast<httplib::Request&>(constReq).headers.erase("Content-Type");
        return httplib::Server::HandlerResponse::Unhandled;
    });
    site.http.Post("/scrivane3/scrvreceive.asp", [&](const httplib::Request& req, httplib::Response& res) {
        const bool probe = req.body.find("name=\"actiontyp\"\r\n\r\navailable") != std::string::npos;
        std::lock_guard lock(mutex);
        const std::string record = probe ? "  <FILEINFO/>\r\n"
                                         : "  <FILEINFO ID=\"0\" discard=\"False\">\r\n    <FURL>" + furl +
                                               "</FURL>\r\n    <DESC>pic</DESC>\r\n    <FERROR value=\"0\"></FERROR>\r\n"
                                               "  </FILEINFO>\r\n";
        res.set_content("<XML ID=NorvakFileIO>\r\n<?xml version=\"1.0\"?>\r\n<UPLOAD>\r\n" + record + "</UPLOAD>\r\n</XML>\r\n",
                        "text/html");
    });
    site.start();
    const std::string origin = "http://127.0.0.1:" + std::to_string(site.port);
    struct Case {
        std::string furl;
        std::string written;  // the picture's src in the saved page; empty: the local file's, as it was
    } cases[] = {
        {"/images/01/pic.gif\" onerror=\"alert(document.domain)", ""},
        {"/images/01/pic.gif' onerror='alert(document.domain)", ""},
        {"/images/01/pic.gif onerror=alert(document.domain)", ""},
        {"/images/01/<script>alert(1)</script>.gif", ""},
        {"javascript:alert(document.domain)", ""},
        {"/images/01/pic.gif?size=1&x=2", origin + "/images/01/pic.gif?size=1&amp;x=2"},
        {"/images/01/pic.gif", origin + "/images/01/pic.gif"},
    };
    int n = 0;
    for (const auto& c : cases) {
        {
            std::lock_guard lock(mutex);
            furl = c.furl;
        }
        const std::string local = picture(dir, "hostile-" + std::to_string(n++) + ".gif");
        const std::string page = "<html><body><p><img src=\"" + local + "\" alt=\"A\"></p></body></html>";
        CAutoUploadService* service = nullptr;
        auto editor = openOnSite(page, origin, "", service);
        ASSERT_NE(service, nullptr);
        ASSERT_EQ(service->TransferMethod(), "POST") << "the site answered the probe";
        editor->then([&] { service->SelectionDialog()->cmdUploadNow.UserClick(); });
        const std::string saved = editor->control->getDocument();
        const std::string src = c.written.empty() ? local : c.written;
        EXPECT_EQ(saved, "<HTML><HEAD></HEAD><BODY><P><IMG src=\"" + src + "\" alt=\"A\"></P></BODY></HTML>") << c.furl;
        if (c.written.empty()) {
            std::string told;
            for (const auto& shown : editor->page.prompt->shown()) told += shown.prompt + "\n";
            EXPECT_NE(told.find("Error receiving a response to the upload."), std::string::npos) << c.furl << ": " << told;
        }
    }
}
