// main.cpp - Tamrick, the upgrade program: copies a 3.0 installation into a new 3.1 installation
// from its one window. Without a display it has nothing to show and says so.
#include <cstdio>

#include "platform/ui/qt/QtRuntime.h"
#include "tools/upgrade/frmUpgrade.h"

int main(int argc, char** argv) {
    if (!platform::ui::qt::QtRuntime::HasDisplay()) {
        std::fputs("Tamrick needs a display for its window.\n", stderr);
        return 2;
    }
    platform::ui::qt::QtRuntime runtime(argc, argv);
    tools::upgrade::frmUpgrade form(runtime.Loop(), *runtime.Prompt());
    form.Show();
    return runtime.Run();
}
