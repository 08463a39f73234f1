// SiteWindow_test.cpp - a page of a site served by the real vorpix-web, edited in the real
// scrivane window: its relative, server-relative and local pictures and its linked style sheet
// are drawn, and the page is framed by the sheet it is shown with; each is read from the host once.
#include <gtest/gtest.h>

#include <QColor>
#include <QImage>

#include <filesystem>
#include <fstream>
#include <regex>
#include <string>

#include "editor/container/frmScrivane.h"
#include "editor/container/qt/ScrivaneWindow.h"
#include "editor/container/tests/qt/ContainerTestFiles.h"
#include "editor/container/tests/qt/ContainerTestRuntime.h"
#include "editor/container/tests/qt/SiteUnderTest.h"
#include "platform/win32/Registry.h"

namespace fs = std::filesystem;
using namespace scrivane;
using namespace scrivane::container;
using scrivane::container::testing::Read;
using scrivane::container::testing::Runtime;
using scrivane::container::testing::SiteUnderTest;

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
    ASSERT_TRUE(form.Open());
    form.Show();
    ASSERT_TRUE(rt.Loop().RunUntil([&] { return form.Editor().ReadySignalled() && window.ViewsAttached(); },
                                   rt.Loop().Now() + platform::ui::Millis(20000)));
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
