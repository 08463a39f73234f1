// SiteWindow_test.cpp - a page of a site served by the real vorpix-web, edited in the real
// scrivane window. A picture inserted from disk is uploaded to the site when the page is saved,
// and the page then names it by its address there. And the page's pictures: its relative, server-relative and local pictures and its linked style sheet
// are drawn, and the page is framed by the sheet it is shown with; each is read from the host once.
#include <gtest/gtest.h>

#include <QColor>
#include <QImage>

#include <filesystem>
#include <fstream>
#include <regex>
#include <string>

#include <QApplication>
#include <QTest>
#include <httplib.h>

#include "editor/container/frmScrivane.h"
#include "editor/media/CAutoUploadService.h"
#include "editor/media/CMediaFileInfo.h"
#include "editor/media/CMediaUpload.h"
#include "editor/media/UploadFileDlg.h"
#include "editor/media/frmInternalSelectMediaFile.h"
#include "platform/ui/qt/FormView.h"
#include "platform/ui/qt/ToolbarView.h"
#include "editor/container/qt/ScrivaneWindow.h"
#include "editor/container/tests/qt/ContainerTestFiles.h"
#include "editor/container/tests/qt/ContainerTestRuntime.h"
#include "editor/container/tests/qt/SiteUnderTest.h"
#include "platform/win32/Registry.h"

namespace fs = std::filesystem;
using namespace scrivane;
using namespace scrivane::container;
using scrivane::container::testing::Read;
using scrivane::container::testing::OpenAndShow;
using scrivane::container::testing::Runtime;
using scrivane::container::testing::SiteUnderTest;
using scrivane::container::testing::WhenShown;

namespace {

std::string snapshot(const std::string& name) { return std::string(VORPIX_BINARY_DIR) + "/snapshots/scrivane/" + name + ".png"; }

// The pixels of the picture that are of the colour, give or take a little for the scaling.
int pixelsOf(const QImage& image, QColor colour) {
    int n = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            if (std::abs(c.red() - colour.red()) < 8 && std::abs(c.green() - colour.green()) < 8 &&
                std::abs(c.blue() - colour.blue()) < 8)
                ++n;
        }
    return n;
}

// The requests of the host's log for the path.
int requestsFor(const std::string& log, const std::string& path) {
    const std::regex line("\"GET " + std::regex_replace(path, std::regex("[.]"), "[.]") + "\"");
    return static_cast<int>(std::distance(std::sregex_iterator(log.begin(), log.end(), line), std::sregex_iterator()));
}

}  // namespace

TEST(SiteWindow, APageOfTheSiteShowsItsPicturesAndStyleSheetAsTheSiteServesThem) {
    SiteUnderTest site("site-pictures");
    ASSERT_TRUE(site.started()) << site.log();
    auto& rt = Runtime();
    // A relative, a server-relative and a local picture, each of its own colour, and the site's
    // sheet that paints the page's background.
    site.picture(site.webRoot() / "pictures" / "red.png", QColor(220, 0, 0));
    site.picture(site.webRoot() / "images" / "01" / "green.png", QColor(0, 180, 0));
    const fs::path local = site.folder() / "disk" / "blue.png";
    site.picture(local, QColor(0, 0, 230));
    std::ofstream(site.webRoot() / "site.css") << "body { background-color: rgb(250, 240, 120); }\n";
    // The sheet the page is shown with (--stylesheet), which frames its paragraph.
    std::ofstream(site.webRoot() / "shown.css") << "p { border: 8px solid rgb(120, 0, 160); }\n";
    const fs::path page = site.webRoot() / "pictures.html";
    const std::string html = "<html><head><title>Pictures</title><link rel=\"stylesheet\" href=\"site.css\"></head><body>"
                             "<p><img src=\"pictures/red.png\" width=\"60\" height=\"60\"> <img src=\"/images/01/green.png\" "
                             "width=\"60\" height=\"60\"> <img src=\"file://" +
                             local.string() + "\" width=\"60\" height=\"60\"></p></body></html>";
    std::ofstream(page) << html;

    ContainerOptions options;
    options.document = page.string();
    options.baseURL = site.origin() + "/pictures.html";
    options.styleSheet = site.origin() + "/shown.css";
    ScrivaneEnvironment env;
    env.prompt = std::make_shared<platform::ui::ScriptedPrompt>();
    env.registry = std::make_shared<platform::win32::Registry>(site.folder() / "settings");
    frmScrivane form(rt.Loop(), options, env);
    ScrivaneWindow window(rt.Loop(), form);
    ASSERT_TRUE(OpenAndShow(rt.Loop(), form, window)) << form.LastError();
    ASSERT_TRUE(window.WaitEditingInSync(10000));
    // The pictures arrive on their own time: the window is looked at until all three are drawn.
    QImage shot;
    const auto drawn = [&] {
        EXPECT_TRUE(window.RenderToPng(snapshot("scrivane-site-pictures")));
        shot = QImage(QString::fromStdString(snapshot("scrivane-site-pictures")));
        return pixelsOf(shot, QColor(220, 0, 0)) > 2000 && pixelsOf(shot, QColor(0, 180, 0)) > 2000 &&
               pixelsOf(shot, QColor(0, 0, 230)) > 2000 && pixelsOf(shot, QColor(250, 240, 120)) > 20000 &&
               pixelsOf(shot, QColor(120, 0, 160)) > 2000;
    };
    EXPECT_TRUE(rt.Loop().RunUntil(drawn, rt.Loop().Now() + platform::ui::Millis(20000)))
        << "red " << pixelsOf(shot, QColor(220, 0, 0)) << ", green " << pixelsOf(shot, QColor(0, 180, 0)) << ", blue "
        << pixelsOf(shot, QColor(0, 0, 230)) << ", background " << pixelsOf(shot, QColor(250, 240, 120));
    const std::string log = site.log();
    EXPECT_EQ(requestsFor(log, "/pictures/red.png"), 1) << log;
    EXPECT_EQ(requestsFor(log, "/images/01/green.png"), 1) << log;
    EXPECT_EQ(requestsFor(log, "/site.css"), 1) << log;
    EXPECT_EQ(requestsFor(log, "/shown.css"), 1) << log;
    // Nothing of the showing went into the page.
    form.Unload();
    EXPECT_EQ(Read(page), html);
}

TEST(SiteWindow, APictureFromDiskIsUploadedToTheSiteWhenThePageIsSaved) {
    SiteUnderTest site("site-upload");
    ASSERT_TRUE(site.started()) << site.log();
    auto& rt = Runtime();
    const fs::path photo = site.folder() / "disk" / "harbour-photo.png";
    site.picture(photo, QColor(200, 30, 30), 48);
    const fs::path page = site.webRoot() / "visit.html";
    std::ofstream(page) << "<html><head><title>Visit</title></head><body><p>Our harbour.</p></body></html>";

    ContainerOptions options;
    options.document = page.string();
    options.config = std::string(VORPIX_CONTAINER_DIR) + "/scrivane.xml";
    options.baseURL = site.origin() + "/visit.html";
    options.site = site.origin();
    options.siteCode = "01";
    options.user = "sa";
    options.password = "demo";
    ScrivaneEnvironment env;
    auto prompt = std::make_shared<platform::ui::ScriptedPrompt>();
    prompt->answer(platform::ui::button::OK);  // "About to upload files to the server..."
    env.prompt = prompt;
    auto files = std::make_shared<platform::ui::ScriptedFileChooser>();
    files->answer(photo.string());
    env.files = files;
    env.registry = std::make_shared<platform::win32::Registry>(site.folder() / "settings");
    frmScrivane form(rt.Loop(), options, env);
    ScrivaneWindow window(rt.Loop(), form);
    ASSERT_TRUE(OpenAndShow(rt.Loop(), form, window)) << form.LastError();
    auto media = std::dynamic_pointer_cast<CMediaUpload>(form.Editor().Features()->Item("mediafiles"));
    ASSERT_NE(media, nullptr);

    // In the picture dialog the user picks the file with "Select New File", titles it, and OKs.
    bool acted = false;
    WhenShown<frmInternalSelectMediaFile>(
        rt.Loop(), [&] { return media->PictureDialog(); },
        [&](frmInternalSelectMediaFile& dialog) {
            acted = true;
            auto& view = rt.Loop().ViewOf(dialog);
            QTest::mouseClick(view.widgetOf(dialog.SelectRemoteExternal), Qt::LeftButton);
            rt.Loop().RunUntil([&] { return !dialog.ImagePreview.Busy(); }, rt.Loop().Now() + platform::ui::Millis(15000));
            dialog.SelectedFileTitle.SetFocus();
            QTest::keyClicks(view.widgetOf(dialog.SelectedFileTitle), "The harbour");
            QTest::mouseClick(view.widgetOf(dialog.cmdOK), Qt::LeftButton);
        });
    auto* bar = form.Editor().ToolbarControl();
    auto* toolbar = rt.Loop().ViewOf(form).widgetOf(*bar)->findChild<platform::ui::qt::ToolbarView*>();
    ASSERT_NE(toolbar, nullptr);
    toolbar->rebuild();
    QTest::mouseClick(toolbar->widgetOf("mediabar", "cmdmfumedia"), Qt::LeftButton);
    ASSERT_TRUE(rt.Loop().RunUntil([&] { return acted && !media->DialogBusy(); },
                                   rt.Loop().Now() + platform::ui::Millis(60000)));
    EXPECT_EQ(files->shown().size(), 1u) << "Select New File opens the file browser";
    const std::string body = form.Editor().getBodyHTML();
    // Until the page is saved the picture is the file on the disk, named by its file address.
    EXPECT_NE(body.find("<img src=\"file://" + photo.string() + "\""), std::string::npos) << body;
    window.WaitEditingInSync(10000);
    EXPECT_TRUE(window.RenderToPng(snapshot("scrivane-site-upload-before-save")));

    // Save: the upload's list of the page's local files comes first; the user uploads them.
    std::vector<std::string> listed;
    WhenShown<UploadFileDlg>(
        rt.Loop(), [&] { return media->UploadService() ? media->UploadService()->SelectionDialog() : nullptr; },
        [&](UploadFileDlg& list) {
            for (int i = 0; i < list.listFileSelection.ListCount(); ++i) listed.push_back(list.listFileSelection.List(i));
            QTest::mouseClick(rt.Loop().ViewOf(list).widgetOf(list.cmdUploadNow), Qt::LeftButton);
        });
    toolbar->rebuild();
    QTest::mouseClick(toolbar->widgetOf("filebar", "cmdsave"), Qt::LeftButton);
    ASSERT_TRUE(rt.Loop().RunUntil([&] { return form.Saves() > 0; }, rt.Loop().Now() + platform::ui::Millis(30000)))
        << form.LastError();
    EXPECT_EQ(listed.size(), 1u);

    // The host holds the file in the site's picture folder, the saved page names it by its
    // address on the site, and the page a visitor is served shows it.
    const fs::path stored = site.webRoot() / "images" / "01" / "harbour-photo.png";
    ASSERT_TRUE(fs::exists(stored)) << site.log();
    EXPECT_EQ(Read(stored), Read(photo));
    const std::string saved = Read(page);
    const std::string address = "/images/01/harbour-photo.png";
    EXPECT_NE(saved.find("src=\"" + address + "\""), std::string::npos) << saved;
    EXPECT_EQ(saved.find(photo.parent_path().string()), std::string::npos) << saved;
    httplib::Client visitor("127.0.0.1", std::stoi(site.origin().substr(site.origin().rfind(':') + 1)));
    auto served = visitor.Get("/visit.html");
    ASSERT_TRUE(served);
    EXPECT_NE(served->body.find("src=\"" + address + "\""), std::string::npos) << served->body;
    auto picture = visitor.Get("/images/01/harbour-photo.png");
    ASSERT_TRUE(picture);
    EXPECT_EQ(picture->status, 200);
    EXPECT_EQ(picture->body, Read(photo));
    window.WaitEditingInSync(10000);
    EXPECT_TRUE(window.RenderToPng(snapshot("scrivane-site-upload-saved")));
    form.Unload();
}

// A wrong password is said plainly and the window does not open; so is a session the site
// does not know (an expired one).
TEST(SiteWindow, AWrongPasswordOrAnUnknownSessionIsSaidPlainly) {
    SiteUnderTest site("site-refused");
    ASSERT_TRUE(site.started()) << site.log();
    auto& rt = Runtime();
    const fs::path page = site.webRoot() / "visit.html";
    std::ofstream(page) << "<html><body><p>x</p></body></html>";
    struct Case {
        std::string user, password, session, message;
    };
    const std::vector<Case> cases = {
        {"sa", "wrong", "", "The site " + site.origin() + " refused the login of sa: The name or the password was not right."},
        {"", "", "0123456789abcdef0123456789abcdef",
         "The session given is no administrator's session on " + site.origin() + " (it may have expired): log in again at " +
             site.origin() + "/vorpix/login.asp."},
    };
    for (const auto& c : cases) {
        ContainerOptions options;
        options.document = page.string();
        options.site = site.origin();
        options.user = c.user;
        options.password = c.password;
        options.session = c.session;
        ScrivaneEnvironment env;
        auto prompt = std::make_shared<platform::ui::ScriptedPrompt>();
        env.prompt = prompt;
        env.registry = std::make_shared<platform::win32::Registry>(site.folder() / "settings");
        frmScrivane form(rt.Loop(), options, env);
        EXPECT_FALSE(form.Open());
        EXPECT_EQ(form.LastError(), c.message);
        ASSERT_EQ(prompt->shown().size(), 1u);
        EXPECT_EQ(prompt->shown()[0].prompt, c.message);
    }
}
