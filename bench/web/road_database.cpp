// road_database.cpp - copies an installation's SQLite database into an empty PostgreSQL database
// (the schema made from its description, then every table's rows), so that bench/web/road.sh can
// serve the same demo pages from PostgreSQL. A benchmark helper, never part of the system.
//   road_database <sqlite file> <PostgreSQL connection text>
#include <cstdio>
#include <exception>

#include "platform/ado/Connection.h"
#include "platform/com/ComError.h"
#include "webhost/demo/DemoInstallation.h"

namespace ado = platform::ado;

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fputs("usage: road_database <sqlite file> <PostgreSQL connection text>\n", stderr);
        return 2;
    }
    try {
        auto to = std::make_shared<ado::Connection>();
        to->Open(argv[2]);
        const long copied = webhost::demo::copyDatabase(argv[1], to);
        std::printf("road_database: %ld rows copied\n", copied);
        return 0;
    } catch (const platform::com::ComError& e) {
        std::fprintf(stderr, "road_database: %s\n", e.description().c_str());
    } catch (const std::exception& e) {
        std::fprintf(stderr, "road_database: %s\n", e.what());
    }
    return 1;
}
