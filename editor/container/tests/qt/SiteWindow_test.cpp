// SiteWindow_test.cpp - a page of a site served by the real vorpix-web, edited in the real
// scrivane window. The page's relative, server-relative and local pictures and its linked style
// sheet are drawn, and the page is framed by the sheet it is shown with; each is read from the
// host once. The picture dialog lists the site's pictures, and one chosen there is named by its
// address on the site. A picture inserted from disk is uploaded to the site when the page is
// saved, and the page then names it by its address there; when the site no longer knows the
// session at that moment, nothing is uploaded and the page keeps its pictures as local files.
#include <gtest/gtest.h>

#include <QColor>
#include <QImage>

#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <regex>
#include <string>

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QTest>
#include <httplib.h>

#include "editor/container/frmScrivane.h"
#include "editor/media/CAutoUploadService.h"
#include "editor/media/CMediaFileInfo.h"
#include "editor/media/CMediaUpload.h"
#include "editor/media/UploadFileDlg.h"
#include "editor/media/frmInternalSelectMediaFile.h"
#include "platform/ui/qt/FormView.h"
#include "platform/ui/qt/Snapshot.h"
#include "platform/ui/qt/ToolbarView.h"
#include "editor/container/qt/ScrivaneWindow.h"
#include "editor/container/tests/qt/ContainerTestFiles.h"
#include "editor/container/tests/qt/ContainerTestRuntime.h"
#include "editor/container/tests/qt/SiteUnderTest.h"
#include "editor/container/tests/qt/SiteWindowUnderTest.h"
#include "platform/ado/Connection.h"
#include "platform/win32/Registry.h"

namespace fs = std::filesystem;
using namespace scrivane;
using namespace scrivane::container;
using scrivane::container::testing::Read;
using scrivane::container::testing::SnapshotPath;
using scrivane::container::testing::OpenAndShow;
using scrivane::container::testing::Runtime;
using scrivane::container::testing::SitePage;
using scrivane::container::testing::SiteUnderTest;
using scrivane::container::testing::SiteWindowUnderTest;
using scrivane::container::testing::FormWait;
using scrivane::container::testing::WhenShown;

namespace {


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

platform::ui::qt::ToolbarView* Toolbar(frmScrivane& form) {
    auto* bar = form.Editor().ToolbarControl();
    auto* toolbar = Runtime().Loop().ViewOf(form).widgetOf(*bar)->findChild<platform::ui::qt::ToolbarView*>();
    if (toolbar) toolbar->rebuild();
    return toolbar;
}

// The toolbar's Picture button clicked, and `act` done in the picture dialog once it is in front;
// true once the dialog has closed again.
bool InPictureDialog(frmScrivane& form, CMediaUpload& media, std::function<void(frmInternalSelectMediaFile&)> act) {
    auto& rt = Runtime();
    bool acted = false;
    const auto pictureShown = WhenShown<frmInternalSelectMediaFile>(rt.Loop(), [&] { return media.PictureDialog(); },
                                          [&](frmInternalSelectMediaFile& dialog) {
                                              acted = true;
                                              act(dialog);
                                          });
    QTest::mouseClick(Toolbar(form)->widgetOf("mediabar", "cmdmfumedia"), Qt::LeftButton);
    return rt.Loop().RunUntil([&] { return acted && !media.DialogBusy(); }, rt.Loop().Now() + platform::ui::Millis(60000));
}

// The Save button clicked; true once the page is saved.
bool SavedWithTheButton(frmScrivane& form) {
    auto& rt = Runtime();
    const int before = form.Saves();
    QTest::mouseClick(Toolbar(form)->widgetOf("filebar", "cmdsave"), Qt::LeftButton);
    return rt.Loop().RunUntil([&] { return form.Saves() > before; }, rt.Loop().Now() + platform::ui::Millis(30000));
}

// The names in a folder of the host, sorted.
std::vector<std::string> NamesIn(const fs::path& folder) {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(folder)) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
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
    // The page just started shows the document as slowly as it started (see OpenAndShow).
    ASSERT_TRUE(window.WaitEditingInSync(90000));
    // The pictures arrive on their own time: the window is looked at until all three are drawn.
    QImage shot;
    const auto drawn = [&] {
        EXPECT_TRUE(window.RenderToPng(SnapshotPath("scrivane-site-pictures")));
        shot = QImage(QString::fromStdString(SnapshotPath("scrivane-site-pictures")));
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

// In the picture dialog the user picks the file with "Select New File", titles it, and OKs.
void PictureFromDisk(frmInternalSelectMediaFile& dialog, const std::string& title) {
    auto& rt = Runtime();
    auto& view = rt.Loop().ViewOf(dialog);
    QTest::mouseClick(view.widgetOf(dialog.SelectRemoteExternal), Qt::LeftButton);
    rt.Loop().RunUntil([&] { return !dialog.ImagePreview.Busy(); }, rt.Loop().Now() + platform::ui::Millis(15000));
    dialog.SelectedFileTitle.SetFocus();
    QTest::keyClicks(view.widgetOf(dialog.SelectedFileTitle), QString::fromStdString(title));
    QTest::mouseClick(view.widgetOf(dialog.cmdOK), Qt::LeftButton);
}

TEST(SiteWindow, APictureFromDiskIsUploadedToTheSiteWhenThePageIsSaved) {
    SiteUnderTest site("site-upload");
    ASSERT_TRUE(site.started()) << site.log();
    Runtime();  // the Qt runtime first: the pictures are drawn with it
    const fs::path photo = site.folder() / "disk" / "harbour-photo.png";
    site.picture(photo, QColor(200, 30, 30), 48);
    const fs::path page = site.webRoot() / "visit.html";
    std::ofstream(page) << "<html><head><title>Visit</title></head><body><p>Our harbour.</p></body></html>";

    SiteWindowUnderTest w(site, SitePage(site, page));
    w.files->answer(photo.string());
    ASSERT_TRUE(w.Open()) << w.form.LastError();
    auto& form = w.form;
    auto& window = w.window;
    ASSERT_TRUE(InPictureDialog(form, *w.media, [](frmInternalSelectMediaFile& dialog) { PictureFromDisk(dialog, "The harbour"); }));
    EXPECT_EQ(w.files->shown().size(), 1u) << "Select New File opens the file browser";
    const std::string body = form.Editor().getBodyHTML();
    // Until the page is saved the picture is the file on the disk, named by its file address.
    EXPECT_NE(body.find("<img src=\"file://" + photo.string() + "\""), std::string::npos) << body;
    window.WaitEditingInSync(10000);
    EXPECT_TRUE(window.RenderToPng(SnapshotPath("scrivane-site-upload-before-save")));

    // Save: the upload's list of the page's local files comes first; the user uploads them.
    std::vector<std::string> listed;
    const auto listing = w.UploadNowWhenListed([&](UploadFileDlg& list) {
        for (int i = 0; i < list.listFileSelection.ListCount(); ++i) listed.push_back(list.listFileSelection.List(i));
    });
    ASSERT_TRUE(SavedWithTheButton(form)) << form.LastError();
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
    EXPECT_TRUE(window.RenderToPng(SnapshotPath("scrivane-site-upload-saved")));
    // Upload Now was the one question: the upload asks nothing more.
    EXPECT_TRUE(w.prompt->shown().empty()) << w.prompt->shown().front().prompt;
    form.Unload();
}

// The picture dialog offers the site's pictures; the one the user clicks in the list is put into
// the page by its address on the site, with its size, and saving uploads nothing.
TEST(SiteWindow, ThePictureDialogListsTheSitesPicturesAndAChosenOneIsNamedByItsAddress) {
    SiteUnderTest site("site-picture-list");
    ASSERT_TRUE(site.started()) << site.log();
    // A title of markup characters reaches the list as it was registered.
    SiteUnderTest::picture(site.webRoot() / "images/01/001/sea.png", QColor(20, 60, 200));
    {
        platform::ado::Connection db;
        db.Open("sqlite:" + (site.folder() / "install/vorpix.db").string());
        db.Execute("insert into VORPIX_IMAGES (img_site, img_title, img_filename, img_size, img_width, img_height, "
                   "img_fldId) values ('01', N'Tom & Jerry <at> sea', N'001/sea.png', 100, 40, 40, '001')");
        db.Close();
    }
    auto& rt = Runtime();
    const fs::path page = site.webRoot() / "coast.html";
    std::ofstream(page) << "<html><head><title>Coast</title></head><body><p>The coast.</p></body></html>";
    SiteWindowUnderTest w(site, SitePage(site, page));
    ASSERT_TRUE(w.Open()) << w.form.LastError();
    auto& form = w.form;

    std::vector<std::string> listed;
    std::string location;
    ASSERT_TRUE(InPictureDialog(form, *w.media, [&](frmInternalSelectMediaFile& dialog) {
        auto& view = rt.Loop().ViewOf(dialog);
        auto* list = static_cast<QComboBox*>(view.widgetOf(dialog.ImageList));
        ASSERT_TRUE(list->isVisible());
        EXPECT_TRUE(view.widgetOf(dialog.LabelImages)->isVisible()) << "the list is labelled";
        // The list opens from its arrow, as a mouse opens it, and shows the site's pictures.
        QTest::mouseClick(list, Qt::LeftButton, {}, QPoint(list->width() - 6, list->height() / 2));
        QAbstractItemView* popup = list->view();
        ASSERT_TRUE(rt.Loop().RunUntil([&] { return popup->isVisible(); }, rt.Loop().Now() + platform::ui::Millis(10000)));
        for (int i = 0; i < list->count(); ++i) listed.push_back(list->itemText(i).toStdString());
        const int lighthouse = list->findText("Lighthouse");
        ASSERT_GE(lighthouse, 0);
        // The open list takes a click only once a double click's time has passed since it opened.
        rt.Loop().RunUntil([] { return false; }, rt.Loop().Now() + platform::ui::Millis(QApplication::doubleClickInterval() + 100));
        EXPECT_TRUE(popup->window()->grab().save(QString::fromStdString(SnapshotPath("scrivane-picture-site-list"))));
        const QPoint at = popup->visualRect(popup->model()->index(lighthouse, 0)).center();
        QTest::mouseMove(popup->viewport(), at);
        QTest::mouseClick(popup->viewport(), Qt::LeftButton, {}, at);
        // The pick reaches the dialog once the list's signal has returned.
        ASSERT_TRUE(rt.Loop().RunUntil([&] { return !popup->isVisible() && !dialog.SelectedFilePath.Text().empty(); },
                                       rt.Loop().Now() + platform::ui::Millis(10000)));
        location = dialog.SelectedFilePath.Text();
        // The preview shows the site's picture, fetched from the site.
        QTest::mouseClick(view.widgetOf(dialog.ClickForPreviewLabel), Qt::LeftButton);
        EXPECT_TRUE(rt.Loop().RunUntil(
            [&] {
                return dialog.ImagePreview.LocationURL() != "about:blank" && !dialog.WaitingForBrowser() &&
                       !dialog.RefreshPending() && !dialog.ImagePreview.Busy();
            },
            rt.Loop().Now() + platform::ui::Millis(15000)));
        const auto shot = platform::ui::qt::RenderFormToPng(rt.Loop(), dialog, SnapshotPath("scrivane-picture-site-chosen"));
        EXPECT_FALSE(shot.blank);
        EXPECT_GT(pixelsOf(QImage(QString::fromStdString(SnapshotPath("scrivane-picture-site-chosen"))), QColor(210, 30, 30)), 100)
            << "the lighthouse's red bands in the preview";
        QTest::mouseClick(view.widgetOf(dialog.cmdOK), Qt::LeftButton);
    }));
    EXPECT_EQ(listed, (std::vector<std::string>{"Harbour", "Lighthouse", "Tom & Jerry <at> sea"}));
    EXPECT_EQ(location, "/images/01/001/lighthouse.png");

    ASSERT_TRUE(SavedWithTheButton(form)) << form.LastError();
    const std::string saved = Read(page);
    const std::string tag =
        "<body><img src=\"/images/01/001/lighthouse.png\" border=\"0\" alt=\"\" width=\"40\" height=\"64\"> \n\n<p>The coast.</p>";
    EXPECT_NE(saved.find(tag), std::string::npos) << saved;
    EXPECT_TRUE(w.prompt->shown().empty()) << w.prompt->shown()[0].prompt;
    EXPECT_EQ(NamesIn(site.webRoot() / "images" / "01"), (std::vector<std::string>{"001", "dot.gif", "harbour.png"}));
    w.window.WaitEditingInSync(10000);
    EXPECT_TRUE(w.window.RenderToPng(SnapshotPath("scrivane-picture-site-saved")));
    form.Unload();
}

// The site forgets the session (it restarted) before the save or while the page's pictures go up:
// nothing reaches the host, the page is saved with its pictures still the files of this computer,
// and a message says why and what to do; opened again with a new login, the save uploads them.
TEST(SiteWindow, WhenTheSiteNoLongerKnowsTheSessionASaveUploadsNothingAndSaysSo) {
    SiteUnderTest site("site-session-gone");
    ASSERT_TRUE(site.started()) << site.log();
    Runtime();  // the Qt runtime first: the pictures are drawn with it
    const fs::path quay = site.folder() / "disk" / "quay.png", pier = site.folder() / "disk" / "pier.png";
    site.picture(quay, QColor(30, 160, 30), 32);
    site.picture(pier, QColor(160, 30, 160), 32);
    const fs::path page = site.webRoot() / "harbour-walk.html";
    const std::vector<std::string> demoPictures = NamesIn(site.webRoot() / "images" / "01");
    const std::string notice =
        "The page was saved, but its pictures were not uploaded. The site " + site.origin() +
        " no longer knows the administrator's session (it expired or was ended, or the site was restarted): log in "
        "again at " + site.origin() + "/vorpix/login.asp. The pictures stay in the page as files of this computer: "
        "open the page again with that login and save it to upload them.";
    struct Case {
        const char* when;
        bool duringUpload;
    } cases[] = {{"restarted before the save", false}, {"restarted while the pictures go up", true}};
    for (const auto& c : cases) {
        std::ofstream(page) << "<html><head><title>Walk</title></head><body><p><img src=\"file://" << quay.string()
                            << "\"> <img src=\"file://" << pier.string() << "\"></p></body></html>";
        SiteWindowUnderTest w(site, SitePage(site, page));
        ASSERT_TRUE(w.Open()) << c.when << ": " << w.form.LastError();
        auto& form = w.form;
        w.window.WaitEditingInSync(10000);
        bool restarted = false;
        std::optional<FormWait> listing;
        if (c.duringUpload) {
            // The user answers the upload's list with Upload Now just after the site restarted.
            listing.emplace(w.UploadNowWhenListed([&](UploadFileDlg&) { restarted = site.restart(); }));
        } else {
            restarted = site.restart();
        }
        ASSERT_TRUE(SavedWithTheButton(form)) << c.when << ": " << form.LastError();
        ASSERT_TRUE(restarted) << c.when << ": " << site.log();
        if (!c.duringUpload) {
            EXPECT_EQ(w.media->UploadService()->SelectionDialog(), nullptr) << c.when << ": a session known gone asks nothing";
        }
        ASSERT_FALSE(w.prompt->shown().empty()) << c.when;
        EXPECT_EQ(w.prompt->shown().back().prompt, notice) << c.when;
        const std::string saved = Read(page);
        EXPECT_NE(saved.find("<img src=\"file://" + quay.string() + "\">"), std::string::npos) << c.when << saved;
        EXPECT_NE(saved.find("<img src=\"file://" + pier.string() + "\">"), std::string::npos) << c.when << saved;
        EXPECT_EQ(saved.find("/images/"), std::string::npos) << c.when << saved;
        EXPECT_EQ(NamesIn(site.webRoot() / "images" / "01"), demoPictures) << c.when << ": nothing, not even a part, is stored";
        if (c.duringUpload) {
            w.window.WaitEditingInSync(10000);
            EXPECT_TRUE(w.window.RenderToPng(SnapshotPath("scrivane-site-session-gone")));
        }
        form.Unload();
    }

    // Opened again with a new login, the save uploads both, and the page names them on the site.
    SiteWindowUnderTest w(site, SitePage(site, page));
    ASSERT_TRUE(w.Open()) << w.form.LastError();
    const auto listing = w.UploadNowWhenListed();
    ASSERT_TRUE(SavedWithTheButton(w.form)) << w.form.LastError();
    const std::string saved = Read(page);
    EXPECT_NE(saved.find("<img src=\"/images/01/quay.png\"> <img src=\"/images/01/pier.png\">"), std::string::npos) << saved;
    EXPECT_EQ(Read(site.webRoot() / "images" / "01" / "quay.png"), Read(quay));
    EXPECT_EQ(Read(site.webRoot() / "images" / "01" / "pier.png"), Read(pier));
    w.form.Unload();
}

// A wrong password is said plainly and the window does not open; so is a session the site
// does not know (an expired one), and a site code that names no site there.
TEST(SiteWindow, AWrongPasswordAnUnknownSessionOrNoSuchSiteIsSaidPlainly) {
    SiteUnderTest site("site-refused");
    ASSERT_TRUE(site.started()) << site.log();
    auto& rt = Runtime();
    const fs::path page = site.webRoot() / "visit.html";
    std::ofstream(page) << "<html><body><p>x</p></body></html>";
    struct Case {
        std::string user, password, session, message;
        std::string siteCode = "";
    };
    const std::vector<Case> cases = {
        {"sa", "wrong", "", "The site " + site.origin() + " refused the login of sa: The name or the password was not right."},
        {"sa", "demo", "", "The site " + site.origin() + " has no site with the code 07.", "07"},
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
        options.siteCode = c.siteCode;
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
