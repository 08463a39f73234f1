// ProgramRig.h - the container program headless in a test: a scratch folder, the program's own
// configuration on a test message loop with scripted message boxes and a settings root of its
// own, and the user's press of a toolbar button.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "editor/container/frmScrivane.h"
#include "editor/container/tests/qt/ContainerTestFiles.h"
#include "platform/dom/Document.h"
#include "platform/dom/Selection.h"
#include "platform/ui/CommonDialog.h"
#include "platform/ui/MessageLoop.h"

namespace scrivane::container::testing {

struct Folder {
    std::filesystem::path path;
    Folder() {
        static int n = 0;
        path = std::filesystem::temp_directory_path() / ("scrivane-container-" + std::to_string(::getpid()) + "-" + std::to_string(++n));
        std::filesystem::create_directories(path);
    }
    ~Folder() {
        std::error_code ec;
        std::filesystem::remove_all(path, ec);
    }
    std::string write(const std::string& name, const std::string& text) const {
        std::ofstream(path / name, std::ios::binary) << text;
        return (path / name).string();
    }
};

struct Program {
    platform::ui::TestMessageLoop loop;
    std::shared_ptr<platform::ui::ScriptedPrompt> prompt = std::make_shared<platform::ui::ScriptedPrompt>();
    Folder settings;
    std::shared_ptr<platform::ui::ScriptedFileChooser> files = std::make_shared<platform::ui::ScriptedFileChooser>();
    std::unique_ptr<frmScrivane> form;

    explicit Program(ContainerOptions options) {
        if (options.config.empty()) options.config = std::string(VORPIX_CONTAINER_DIR) + "/scrivane.xml";
        // The toolbar layout the program keeps stays in this test's own folder. (TEMP also leads
        // the system's temporary folder: it must exist while it is set.)
        std::filesystem::create_directories(settings.path / "temp");
        if (const char* old = std::getenv("TEMP")) oldTemp = old;
        hadTemp = std::getenv("TEMP") != nullptr;
        ::setenv("TEMP", (settings.path / "temp").c_str(), 1);
        ScrivaneEnvironment env;
        env.prompt = prompt;
        env.files = files;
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
    // The text of the first paragraph selected, as the user would with the mouse.
    void selectFirstParagraph() {
        auto dom = form->Editor().EditingHost()->Component()->DOM();
        auto text = dom->getElementsByTagName("p").front()->firstChild()->shared_from_this();
        dom->selection().setRange({text, 0}, {text, text->nodeLength()});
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

}  // namespace scrivane::container::testing
