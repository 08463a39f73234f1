// main.cpp - the program setup: the installation wizard's window.
#include <cstdio>
#include <cstring>
#include <iostream>

#include "platform/ui/qt/QtRuntime.h"
#include "tools/setup/frmSetup.h"

namespace {
// Starts the wizard's window under Qt, or prints the usage text and ends. The help request is
// answered first, then the display is checked, and only then are the runtime and the form built.
constexpr const char* kUsage =
    "usage: setup\n"
    "The Vorpix Setup wizard: installs a Vorpix site (its folder, database, start-up file global.asa\n"
    "and, if chosen, the server components in the bin folder beside it) from its window, page by\n"
    "page. It takes no arguments and needs a display (DISPLAY, or QT_QPA_PLATFORM=offscreen).\n"
    "The components are registered under $VORPIX_SETTINGS_ROOT (else ~/.config/scrivane).\n";
}  // namespace

int main(int argc, char** argv) {
    if (argc == 2 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0)) {
        std::fputs(kUsage, stdout);
        return 0;
    }
    if (!platform::ui::qt::QtRuntime::HasDisplay()) {
        std::cerr << "setup: the Vorpix Setup wizard needs a display (or QT_QPA_PLATFORM)\n";
        return 1;
    }
    platform::ui::qt::QtRuntime runtime(argc, argv);
    // The form takes its message loop and prompt from the runtime, so it is declared after it and
    // destroyed before it.
    tools::setup::frmSetup form(runtime.Loop(), runtime.Prompt());
    form.Show();
    return runtime.Run();
}
