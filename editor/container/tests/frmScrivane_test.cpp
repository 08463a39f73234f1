// frmScrivane_test.cpp - the container program's window headless: a page file opened, the
// handshake answered, bold applied through the toolbar's button and the document saved whole;
// documents that cannot be read or written; Open and Save As from the file bar moving the title
// and the target of Save; a save keeping the file's permissions and its link; a read of the
// document that fails saving nothing.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>

#include "editor/cleaning/MSWord.h"
#include "editor/container/frmScrivane.h"
#include "editor/container/tests/ProgramRig.h"
#include "editor/foundation/Framework.h"
#include "editor/foundation/tests/LoopbackServer.h"
#include "platform/dom/Document.h"
#include "platform/dom/Selection.h"
#include "platform/dom/CharacterData.h"
#include "platform/ui/CommonDialog.h"
#include "platform/ui/MessageLoop.h"
#include "platform/win32/Process.h"
#include "platform/word/WordProcessor.h"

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

namespace {

// Only the text that "world" had become, for a file's content.
bool Holds(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

std::string LastMessage(const Program& p) {
    return p.prompt->shown().empty() ? std::string() : p.prompt->shown().back().prompt;
}

}  // namespace

// Open and Save As from the file bar: the title names the file the editor holds, Save writes
// there, and the file the editor was started with stays as it was.
TEST(frmScrivane, OpenAndSaveAsMoveTheTitleAndTheTargetOfSave) {
    Folder f;
    const std::string first = f.write("first.html", kPage);
    const std::string second = f.write("second.html", "<html><head><title>Two</title></head><body><p>Second page</p></body></html>");
    const std::string copy = (f.path / "copy.html").string();
    Program p({.document = first});
    ASSERT_TRUE(p.openReady());
    EXPECT_EQ(p.form->Caption(), "Scrivane - " + first);

    p.files->answer(second);
    p.press("cmdopen");
    EXPECT_EQ(p.form->Caption(), "Scrivane - " + second);
    EXPECT_EQ(p.form->SaveTarget(), second);
    p.selectFirstParagraph();
    p.press("cmdbold");
    p.press("cmdsave");
    EXPECT_EQ(p.form->Saves(), 1);
    EXPECT_TRUE(Holds(Read(second), "Second page"));
    EXPECT_EQ(Read(first), kPage);

    p.files->answer(copy);
    p.press("cmdsaveas");
    EXPECT_EQ(p.form->Caption(), "Scrivane - " + copy);
    EXPECT_TRUE(Holds(Read(copy), "Second page"));
    // Saved: Close asks nothing.
    EXPECT_FALSE(p.form->Editor().IsDirty());
    p.selectFirstParagraph();
    p.press("cmditalic");
    p.press("cmdsave");
    EXPECT_EQ(p.form->Saves(), 2);
    EXPECT_TRUE(Holds(Read(copy), "<em>"));
    EXPECT_FALSE(Holds(Read(second), "<em>"));

    // Cancelled dialogs change nothing.
    p.files->cancel();
    p.press("cmdopen");
    p.files->cancel();
    p.press("cmdsaveas");
    EXPECT_EQ(p.form->SaveTarget(), copy);
}

// A file that cannot be read, at the start or by Open: its reason is shown, and an open document
// stays as it was with its title and its target.
TEST(frmScrivane, AFileThatCannotBeReadIsReportedAndChangesNothing) {
    Folder f;
    fs::create_directories(f.path / "folder.html");
    // A pipe no program writes to, and a file larger than the editor takes (sparse: no room used).
    ASSERT_EQ(::mkfifo((f.path / "pipe.html").c_str(), 0600), 0);
    const std::string huge = f.write("huge.html", "");
    fs::resize_file(huge, (std::uintmax_t(64) << 20) + 1);
    // A device without end, under a name the file dialog gives as it stands.
    fs::create_symlink("/dev/zero", f.path / "zero.html");
    const struct {
        std::string file;
        const char* reason;
    } cases[] = {
        {(f.path / "folder.html").string(), "it is a folder"},
        {(f.path / "missing.html").string(), "No such file"},
        {(f.path / "pipe.html").string(), "it is a named pipe, not a file"},
        {(f.path / "zero.html").string(), "it is a device, not a file"},
        {huge, "it is larger than the 67108864 bytes that are read of a file"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        {
            Program p({.document = c.file});
            EXPECT_FALSE(p.form->Open());
            EXPECT_TRUE(Holds(p.form->LastError(), c.reason)) << p.form->LastError();
        }
        const std::string page = f.write("page.html", kPage);
        Program p({.document = page});
        ASSERT_TRUE(p.openReady());
        p.selectFirstParagraph();
        p.press("cmdbold");
        const std::string before = p.form->Editor().getBodyHTML();
        p.files->answer(c.file);
        p.press("cmdopen");
        EXPECT_TRUE(Holds(LastMessage(p), c.reason)) << LastMessage(p);
        EXPECT_EQ(p.form->Editor().getBodyHTML(), before);
        EXPECT_EQ(p.form->Caption(), "Scrivane - " + page);
        EXPECT_EQ(p.form->SaveTarget(), page);
    }
}

// Save writes through a link and keeps the file's permissions; a target that cannot be written is
// reported, and the document still counts as changed.
TEST(frmScrivane, SaveKeepsTheFilesModeAndLinkAndReportsWhatFails) {
    Folder f;
    const std::string page = f.write("page.html", kPage);
    ::chmod(page.c_str(), 0640);
    fs::create_symlink("page.html", f.path / "link.html");
    {
        Program p({.document = (f.path / "link.html").string()});
        ASSERT_TRUE(p.openReady());
        p.selectFirstParagraph();
        p.press("cmdbold");
        ASSERT_TRUE(p.form->Save()) << p.form->LastError();
        EXPECT_TRUE(fs::is_symlink(f.path / "link.html"));
        EXPECT_TRUE(Holds(Read(page), "<strong>"));
        EXPECT_EQ(fs::status(page).permissions() & fs::perms::all,
                  fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    }
    {
        fs::create_directories(f.path / "folder.html");
        Program p({.document = page, .saveAs = (f.path / "folder.html").string()});
        ASSERT_TRUE(p.openReady());
        p.selectFirstParagraph();
        p.press("cmditalic");
        EXPECT_FALSE(p.form->Save());
        EXPECT_TRUE(Holds(p.form->LastError(), "it is a folder")) << p.form->LastError();
        EXPECT_TRUE(p.form->Editor().IsDirty());
        // Close offers to save it still.
        p.prompt->answer(platform::ui::button::Cancel);
        EXPECT_FALSE(p.form->ConfirmClose());
    }
}

// A read of the document that fails (the source view shown with no source view to read) saves
// nothing in its place: the file stays as it was and the document counts as changed.
TEST(frmScrivane, AReadThatFailsSavesNothing) {
    Folder f;
    const std::string page = f.write("page.html", kPage);
    Program p({.document = page});
    ASSERT_TRUE(p.openReady());
    p.selectFirstParagraph();
    p.press("cmdbold");
    p.form->Editor().Framework()->ViewQuality(VIEW_RAW);
    EXPECT_FALSE(p.form->Save());
    EXPECT_TRUE(Holds(p.form->LastError(), "was not saved")) << p.form->LastError();
    EXPECT_EQ(Read(page), kPage);
    EXPECT_EQ(p.form->Saves(), 0);
    EXPECT_FALSE(p.form->Editor().DocumentReadError().empty());
    p.form->Editor().Framework()->ViewQuality(VIEW_WYSIWYG);
    EXPECT_TRUE(p.form->Editor().IsDirty());
    EXPECT_TRUE(p.form->Save());
    EXPECT_TRUE(Holds(Read(page), "<strong>"));
}

// While the page is out in the word processor, Save writes the text the word processor holds (the
// document stays out there), and Close takes it back and closes it there before asking to save:
// nothing typed in the word processor is lost. The word processor runs without its window.
TEST(frmScrivane, SaveAndCloseWhileTheWordProcessorHoldsThePage) {
    if (!platform::word::WordProcessorInstalled())
        GTEST_SKIP() << "LibreOffice Writer with its UNO module (libreoffice-writer, python3-uno) is not installed; "
                        "scripts/install-deps installs it";
    Folder f;
    const std::string page = f.write("page.html", kPage);
    Program p({.document = page});
    ASSERT_TRUE(p.openReady());
    auto word = std::dynamic_pointer_cast<CMSWord>(p.form->Editor().Features()->Item("msword"));
    ASSERT_NE(word, nullptr);
    word->Factory([](CFramework& fw) {
        platform::word::StartOptions options;
        if (platform::ui::MessageLoop* loop = fw.Loop())
            options.dispatch = [loop](std::function<void()> event) { loop->Post(std::move(event)); };
        return platform::word::StartWordProcessor(options);
    });
    p.press("cmdmsword");
    ASSERT_TRUE(word->InWord());
    auto user = [&](const std::string& text) {
        const std::string script = std::string(VORPIX_SOURCE_DIR) + "/editor/cleaning/tests/data/word_user.py";
        return platform::win32::runAndWait({"/usr/bin/python3", script, "type", word->Session()->ConnectionPipe(), text},
                                           std::chrono::seconds(120))
            .exitCode;
    };
    ASSERT_EQ(user("Typed in the word processor"), 0);
    ASSERT_TRUE(p.form->Save()) << p.form->LastError();
    EXPECT_TRUE(Holds(Read(page), "Typed in the word processor")) << Read(page);
    EXPECT_TRUE(word->InWord());
    EXPECT_TRUE(p.form->Editor().ReadOnly());

    ASSERT_EQ(user("And a second line"), 0);
    p.prompt->answer(platform::ui::button::Yes);  // save the changes
    EXPECT_TRUE(p.form->ConfirmClose());
    EXPECT_FALSE(word->InWord());
    EXPECT_TRUE(Holds(Read(page), "And a second line")) << Read(page);
    EXPECT_TRUE(p.loop.RunUntil([&] { return !word->Session() || !word->Session()->Alive(); },
                                p.loop.Now() + platform::ui::Millis(60000)));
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
