// main.cpp - scrivane: the editor control in a window of its own, over a file or an address.
//   scrivane [--config FILE] [--locale SOURCE] [--base-url URL] [--stylesheet URL] [--save-as FILE]
//            [--site URL [--site-code NN] [--user NAME]] DOCUMENT       (CommandLine.h)
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "editor/container/CommandLine.h"
#include "editor/container/frmScrivane.h"
#include "editor/container/qt/ScrivaneWindow.h"
#include "platform/ui/qt/QtRuntime.h"

namespace {

std::string programFolder() {
    std::error_code ec;
    auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    return ec ? std::string(".") : exe.parent_path().string();
}

}  // namespace

int main(int argc, char** argv) {
    // The site's secrets leave the environment before Qt or its web engine starts any process.
    const auto line = scrivane::container::ReadCommandLine(std::vector<std::string>(argv + 1, argv + argc),
                                                           scrivane::container::TakeProcessEnvironment());
    switch (line.outcome) {
    case scrivane::container::CommandLine::Outcome::Help:
        std::fputs(scrivane::container::CommandLineUsage().c_str(), stdout);
        return 0;
    case scrivane::container::CommandLine::Outcome::Usage:
        std::fputs(scrivane::container::CommandLineUsage().c_str(), stderr);
        return 2;
    case scrivane::container::CommandLine::Outcome::Error:
        std::fprintf(stderr, "scrivane: %s\n", line.error.c_str());
        return 2;
    case scrivane::container::CommandLine::Outcome::Run: break;
    }
    scrivane::container::ContainerOptions options = line.options;
    // The toolbar layout the user arranged is kept in the temporary folder TEMP names. Without
    // one, the user's own private cache folder stands in for it (not the shared /tmp, where
    // another user could lay files of those names first).
    if (!std::getenv("TEMP")) {
        const char* cache = std::getenv("XDG_CACHE_HOME");
        const char* home = std::getenv("HOME");
        if ((cache && *cache) || (home && *home)) {
            const std::filesystem::path folder =
                (cache && *cache ? std::filesystem::path(cache) : std::filesystem::path(home) / ".cache") / "scrivane";
            std::error_code ec;
            std::filesystem::create_directories(folder, ec);
            std::filesystem::permissions(folder, std::filesystem::perms::owner_all, ec);
            if (!ec) ::setenv("TEMP", folder.c_str(), 1);
        }
    }
    if (options.config.empty()) options.config = scrivane::container::DefaultConfiguration(programFolder());
    if (!platform::ui::qt::QtRuntime::HasDisplay()) {
        std::fprintf(stderr, "scrivane: no display (set DISPLAY, or QT_QPA_PLATFORM=offscreen)\n");
        return 1;
    }
    // The web engine's sandbox refuses to start as root and the engine then aborts with a dump:
    // say what to do instead. The sandbox is not switched off behind the user's back.
    const char* flags = std::getenv("QTWEBENGINE_CHROMIUM_FLAGS");
    const bool unsandboxed = std::getenv("QTWEBENGINE_DISABLE_SANDBOX") ||
                             (flags && std::string(flags).find("--no-sandbox") != std::string::npos);
    if (::geteuid() == 0 && !unsandboxed) {
        std::fprintf(stderr,
                     "scrivane: the web engine's sandbox does not run as root: run as an ordinary user, "
                     "or set QTWEBENGINE_DISABLE_SANDBOX=1\n");
        return 1;
    }
    // Qt reads options of its own from what it is given ("-stylesheet" would make the site's
    // sheet the window's own style): it is given the program's name only.
    int qtArgc = 1;
    platform::ui::qt::QtRuntime runtime(qtArgc, argv);
    scrivane::ScrivaneEnvironment env;
    env.prompt = runtime.Prompt();
    env.files = runtime.Chooser();
    env.colors = runtime.Colors();
    env.fonts = runtime.Fonts();
    scrivane::container::frmScrivane form(runtime.Loop(), options, env);
    scrivane::container::ScrivaneWindow window(runtime.Loop(), form);
    // A test that drives the program from outside reads the bars' states from the file this
    // names; unset (always, for a writer) nothing is written.
    if (const char* states = std::getenv("SCRIVANE_TEST_STATES"); states && *states) window.ReportShownStatesTo(states);
    if (!form.Open()) {
        std::fprintf(stderr, "scrivane: %s\n", form.LastError().c_str());
        return 1;
    }
    form.Show();
    return runtime.Run();
}
