// main.cpp - Tamrick, the upgrade program: copies a 3.0 installation into a new 3.1 installation
// from its one window. Without a display it has nothing to show and says so.
#include <cstdio>
#include <cstring>

#include "platform/ui/qt/QtRuntime.h"
#include "tools/upgrade/frmUpgrade.h"

namespace {
constexpr const char* kUsage =
    "usage: Tamrick\n"
    "The Vorpix upgrade program: copies a version 3.0 installation (its tables and files) into a\n"
    "freshly installed 3.1 one. Name both installation folders (absolute paths) in its window and\n"
    "start; stop the host of the new installation first. It takes no arguments and needs a display\n"
    "(DISPLAY, or QT_QPA_PLATFORM=offscreen).\n";
}  // namespace

int main(int argc, char** argv) {
    if (argc == 2 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0)) {
        std::fputs(kUsage, stdout);
        return 0;
    }
    if (!platform::ui::qt::QtRuntime::HasDisplay()) {
        std::fputs("Tamrick needs a display for its window.\n", stderr);
        return 2;
    }
    platform::ui::qt::QtRuntime runtime(argc, argv);
    tools::upgrade::frmUpgrade form(runtime.Loop(), *runtime.Prompt());
    form.Show();
    return runtime.Run();
}
