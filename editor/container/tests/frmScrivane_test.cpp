// frmScrivane_test.cpp - the container program's window headless: a page file opened, the
// handshake answered, bold applied through the toolbar's button and the document saved whole;
// documents that cannot be read or written.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <unistd.h>

#include "editor/container/frmScrivane.h"
#include "editor/foundation/tests/LoopbackServer.h"
#include "platform/dom/Document.h"
#include "platform/dom/Selection.h"
#include "platform/dom/CharacterData.h"
#include "platform/ui/MessageLoop.h"

namespace fs = std::filesystem;
using namespace scrivane;
using namespace scrivane::container;

namespace {

struct Folder {
    fs::path path;
    Folder() {
        static int n = 0;
        path = fs::temp_directory_path() / ("scrivane-container-" + std::to_string(::getpid()) + "-" + std::to_string(++n));
        fs::create_directories(path);
    }
    ~Folder() {
        std::error_code ec;
        fs::remove_all(path, ec);
    }
    std::string write(const std::string& name, const std::string& text) const {
        std::ofstream(path / name, std::ios::binary) << text;
        return (path / name).string();
    }
};

std::string Read(const std::string& file) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

struct Program {
    platform::ui::TestMessageLoop loop;
    std::shared_ptr<platform::ui::ScriptedPrompt> prompt = std::make_shared<platform::ui::ScriptedPrompt>();
    Folder settings;
    std::unique_ptr<frmScrivane> form;

    explicit Program(ContainerOptions options) {
        if (options.config.empty()) options.config = std::string(VORPIX_CONTAINER_DIR) + "/scrivane.xml";
        // The toolbar layout the program keeps stays in this test's own folder. (TEMP also leads
        // the system's temporary folder: it must exist while it is set.)
        fs::create_directories(settings.path / "temp");
        if (const char* old = std::getenv("TEMP")) oldTemp = old;
        hadTemp = std::getenv("TEMP") != nullptr;
        ::setenv("TEMP", (settings.path / "temp").c_str(), 1);
        ScrivaneEnvironment env;
        env.prompt = prompt;
        env.registry = std::make_shared<platform::win32::Registry>(settings.path);
        form = std::make_unique<frmScrivane>(loop, options, env);
    }
    ~Program() {
        form.reset();
        if (hadTemp)
            ::setenv("TEMP", oldTemp.c_str(), 1);
        else
            ::unsetenv("TEMP");
    }
    std::string oldTemp;
    bool hadTemp = false;
    bool openReady() {
        if (!form->Open()) return false;
        return loop.RunUntil([&] { return form->Editor().ReadySignalled(); }, loop.Now() + platform::ui::Millis(5000));
    }
    // The user presses the toolbar button of the command.
    void press(const std::string& command) {
        BarEngine& engine = *form->Editor().ToolbarControl()->Engine();
        auto tool = engine.findTool(command);
        ASSERT_TRUE(tool) << command;
        for (auto& band : engine.bands())
            if (band->tool(command)) return engine.clickTool(*tool, band.get());
        FAIL() << command << " is on no toolbar";
    }
};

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

// --stylesheet shows the page with the site's sheet, as the README says: the editing component
// is given the sheet to show, and what is saved holds only what the user put into the page.
TEST(frmScrivane, TheShownStyleSheetIsNeverSavedIntoThePage) {
    Folder f;
    const std::string own = "<html><head><title>Page</title><link rel=\"stylesheet\" href=\"own.css\"></head>"
                            "<body><p>Hello world</p></body></html>";
    const std::string file = f.write("page.html", own);
    f.write("own.css", "p { color: red; }");
    const std::string site = f.write("site.css", "body { background: yellow; }");
    for (const std::string& sheet : {site, std::string("http://www.example.org/styles/site.css")}) {
        Program p({.document = file, .styleSheet = sheet, .saveAs = (f.path / "saved.html").string()});
        ASSERT_TRUE(p.openReady()) << sheet;
        auto component = p.form->Editor().EditingHost()->Component();
        const std::string shown = sheet.rfind("http", 0) == 0 ? sheet : "file://" + sheet;
        EXPECT_EQ(component->ShownStyleSheets(), std::vector<std::string>{shown});
        p.press("cmditalic");
        ASSERT_TRUE(p.form->Save());
        const std::string saved = Read((f.path / "saved.html").string());
        EXPECT_EQ(saved.find("site.css"), std::string::npos) << saved;
        EXPECT_NE(saved.find("own.css"), std::string::npos) << saved;
        EXPECT_NE(saved.find("Hello world"), std::string::npos) << saved;
        EXPECT_EQ(saved.find("disabled"), std::string::npos) << saved;
    }
}
