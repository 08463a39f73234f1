// MSWord_test.cpp - the word processor round trip: the text as it goes out, the references into
// the word processor's temporary folder, no word processor, the command in the source view, and
// the real round trip with LibreOffice started headless: the document sent, edited and closed
// there as a user would, and back in the editor; sent twice into one document; the word
// processor quitting while the document is out.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "editor/cleaning/MSWord.h"
#include "editor/control/tests/ScrivaneFixture.h"
#include "editor/features/EditorFeatures.h"
#include "platform/com/ComError.h"
#include "platform/vb/Strings.h"
#include "platform/win32/Process.h"
#include "platform/ui/MessageLoop.h"
#include "platform/word/WordProcessor.h"
#include "toolbar/CommandItem.h"

namespace scrivane {
namespace {

namespace fs = std::filesystem;
using testing::ScrivanePage;

bool contains(const std::string& text, const std::string& part) {
    return platform::vb::InStr(1, text, part, platform::vb::CompareMode::Text) > 0;
}

TEST(MSWordText, WhatGoesOut) {
    struct Case {
        const char* in;
        const char* out;
        bool added;
    };
    const Case cases[] = {
        {"<html><head><title>T</title></head><body>x</body></html>",
         "<html><head><BASE HREF=\"http://site/a/\"><title>T</title></head><body>x</body></html>", true},
        {"<?xml version=\"1.0\"?><html><head></head><body>x</body></html>",
         "<html><head><BASE HREF=\"http://site/a/\"></head><body>x</body></html>", true},
        {"<html><head><base href=\"http://other/\"></head><body>x</body></html>",
         "<html><head><base href=\"http://other/\"></head><body>x</body></html>", false},
        {"<html><body>no head</body></html>", "<html><body>no head</body></html>", false},
    };
    for (const Case& c : cases) {
        bool added = !c.added;
        EXPECT_EQ(CMSWord::PrepareText(c.in, "http://site/a/", added), c.out);
        EXPECT_EQ(added, c.added) << c.in;
    }
}

TEST(MSWordText, ReferencesIntoTheTemporaryFolder) {
    const fs::path folder = fs::temp_directory_path() / ("msword-links-" + std::to_string(::getpid()));
    fs::create_directories(folder / "pics");
    fs::create_directories(folder / "temp");
    std::ofstream(folder / "temp" / "one.png") << "x";
    std::ofstream(folder / "pics" / "two.png") << "x";
    struct Case {
        const char* in;
        std::string out;
    };
    const std::string f = folder.string(), temp = f + "/temp";
    const Case cases[] = {
        // By the file name in the temporary folder, or by the relative path below it.
        {"<img src=\"../one.png\">", "<img src=\"" + temp + "/one.png\">"},
        {"<img src=\"../pics/two.png\">", "<img src=\"" + f + "/pics/two.png\">"},
        {"<a href=\"..\\one.png\">x</a>", "<a href=\"" + temp + "/one.png\">x</a>"},
        {"<img src=\"../missing.png\">", "<img src=\"../missing.png\">"},
        {"<img src=\"one.png\">", "<img src=\"one.png\">"},
    };
    for (const Case& c : cases) {
        std::string text = c.in;
        CMSWord::ResolveWordLinkAttribute(text, "src", temp);
        CMSWord::ResolveWordLinkAttribute(text, "href", temp);
        EXPECT_EQ(text, c.out) << c.in;
    }
    std::error_code ec;
    fs::remove_all(folder, ec);
}

struct Editor {
    ScrivanePage page{true, registerEditorFeatures};
    Scrivane& control;
    std::shared_ptr<CMSWord> word;

    explicit Editor(const std::string& doc)
        : control(page.ready(doc, "msword.xml")),
          word(std::dynamic_pointer_cast<CMSWord>(control.Features()->Item("msword"))) {
        // The tests run the word processor without its window.
        word->Factory([](CFramework& fw) {
            platform::word::StartOptions options;
            if (platform::ui::MessageLoop* loop = fw.Loop())
                options.dispatch = [loop](std::function<void()> event) { loop->Post(std::move(event)); };
            return platform::word::StartWordProcessor(options);
        });
    }
    std::int32_t run(const std::string& name, std::int32_t data) {
        std::string n = name, t;
        return word->ExecCommand(n, t, data);
    }
    bool toggled() { return control.Framework()->Menus()->CommandItem("cmdmsword")->CmdToggledOn(); }
    bool until(const std::function<bool()>& done, int ms = 60000) { return page.run(done, ms); }
};

TEST(MSWordCommand, WithoutAWordProcessorTheMessageAndTheToggleOff) {
    Editor e("<html><head><title>T</title></head><body><p>One</p></body></html>");
    e.word->Factory([](CFramework&) -> std::shared_ptr<platform::word::WordSession> {
        throw platform::com::ComError(platform::com::err::CannotCreateObject, "ActiveX component can't create object");
    });
    e.control.Framework()->Menus()->CommandItem("cmdmsword")->CmdToggledOn(true);
    EXPECT_EQ(e.run("CMDMSWORD", 1), 3);
    ASSERT_FALSE(e.page.prompt->shown().empty());
    EXPECT_EQ(e.page.prompt->shown().back().prompt, "Microsoft Word 2000 or later required.");
    EXPECT_FALSE(e.toggled());
    EXPECT_FALSE(e.control.ReadOnly());
    EXPECT_FALSE(e.word->InWord());
    // No session: the picture capture has no word processor to ask.
    ASSERT_TRUE(e.control.Framework()->WordProcessorFactory);
    EXPECT_EQ(e.control.Framework()->WordProcessorFactory(), nullptr);

    // In a source view the command is not the feature's.
    e.control.ExecCommand("cmdviewashtml", "", 0);
    EXPECT_EQ(e.run("cmdmsword", 1), 0);
    std::string name = "cmdmsword";
    EXPECT_EQ(e.word->QueryStatus(name), COMMAND_DISABLED);
}

// A document holding a server block asks before it goes out; No keeps it home and starts no
// word processor. A document without one is not asked about.
TEST(MSWordCommand, CustomTagsAskBeforeTheDocumentGoesOut) {
    const struct {
        const char* body;
        bool asked;
    } cases[] = {
        {"<p>Total: <%= total %></p>", true},
        {"<p>Plain text</p>", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.body);
        Editor e(std::string("<html><head><title>T</title></head><body>") + c.body + "</body></html>");
        int started = 0;
        e.word->Factory([&](CFramework&) -> std::shared_ptr<platform::word::WordSession> {
            ++started;
            throw platform::com::ComError(platform::com::err::CannotCreateObject, "none here");
        });
        e.page.prompt->answer(platform::ui::button::No);
        e.run("cmdmsword", 1);
        const auto& shown = e.page.prompt->shown();
        ASSERT_FALSE(shown.empty());
        const bool asked = shown.front().prompt.find("Do you want to continue?") != std::string::npos;
        EXPECT_EQ(asked, c.asked) << shown.front().prompt;
        if (asked) {
            EXPECT_EQ(shown.front().title, "Edit in the word processor");
            EXPECT_EQ(started, 0);
            EXPECT_EQ(shown.size(), 1u);
        } else {
            EXPECT_EQ(started, 1);
        }
        EXPECT_FALSE(e.toggled());
        EXPECT_FALSE(e.control.ReadOnly());
    }
}

// The platform's word processor shows its window to the person; where no display can show it
// the editor says so, starts nothing and keeps the document.
TEST(MSWordCommand, WithoutADisplayTheEditorSaysSoAndKeepsTheDocument) {
    const char* display = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    const std::string keptDisplay = display ? display : "", keptWayland = wayland ? wayland : "";
    ::unsetenv("DISPLAY");
    ::unsetenv("WAYLAND_DISPLAY");
    ScrivanePage page{true, registerEditorFeatures};
    Scrivane& control = page.ready("<html><head><title>T</title></head><body><p>Here</p></body></html>", "msword.xml");
    auto word = std::dynamic_pointer_cast<CMSWord>(control.Features()->Item("msword"));
    std::string name = "cmdmsword", text;
    std::int32_t on = 1;
    EXPECT_EQ(word->ExecCommand(name, text, on), 3);
    ASSERT_FALSE(page.prompt->shown().empty());
    EXPECT_NE(page.prompt->shown().back().prompt.find("no display"), std::string::npos) << page.prompt->shown().back().prompt;
    EXPECT_EQ(word->Session(), nullptr);
    EXPECT_FALSE(word->InWord());
    EXPECT_FALSE(control.ReadOnly());
    if (display) ::setenv("DISPLAY", keptDisplay.c_str(), 1);
    if (wayland) ::setenv("WAYLAND_DISPLAY", keptWayland.c_str(), 1);
}

// --- the round trip with the real word processor ----------------------------------------------

#define NEED_WORD_PROCESSOR                                                                          \
    if (!platform::word::WordProcessorInstalled())                                                  \
        GTEST_SKIP() << "LibreOffice Writer with its UNO module (libreoffice-writer-nogui, python3-uno) " \
                        "is not installed; scripts/install-deps installs it"

// The user's hands in the word processor.
int User(const std::vector<std::string>& args) {
    std::vector<std::string> argv = {"/usr/bin/python3", std::string(VORPIX_TEST_DATA) + "/word_user.py"};
    argv.insert(argv.end(), args.begin(), args.end());
    return platform::win32::runAndWait(argv, std::chrono::seconds(120)).exitCode;
}

TEST(MSWordRoundTrip, SentEditedClosedAndBack) {
    NEED_WORD_PROCESSOR;
    Editor e("<html><head><title>Trip</title></head><body><p>Outbound</p></body></html>");
    ASSERT_EQ(e.run("cmdmsword", 1), 3);
    ASSERT_NE(e.word->Session(), nullptr);
    EXPECT_TRUE(e.control.ReadOnly());
    EXPECT_TRUE(e.word->InWord());
    const std::string item = e.word->ProjectItem();
    ASSERT_FALSE(item.empty());
    EXPECT_TRUE(contains(e.word->Session()->DocumentHtml(item), "Outbound")) << e.word->Session()->DocumentHtml(item);

    // Sending again writes into the same document.
    e.control.ReadOnly(false);
    e.control.setDocument("<html><head><title>Trip</title></head><body><p>Resent</p></body></html>");
    ASSERT_EQ(e.run("cmdmsword", 1), 3);
    EXPECT_EQ(e.word->ProjectItem(), item);
    EXPECT_EQ(e.word->Session()->DocumentCount(), 1);
    EXPECT_TRUE(contains(e.word->Session()->DocumentHtml(item), "Resent"));

    // A picture in the word processor's temporary folder, linked relatively as it writes them.
    const fs::path temp = e.word->Session()->TemporaryFileFolder();
    // The picture capture asks the round trip's own word processor for that folder.
    auto capture = e.control.Framework()->WordProcessorFactory();
    ASSERT_NE(capture, nullptr);
    EXPECT_EQ(fs::path(capture->TemporaryFileFolder()), temp);
    const fs::path picture = temp / ("roundtrip-" + std::to_string(::getpid()) + ".png");
    std::ofstream(picture) << "x";
    ASSERT_EQ(User({"edit", e.word->Session()->ConnectionPipe(), "Edited",
                    "../" + picture.filename().string()}),
              0);
    ASSERT_TRUE(e.until([&] { return !e.control.ReadOnly(); }));
    const std::string doc = e.control.getDocument();
    EXPECT_TRUE(contains(doc, "Resent")) << doc;
    EXPECT_TRUE(contains(doc, "Edited")) << doc;
    EXPECT_FALSE(contains(doc, "<base")) << doc;
    EXPECT_TRUE(contains(doc, picture.string())) << picture << " in " << doc;
    EXPECT_FALSE(e.word->InWord());
    EXPECT_FALSE(e.toggled());
    EXPECT_TRUE(e.word->ProjectItem().empty());
    std::error_code ec;
    fs::remove(picture, ec);
}

TEST(MSWordRoundTrip, TheToggleSwitchedOffTakesTheTextBack) {
    NEED_WORD_PROCESSOR;
    Editor e("<html><head><title>T</title></head><body><p>Taken back</p></body></html>");
    ASSERT_EQ(e.run("cmdmsword", 1), 3);
    auto session = e.word->Session();
    ASSERT_NE(session, nullptr);
    EXPECT_EQ(e.run("cmdmsword", 0), 3);
    EXPECT_FALSE(e.control.ReadOnly());
    EXPECT_TRUE(contains(e.control.getDocument(), "Taken back"));
    // No document left: the word processor was asked to quit.
    EXPECT_TRUE(e.until([&] { return !session->Alive(); }));
}

TEST(MSWordRoundTrip, TheWordProcessorQuitsWhileTheDocumentIsOut) {
    NEED_WORD_PROCESSOR;
    Editor e("<html><head><title>T</title></head><body><p>Kept</p></body></html>");
    ASSERT_EQ(e.run("cmdmsword", 1), 3);
    ASSERT_NE(e.word->Session(), nullptr);
    const std::string pipe = e.word->Session()->ConnectionPipe();
    User({"quit", pipe});
    ASSERT_TRUE(e.until([&] { return e.word->Session() == nullptr; }));
    EXPECT_TRUE(e.word->ProjectItem().empty());
    EXPECT_FALSE(e.control.ReadOnly());
    EXPECT_TRUE(contains(e.control.getDocument(), "Kept"));
}

}  // namespace
}  // namespace scrivane
