// frmScrivane_test.cpp - the container program's window headless: a page file opened, the
// handshake answered, bold applied through the toolbar's button and the document saved whole;
// documents that cannot be read or written.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <unistd.h>

#include "editor/container/frmScrivane.h"
#include "editor/container/tests/ProgramRig.h"
#include "editor/foundation/tests/LoopbackServer.h"
#include "platform/dom/Document.h"
#include "platform/dom/Selection.h"
#include "platform/dom/CharacterData.h"
#include "platform/ui/MessageLoop.h"

namespace fs = std::filesystem;
using namespace scrivane;
using namespace scrivane::container;

namespace {

using scrivane::container::testing::Folder;
using scrivane::container::testing::Program;
using scrivane::container::testing::Read;

const char* kPage =
    "<html><head><title>Page</title></head><body><p>Hello world</p></body></html>";

}  // namespace

TEST(frmScrivane, BoldThroughTheToolbarIsSavedIntoTheFile) {
    Folder f;
    const std::string file = f.write("page.html", kPage);
    Program p({.document = file});
    ASSERT_TRUE(p.openReady());
    Scrivane& editor = p.form->Editor();
    // The page address is the file's folder.
    EXPECT_EQ(editor.PageLocation(), "file://" + f.path.string() + "/");
    // The toolbars of the program's configuration.
    BarEngine& engine = *editor.ToolbarControl()->Engine();
    EXPECT_TRUE(engine.findBand("filebar"));
    EXPECT_TRUE(engine.findBand("formatbar"));
    EXPECT_TRUE(engine.findBand("toolsbar"));

    // "world" selected, as the user would with the mouse.
    auto dom = editor.EditingHost()->Component()->DOM();
    auto* p1 = dom->getElementsByTagName("p").front().get();
    auto text = std::static_pointer_cast<platform::dom::Node>(p1->firstChild()->shared_from_this());
    dom->selection().setRange({text, 6}, {text, 11});
    p.press("cmdbold");
    EXPECT_TRUE(editor.IsDirty());
    p.press("cmdsave");
    EXPECT_EQ(p.form->Saves(), 1);
    const std::string saved = Read(file);
    // Saved in the published form: cleaned by the configured clean command.
    EXPECT_NE(saved.find("Hello <strong>world</strong>"), std::string::npos) << saved;
    EXPECT_NE(saved.find("<title>Page</title>"), std::string::npos) << saved;
    EXPECT_FALSE(editor.IsDirty());
    // No temporary file is left beside it.
    EXPECT_EQ(std::distance(fs::directory_iterator(f.path), fs::directory_iterator()), 1);

    p.press("cmdclose");
    p.loop.DoEvents();
    EXPECT_FALSE(p.form->Loaded());
    EXPECT_FALSE(editor.Initialized());
}

TEST(frmScrivane, SaveAsWritesAnotherFileAndLeavesTheOriginal) {
    Folder f;
    const std::string file = f.write("page.html", kPage);
    const std::string copy = (f.path / "copy.html").string();
    Program p({.document = file, .saveAs = copy});
    ASSERT_TRUE(p.openReady());
    p.press("cmditalic");
    ASSERT_TRUE(p.form->Save());
    EXPECT_EQ(Read(file), kPage);
    EXPECT_NE(Read(copy).find("Hello world"), std::string::npos);
}

TEST(frmScrivane, DocumentsThatCannotBeReadOrWritten) {
    Folder f;
    {
        Program p({.document = (f.path / "missing.html").string()});
        EXPECT_FALSE(p.form->Open());
        ASSERT_EQ(p.prompt->shown().size(), 1u);
        EXPECT_NE(p.prompt->shown()[0].prompt.find("could not be opened"), std::string::npos);
    }
    {
        // A target folder that does not exist: the save fails and writes nothing.
        const std::string file = f.write("page.html", kPage);
        Program p({.document = file, .saveAs = (f.path / "no" / "such.html").string()});
        ASSERT_TRUE(p.openReady());
        EXPECT_FALSE(p.form->Save());
        EXPECT_NE(p.form->LastError().find("could not be written"), std::string::npos);
        EXPECT_FALSE(fs::exists(f.path / "no"));
        EXPECT_EQ(Read(file), kPage);
    }
    {
        // Over HTTP without --save-as nothing is written.
        Program p({.document = "http://127.0.0.1:1/page.html"});
        EXPECT_FALSE(p.form->Open());
        EXPECT_EQ(p.form->SaveTarget(), "");
    }
}

TEST(frmScrivane, ADocumentFetchedOverHttpIsSavedOnlyWhereSaveAsSays) {
    LoopbackServer server;
    server.route("/pages/page.html", LoopbackServer::reply(200, kPage));
    server.route("/pages/gone.html", LoopbackServer::reply(404, "no", "Not Found"));
    server.start();
    Folder f;
    {
        Program p({.document = server.url("/pages/page.html")});
        ASSERT_TRUE(p.openReady());
        Scrivane& editor = p.form->Editor();
        EXPECT_EQ(editor.PageHost(), "http://127.0.0.1:" + std::to_string(server.port));
        EXPECT_EQ(editor.PageLocation(), server.url("/pages/"));
        EXPECT_NE(editor.getBodyHTML().find("Hello world"), std::string::npos);
        // Without --save-as a save writes nothing and says why.
        EXPECT_FALSE(p.form->Save());
        EXPECT_NE(p.form->LastError().find("--save-as"), std::string::npos);
    }
    {
        const std::string copy = (f.path / "copy.html").string();
        Program p({.document = server.url("/pages/page.html"), .saveAs = copy});
        ASSERT_TRUE(p.openReady());
        ASSERT_TRUE(p.form->Save());
        EXPECT_NE(Read(copy).find("Hello world"), std::string::npos);
    }
    {
        Program p({.document = server.url("/pages/gone.html")});
        EXPECT_FALSE(p.form->Open());
        EXPECT_NE(p.form->LastError().find("404"), std::string::npos);
    }
}
