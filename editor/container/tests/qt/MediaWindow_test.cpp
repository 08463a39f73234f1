// MediaWindow_test.cpp - a picture inserted in the real scrivane window as a user does it: the
// Picture button opens the picture dialog, the image list is fetched from the FTP folder once the
// login is confirmed, the preview shows the picture (a real web view), width "50%", border and
// title are typed, and after OK the page holds the picture's tag, also in the saved file.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QImage>
#include <QPushButton>
#include <QTest>

#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>

#include "editor/container/frmScrivane.h"
#include "editor/container/qt/ScrivaneWindow.h"
#include "editor/container/tests/qt/ContainerTestFiles.h"
#include "editor/container/tests/qt/ContainerTestRuntime.h"
#include "editor/media/CMediaUpload.h"
#include "editor/media/frmInternalSelectMediaFile.h"
#include "editor/media/tests/PictureServer.h"
#include "platform/net/tests/FtpTestServer.h"
#include "platform/ui/qt/FormView.h"
#include "platform/ui/qt/Snapshot.h"
#include "platform/ui/qt/ToolbarView.h"

namespace fs = std::filesystem;
using namespace scrivane;
using namespace scrivane::container;

namespace {

using scrivane::container::testing::Read;
using scrivane::container::testing::SnapshotPath;
using scrivane::container::testing::OpenAndShow;
using scrivane::container::testing::Runtime;
using scrivane::container::testing::WhenShown;


// The window's button of the text, in the modal window now in front.
QPushButton* modalButton(const QString& text) {
    QWidget* modal = QApplication::activeModalWidget();
    if (!modal) return nullptr;
    for (auto* b : modal->findChildren<QPushButton*>())
        if (b->text().remove('&') == text) return b;
    return nullptr;
}

// Types into a field as a user does who tabs into it: the field selects what it holds, and the
// keys replace it.
void typeInto(platform::ui::qt::FormView& view, platform::ui::TextBox& field, const QString& text) {
    field.SetFocus();
    QTest::keyClicks(view.widgetOf(field), text);
}

}  // namespace

TEST(MediaWindow, APictureFromTheFtpFolderWithItsSizeBorderAndTitle) {
    std::string why;
    if (!platform::net::testing::FtpTestServer::usable(why)) GTEST_SKIP() << why;
    auto& rt = Runtime();
    const fs::path folder = fs::path(VORPIX_BINARY_DIR) / "test-scratch" / "editor_container_qt" / "media-window";
    fs::remove_all(folder);
    fs::create_directories(folder);
    platform::net::testing::FtpTestServer ftp(folder / "server");
    ASSERT_TRUE(ftp.started()) << ftp.why();
    fs::create_directories(ftp.root() / "images");
    for (const char* name : {"harbour.png", "hill.png"})
        fs::copy_file(fs::path(VORPIX_SOURCE_DIR) / "editor/media/tests/data" / name, ftp.root() / "images" / name);
    scrivane::testing::PictureServer web(ftp.root());

    // The program's configuration, its pictures sent by FTP to the test's server.
    std::string config = Read(fs::path(VORPIX_CONTAINER_DIR) / "scrivane.xml");
    const std::string mediafiles =
        "<mediafiles><validext>gif,png</validext><transport type='FTP' allowupload='true' pasv='true'>"
        "<username encrypted='false'>editor</username><password encrypted='false'>s3cret</password>"
        "<domain>127.0.0.1</domain><port>" + std::to_string(ftp.port()) + "</port><xferdir src='/images'/>"
        "<webroot src='" + web.url("/images") + "'/><resolvemethod value='host'/><autoupload type='NONE'/></transport>"
        "<command name='cmdmfumedia'><caption>Picture</caption><image key='picture'/></command></mediafiles>";
    config = std::regex_replace(config, std::regex("<mediafiles>[\\s\\S]*</mediafiles>"), mediafiles);
    std::ofstream(folder / "media.xml") << config;
    const fs::path page = folder / "page.html";
    std::ofstream(page) << "<html><head><title>Harbour</title></head><body><p>Boats came in at dusk.</p></body></html>";

    ContainerOptions options;
    options.document = page.string();
    options.config = (folder / "media.xml").string();
    options.baseURL = web.url("/pages/");
    ScrivaneEnvironment env;
    auto prompt = std::make_shared<platform::ui::ScriptedPrompt>();
    env.prompt = prompt;
    env.registry = std::make_shared<platform::win32::Registry>(folder / "settings");
    frmScrivane form(rt.Loop(), options, env);
    ScrivaneWindow window(rt.Loop(), form);
    ASSERT_TRUE(OpenAndShow(rt.Loop(), form, window)) << form.LastError();
    auto media = std::dynamic_pointer_cast<CMediaUpload>(form.Editor().Features()->Item("mediafiles"));
    ASSERT_NE(media, nullptr);

    // What the user does inside the picture dialog, once it is in front.
    bool acted = false, loginConfirmed = false;
    std::vector<std::string> listed;
    const auto pictureShown = WhenShown<frmInternalSelectMediaFile>(rt.Loop(), [&] { return media->PictureDialog(); },
                                                             [&](frmInternalSelectMediaFile& shownDialog) {
        frmInternalSelectMediaFile* dialog = &shownDialog;
        acted = true;
        auto& view = rt.Loop().ViewOf(*dialog);
        // The list is fetched when it is first opened; the login dialog asks to confirm first.
        rt.Loop().Post([&] {
            QWidget* login = QApplication::activeModalWidget();
            if (login) login->grab().save(QString::fromStdString(SnapshotPath("scrivane-picture-login")));
            if (QPushButton* ok = modalButton("OK")) {
                loginConfirmed = true;
                QTest::mouseClick(ok, Qt::LeftButton);
            }
        });
        auto* list = static_cast<QComboBox*>(view.widgetOf(dialog->ImageList));
        list->showPopup();
        for (int i = 0; i < list->count(); ++i) listed.push_back(list->itemText(i).toStdString());
        list->hidePopup();
        // The first picture is chosen; the user previews it, then sets its layout and title.
        QTest::mouseClick(view.widgetOf(dialog->ClickForPreviewLabel), Qt::LeftButton);
        rt.Loop().RunUntil([&] { return !dialog->ImagePreview.Busy(); }, rt.Loop().Now() + platform::ui::Millis(15000));
        typeInto(view, dialog->txtWidth, "50%");
        typeInto(view, dialog->txtBorder, "2");
        typeInto(view, dialog->SelectedFileTitle, "Harbour at dusk");
        rt.Loop().RunUntil([&] { return !dialog->RefreshPending() && !dialog->ImagePreview.Busy(); },
                           rt.Loop().Now() + platform::ui::Millis(15000));
        const auto shot = platform::ui::qt::RenderFormToPng(rt.Loop(), *dialog, SnapshotPath("scrivane-picture-dialog"));
        EXPECT_FALSE(shot.blank);
        QTest::mouseClick(view.widgetOf(dialog->cmdOK), Qt::LeftButton);
    });
    auto* bar = form.Editor().ToolbarControl();
    QWidget* host = rt.Loop().ViewOf(form).widgetOf(*bar);
    auto* toolbar = host->findChild<platform::ui::qt::ToolbarView*>();
    ASSERT_NE(toolbar, nullptr);
    toolbar->rebuild();
    QWidget* picture = toolbar->widgetOf("mediabar", "cmdmfumedia");
    ASSERT_NE(picture, nullptr);
    QTest::mouseClick(picture, Qt::LeftButton);
    ASSERT_TRUE(rt.Loop().RunUntil([&] { return acted && !media->DialogBusy(); },
                                   rt.Loop().Now() + platform::ui::Millis(60000)));
    EXPECT_TRUE(loginConfirmed);
    EXPECT_EQ(listed, (std::vector<std::string>{"harbour.png", "hill.png"}));

    const std::string tag = "<img src=\"/images/harbour.png\" border=\"2\" alt=\"Harbour at dusk\" width=\"50%\" height=\"100\">";
    EXPECT_NE(form.Editor().getBodyHTML().find(tag), std::string::npos) << form.Editor().getBodyHTML();
    window.WaitEditingInSync(10000);
    EXPECT_TRUE(window.RenderToPng(SnapshotPath("scrivane-picture")));
    toolbar->rebuild();
    QTest::mouseClick(toolbar->widgetOf("filebar", "cmdsave"), Qt::LeftButton);
    rt.Loop().RunUntil([&] { return form.Saves() > 0; }, rt.Loop().Now() + platform::ui::Millis(5000));
    EXPECT_NE(Read(page).find(tag), std::string::npos) << Read(page);
    EXPECT_TRUE(prompt->shown().empty());
    form.Unload();
}
