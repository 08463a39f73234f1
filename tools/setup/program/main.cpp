// main.cpp - the program setup: the installation wizard's window.
#include <iostream>

#include "platform/ui/qt/QtRuntime.h"
#include "tools/setup/frmSetup.h"

int main(int argc, char** argv) {
    if (!platform::ui::qt::QtRuntime::HasDisplay()) {
        std::cerr << "setup: the Vorpix Setup wizard needs a display (or QT_QPA_PLATFORM)\n";
        return 1;
    }
    platform::ui::qt::QtRuntime runtime(argc, argv);
    tools::setup::frmSetup form(runtime.Loop(), runtime.Prompt());
    form.Show();
    return runtime.Run();
}
