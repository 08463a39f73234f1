// vorpix-demo.cpp - makes or refreshes the demo installation: vorpix-demo <folder>.
//
// Exit codes: 0 made, 1 it could not be made (the message says why), 2 a command-line error.
#include <cstdio>
#include <cstring>
#include <exception>

#include "platform/com/ComError.h"
#include "webhost/demo/DemoInstallation.h"

namespace {

constexpr const char* kUsage =
    "usage: vorpix-demo <folder>\n"
    "Makes the demo installation in <folder> (a new or empty folder, or an earlier demo, which is\n"
    "replaced whole), on SQLite. Any other folder is left alone, an installation the installation\n"
    "wizard made among them. Serve it with: vorpix-web --install <folder>\n"
    "A folder whose name begins with \"-\" is written as ./-name.\n";

}  // namespace

int main(int argc, char** argv) {
    if (argc == 2 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0)) {
        std::fputs(kUsage, stdout);
        return 0;
    }
    // An option is never taken for a folder's name.
    if (argc != 2 || argv[1][0] == '-' || argv[1][0] == '\0') {
        if (argc >= 2 && argv[1][0] == '-') std::fprintf(stderr, "vorpix-demo: unknown option %s\n", argv[1]);
        std::fputs(kUsage, stderr);
        return 2;
    }
    try {
        webhost::demo::prepareDemoInstallation(argv[1]);
    } catch (const platform::com::ComError& e) {
        std::fprintf(stderr, "vorpix-demo: %s\n", e.description().c_str());
        return 1;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "vorpix-demo: %s\n", e.what());
        return 1;
    }
    std::printf("vorpix-demo: demo installation ready in %s\n", argv[1]);
    return 0;
}
