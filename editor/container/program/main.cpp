// main.cpp - scrivane: the editor control in a window of its own, over a file or an address.
//   scrivane [--config FILE] [--locale SOURCE] [--base-url URL] [--stylesheet URL] [--save-as FILE]
//            [--site URL [--site-code NN] (--user NAME | --session ID)] DOCUMENT
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "editor/container/frmScrivane.h"
#include "editor/container/qt/ScrivaneWindow.h"
#include "platform/ui/qt/QtRuntime.h"

namespace {

int usage() {
    std::fprintf(stderr,
                 "usage: scrivane [--config FILE] [--locale SOURCE] [--base-url URL] [--stylesheet URL] "
                 "[--save-as FILE]\n                [--site URL [--site-code NN] (--user NAME | --session ID)] DOCUMENT\n"
                 "       --user takes the password from the environment variable SCRIVANE_PASSWORD\n");
    return 2;
}

std::string programFolder() {
    std::error_code ec;
    auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    return ec ? std::string(".") : exe.parent_path().string();
}

}  // namespace

int main(int argc, char** argv) {
    scrivane::container::ContainerOptions options;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        auto value = [&](std::string& into) {
            if (i + 1 >= argc) return false;
            into = argv[++i];
            return true;
        };
        bool ok = true;
        if (arg == "--config") ok = value(options.config);
        else if (arg == "--locale") ok = value(options.locale);
        else if (arg == "--base-url") ok = value(options.baseURL);
        else if (arg == "--stylesheet") ok = value(options.styleSheet);
        else if (arg == "--save-as") ok = value(options.saveAs);
        else if (arg == "--site") ok = value(options.site);
        else if (arg == "--site-code") ok = value(options.siteCode);
        else if (arg == "--user") ok = value(options.user);
        else if (arg == "--session") ok = value(options.session);
        else if (arg == "--help" || arg == "-h") return usage();
        else if (!arg.empty() && arg[0] == '-') ok = false;
        else if (options.document.empty()) options.document = arg;
        else ok = false;
        if (!ok) return usage();
    }
    if (options.document.empty()) return usage();
    // A site needs one way in; a password is never taken from the command line, where other
    // users of the machine could read it.
    if (!options.site.empty() && options.user.empty() == options.session.empty()) return usage();
    if ((!options.user.empty() || !options.session.empty()) && options.site.empty()) return usage();
    if (!options.user.empty()) {
        const char* password = std::getenv("SCRIVANE_PASSWORD");
        if (!password) {
            std::fprintf(stderr, "scrivane: --user needs the password in the environment variable SCRIVANE_PASSWORD\n");
            return 2;
        }
        options.password = password;
    }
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
    if (!form.Open()) {
        std::fprintf(stderr, "scrivane: %s\n", form.LastError().c_str());
        return 1;
    }
    form.Show();
    return runtime.Run();
}
