// BrowserView_test.cpp - the web browser control shown by Qt WebEngine in a form's window: a
// local page with a picture is loaded, the model hears its loading begin and end, and the
// window's picture carries the rendered page.
#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>

#include <filesystem>
#include <fstream>

#include "platform/dom/qt/BrowserView.h"
#include "platform/dom/qt/tests/WebEngineTestApp.h"
#include "platform/ui/Form.h"
#include "platform/ui/WebBrowser.h"
#include "platform/ui/qt/FormView.h"
#include "platform/ui/qt/QtMessageLoop.h"

namespace fs = std::filesystem;
using platform::ui::Form;
using platform::ui::Millis;
using platform::ui::WebBrowser;

TEST(BrowserView, AFormsBrowserLoadsAPageAndTheWindowsPictureShowsIt) {
    platform::dom::testing::webEngineTestApp("platform_dom_qt_test");
    platform::dom::qt::RegisterBrowserViews();
    const fs::path dir = fs::path(VORPIX_BINARY_DIR) / "test-scratch" / "platform_dom_qt" / "browser";
    fs::create_directories(dir);
    std::ofstream(dir / "page.htm") << "<html><body style='margin:0;background:#ff0000'><p>Red</p></body></html>";
    platform::ui::qt::QtMessageLoop loop;
    struct Page : Form {
        using Form::Form;
        WebBrowser& web = Add<WebBrowser>("web");
    } form(loop);
    form.Move(0, 0, 4500, 3000);
    form.web.Move(0, 0, 4500, 3000);
    std::vector<std::string> log;
    form.web.DownloadBegin.connect([&] { log.push_back("begin"); });
    form.web.DownloadComplete.connect([&] { log.push_back("complete"); });
    form.Show();
    EXPECT_TRUE(form.web.HasEngine());
    form.web.Navigate2((dir / "page.htm").string());
    EXPECT_TRUE(form.web.Busy());  // until the page has come
    ASSERT_TRUE(loop.RunUntil([&] { return !form.web.Busy() && !log.empty(); }, loop.Now() + Millis(20000)));
    EXPECT_EQ(log.front(), "begin");
    EXPECT_EQ(log.back(), "complete");
    const QImage shot = loop.ViewOf(form).grab();
    ASSERT_FALSE(shot.isNull());
    const QColor middle = shot.pixelColor(shot.width() / 2, shot.height() * 3 / 4);
    EXPECT_GT(middle.red(), 200);
    EXPECT_LT(middle.green(), 60);
    form.Unload();
}
