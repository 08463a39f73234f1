// vorpix-demo.cpp - makes or refreshes the demo installation: vorpix-demo [--database TEXT] <folder>.
//
// Exit codes: 0 made, 1 it could not be made (the message says why), 2 a command-line error.
#include <cstdio>
#include <cstring>
#include <exception>
#include <string>

#include "platform/com/ComError.h"
#include "webhost/demo/DemoInstallation.h"

namespace {

constexpr const char* kUsage =
    "usage: vorpix-demo [--database CONNECTION] <folder>\n"
    "Makes the demo installation in <folder> (a new or empty folder, or an earlier demo, which is\n"
    "replaced whole), on SQLite. Any other folder is left alone, an installation the installation\n"
    "wizard made among them. Serve it with: vorpix-web --install <folder>\n"
    "--database puts the demo's tables into an empty PostgreSQL database instead (a libpq\n"
    "connection: postgresql://user:password@host/name, or host=... dbname=...); a database that\n"
    "holds them already is refused.\n"
    "A folder whose name begins with \"-\" is written as ./-name.\n";

}  // namespace

int main(int argc, char** argv) {
    if (argc == 2 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0)) {
        std::fputs(kUsage, stdout);
        return 0;
    }
    std::string database;
    int at = 1;
    if (argc >= 2 && std::strcmp(argv[1], "--database") == 0) {
        if (argc < 3 || argv[2][0] == '\0') {
            std::fputs("vorpix-demo: --database needs a connection\n", stderr);
            std::fputs(kUsage, stderr);
            return 2;
        }
        database = argv[2];
        at = 3;
    }
    // An option is never taken for a folder's name.
    if (argc != at + 1 || argv[at][0] == '-' || argv[at][0] == '\0') {
        if (argc > at && argv[at][0] == '-') std::fprintf(stderr, "vorpix-demo: unknown option %s\n", argv[at]);
        std::fputs(kUsage, stderr);
        return 2;
    }
    const char* folder = argv[at];
    try {
        webhost::demo::prepareDemoInstallation(folder, webhost::demo::demoFiles(), database);
    } catch (const platform::com::ComError& e) {
        std::fprintf(stderr, "vorpix-demo: %s\n", e.description().c_str());
        return 1;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "vorpix-demo: %s\n", e.what());
        return 1;
    }
    std::printf("vorpix-demo: demo installation ready in %s\n", folder);
    return 0;
}
