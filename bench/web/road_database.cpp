// road_database.cpp - copies an installation's SQLite database into an empty PostgreSQL database
// (the schema made from its description, then every table's rows), so that bench/web/road.sh can
// serve the same demo pages from PostgreSQL; given a number of pages, the demo's website is grown
// by a generated tree of that many (webhost/demo/GeneratedPages.h). A benchmark helper, never part
// of the system.
//   road_database <sqlite file> <PostgreSQL connection text> [pages]
#include <cstdio>
#include <exception>
#include <string>

#include "platform/ado/Connection.h"
#include "platform/com/ComError.h"
#include "webhost/demo/DemoInstallation.h"
#include "webhost/demo/GeneratedPages.h"

namespace ado = platform::ado;

int main(int argc, char** argv) {
    if (argc != 3 && argc != 4) {
        std::fputs("usage: road_database <sqlite file> <PostgreSQL connection text> [pages]\n", stderr);
        return 2;
    }
    try {
        auto to = std::make_shared<ado::Connection>();
        to->Open(argv[2]);
        const long copied = webhost::demo::copyDatabase(argv[1], to);
        std::printf("road_database: %ld rows copied\n", copied);
        if (argc == 4) {
            const auto tree = webhost::demo::addGeneratedTree(*to, std::stoi(argv[3]));
            std::printf("road_database: %d pages added below %s (a page four levels deep: %d)\n", tree.pages,
                        tree.section.c_str(), tree.deepPageId);
        }
        return 0;
    } catch (const platform::com::ComError& e) {
        std::fprintf(stderr, "road_database: %s\n", e.description().c_str());
    } catch (const std::exception& e) {
        std::fprintf(stderr, "road_database: %s\n", e.what());
    }
    return 1;
}
