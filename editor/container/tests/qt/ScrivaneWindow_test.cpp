// ScrivaneWindow_test.cpp - scrivane page.html as a user runs it, offscreen: the window with its
// toolbars and the document, rendered into build/snapshots/scrivane/; bold applied by a real click
// on the toolbar's button, saved by a click on Save, and the file holds the change.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QImage>
#include <QTest>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <unistd.h>

#include "editor/container/frmScrivane.h"
#include "editor/container/qt/ScrivaneWindow.h"
#include "editor/container/tests/qt/ContainerTestRuntime.h"
#include "platform/dom/CharacterData.h"
#include "platform/dom/Document.h"
#include "platform/dom/Selection.h"
#include "platform/ui/qt/FormView.h"
#include "platform/ui/qt/QtRuntime.h"
#include "platform/ui/qt/ToolbarView.h"
#include "platform/win32/Process.h"

namespace fs = std::filesystem;
using namespace scrivane;
using namespace scrivane::container;

namespace {

using scrivane::container::testing::Runtime;

std::string Read(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

}  // namespace

TEST(ScrivaneWindow, APageAsTheUserSeesItBoldSavedByClicks) {
    auto& rt = Runtime();
    const fs::path folder = fs::temp_directory_path() / ("scrivane-window-" + std::to_string(::getpid()));
    fs::create_directories(folder);
    const fs::path page = folder / "page.html";
    std::ofstream(page) << "<html><head><title>Welcome</title></head><body>"
                           "<h1>Scrivane</h1><p>Every <i>document</i> opens in the editor, with its toolbars "
                           "above it.</p><ul><li>Bold</li><li>Italic</li><li>Lists</li></ul></body></html>";
    ContainerOptions options;
    options.document = page.string();
    options.config = std::string(VORPIX_CONTAINER_DIR) + "/scrivane.xml";
    ScrivaneEnvironment env;
    env.prompt = std::make_shared<platform::ui::ScriptedPrompt>();
    env.registry = std::make_shared<platform::win32::Registry>(folder / "settings");

    frmScrivane form(rt.Loop(), options, env);
    ScrivaneWindow window(rt.Loop(), form);
    ASSERT_TRUE(form.Open());
    form.Show();
    ASSERT_TRUE(rt.Loop().RunUntil([&] { return form.Editor().ReadySignalled() && window.ViewsAttached(); },
                                   rt.Loop().Now() + platform::ui::Millis(20000)));
    ASSERT_TRUE(window.WaitEditingInSync(10000));
    const std::string png = std::string(VORPIX_BINARY_DIR) + "/snapshots/scrivane/scrivane-page.png";
    ASSERT_TRUE(window.RenderToPng(png));
    QImage shot(QString::fromStdString(png));
    ASSERT_FALSE(shot.isNull());
    EXPECT_GT(shot.width(), 600);

    // The user selects "editor" in the paragraph and clicks Bold, then Save.
    auto dom = form.Editor().EditingHost()->Component()->DOM();
    auto* para = dom->getElementsByTagName("p").front().get();
    auto* after = para->firstChild()->nextSibling()->nextSibling();  // " opens in the editor, ..."
    auto text = std::static_pointer_cast<platform::dom::Node>(after->shared_from_this());
    dom->selection().setRange({text, 14}, {text, 20});
    auto* bar = form.Editor().ToolbarControl();
    QWidget* host = rt.Loop().ViewOf(form).widgetOf(*bar);
    auto* view = host->findChild<platform::ui::qt::ToolbarView*>();
    ASSERT_NE(view, nullptr);
    view->rebuild();
    QWidget* bold = view->widgetOf("formatbar", "cmdbold");
    QWidget* save = view->widgetOf("filebar", "cmdsave");
    ASSERT_NE(bold, nullptr);
    ASSERT_NE(save, nullptr);
    QTest::mouseClick(bold, Qt::LeftButton);
    rt.Loop().RunUntil([&] { return form.Editor().IsDirty(); }, rt.Loop().Now() + platform::ui::Millis(5000));
    window.WaitEditingInSync(10000);
    window.RenderToPng(std::string(VORPIX_BINARY_DIR) + "/snapshots/scrivane/scrivane-bold.png");
    view->rebuild();
    QTest::mouseClick(view->widgetOf("filebar", "cmdsave"), Qt::LeftButton);
    rt.Loop().RunUntil([&] { return form.Saves() > 0; }, rt.Loop().Now() + platform::ui::Millis(5000));
    EXPECT_EQ(form.Saves(), 1);
    EXPECT_NE(Read(page).find("opens in the <STRONG>editor</STRONG>, with"), std::string::npos) << Read(page);

    form.Unload();
    std::error_code ec;
    fs::remove_all(folder, ec);
}

TEST(ScrivaneProgram, AnswersWrongCallsWithoutAWindow) {
    const std::string program = std::string(VORPIX_BINARY_DIR) + "/bin/scrivane";
    using platform::win32::runAndWait;
    const auto limit = std::chrono::seconds(60);
    EXPECT_EQ(runAndWait({program}, limit).exitCode, 2);
    EXPECT_EQ(runAndWait({program, "--config"}, limit).exitCode, 2);
    EXPECT_EQ(runAndWait({program, "a.html", "b.html"}, limit).exitCode, 2);
    EXPECT_EQ(runAndWait({program, "--no-such-option", "a.html"}, limit).exitCode, 2);
}
