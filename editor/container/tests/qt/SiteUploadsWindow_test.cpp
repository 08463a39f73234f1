// SiteUploadsWindow_test.cpp - scrivane on a desktop with a window manager: a site's page that
// came from another author names files of this computer, and the writer saves it with Ctrl+S.
#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QTest>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "editor/container/tests/qt/ContainerTestFiles.h"
#include "editor/container/tests/qt/DesktopDialogs.h"
#include "editor/container/tests/qt/SiteUnderTest.h"
#include "editor/container/tests/qt/SiteWindowUnderTest.h"
#include "editor/media/UploadFileDlg.h"

namespace fs = std::filesystem;
using namespace scrivane;
using namespace scrivane::container::testing;

// The list of files waiting for upload shows each file's path on this computer beside the page's
// own words for it, so that the writer sees what leaves the machine before it goes; an entry
// clicked shows its picture in the preview.
TEST(SiteUploadsWindow, TheUploadListShowsEachFilesPathAndPreviewBeforeItGoes) {
    SiteUnderTest site("writer-uploads");
    ASSERT_TRUE(site.started()) << site.log();
    Runtime();  // the Qt runtime first: the picture is drawn with it
    const fs::path picture = site.folder() / "disk" / "private.png";
    const fs::path photo = site.folder() / "disk" / "holiday.jpg";
    site.picture(picture, QColor(200, 30, 30), 24);
    site.picture(photo, QColor(30, 200, 30), 24);
    const fs::path page = site.webRoot() / "notes.html";
    std::ofstream(page) << "<html><head><title>Notes</title></head><body><p>Notes.</p><p><img src=\"file://"
                        << picture.string() << "\" alt=\"p\"></p><p><a href=\"file://" << photo.string()
                        << "\" title=\"The trip\">trip</a></p></body></html>";
    SiteWindowUnderTest w(site, SitePage(site, page), true);
    ASSERT_TRUE(w.Open()) << w.form.LastError();
    w.window.WaitEditingInSync(10000);
    DesktopDialogs dialogs({}, {}, "writer-uploads");
    std::vector<std::string> listed;
    bool previewed = false;
    const auto listing = w.UploadNowWhenListed([&](UploadFileDlg& list) {
        for (int i = 0; i < list.listFileSelection.ListCount(); ++i) listed.push_back(list.listFileSelection.List(i));
        // The writer clicks the first entry: the preview shows its picture.
        auto& view = Runtime().Loop().ViewOf(list);
        auto* entries = qobject_cast<QAbstractItemView*>(view.widgetOf(list.listFileSelection));
        if (entries) {
            const QRect first = entries->visualRect(entries->model()->index(0, 0));
            QTest::mouseClick(entries->viewport(), Qt::LeftButton, {}, first.center() + QPoint(first.width() / 4, 0));
        }
        QWidget* preview = view.widgetOf(list.Picture1);
        Runtime().Loop().RunUntil([&] { return preview && preview->isVisible(); }, Runtime().Loop().Now() + platform::ui::Millis(10000));
        previewed = preview && preview->isVisible();
        view.window()->grab().save(QString::fromStdString(SnapshotPath("writer-uploads-list")));
    });
    PressWhereTheKeysGo("{C-s}");
    auto& rt = Runtime();
    ASSERT_TRUE(rt.Loop().RunUntil([&] { return w.form.Saves() == 1; }, rt.Loop().Now() + platform::ui::Millis(30000)))
        << w.form.LastError();
    EXPECT_EQ(listed, (std::vector<std::string>{"p (" + picture.string() + ")\t" + std::to_string(fs::file_size(picture)) + " bytes",
                                                "The trip (" + photo.string() + ")\t" + std::to_string(fs::file_size(photo)) +
                                                    " bytes"}));
    EXPECT_TRUE(previewed);
    EXPECT_TRUE(dialogs.boxes.empty()) << dialogs.boxes.front();
    w.form.Unload();
}
