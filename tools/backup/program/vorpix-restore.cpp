// vorpix-restore - puts a backup made by vorpix-backup back into a site's folder.
//   vorpix-restore --from <backup folder> --install <folder> [--database <connection text>]
//                  [--account <name>] [--programs <folder>]
//   vorpix-restore --help
// Exit codes: 0 restored, 2 command line, 3 the backup's start-up file cannot be read, 4 the
// backup is unfit, 5 a host or program holds the folder, 6 a step failed (the site as it was),
// 7 restored but the search catalog not rebuilt.
#include <iostream>
#include <string>

#include "tools/backup/ProgramRun.h"
#include "tools/backup/Restore.h"

namespace {

constexpr const char* kUsage =
    "usage: vorpix-restore --from <backup folder> --install <folder> [--database <connection text>]\n"
    "                      [--account <name>] [--programs <folder>]\n"
    "Restores a backup made by vorpix-backup (or by the earlier backup scripts, site.tar) into\n"
    "<folder>, which may be the site's own, gone, or another (a copy to try out). Stop every host of\n"
    "the site first: a folder that a host or program holds is refused, naming it. The new folder is\n"
    "made and checked in full beside the old one and put in its place in one step (a mount point\n"
    "keeps its place and gets the new content once it is whole); until then the site stays as it\n"
    "was. Its global.asa then names the folder as \".\" and its database: SQLite's files inside\n"
    "it; PostgreSQL's the one global.asa named, restored in one transaction. A copy restored into\n"
    "another folder than the one saved must name its own PostgreSQL database with --database.\n"
    "Then vorpix-index rebuilds the search catalog, as the site's account.\n"
    "  --database   PostgreSQL: the database to restore into, written into the copy's global.asa\n"
    "               (no password in it: the start-up file's vorpix_odbc_password applies)\n"
    "  --account    as root: the account that owns and serves the site (default: the owner of\n"
    "               the folder, else the one the backup names)\n"
    "  --programs   the folder holding vorpix-index (default: this program's own)\n"
    "Exit codes: 0 restored, 2 command line, 3 the backup's start-up file cannot be read, 4 the\n"
    "backup is unfit, 5 a host or program holds the folder, 6 a step failed (the site as it was),\n"
    "7 restored but the search catalog not rebuilt (the command to run named).\n";

}  // namespace

int main(int argc, char** argv) {
    std::string from, install, database, account, programs;
    if (const auto done = tools::backup::readCommandLine(argc, argv, kUsage,
                                                         {{"--from", &from, true},
                                                          {"--install", &install, true},
                                                          {"--database", &database},
                                                          {"--account", &account},
                                                          {"--programs", &programs}}))
        return *done;
    const tools::backup::RestoreOrder order{from, install, database, account, programs};
    return tools::backup::runToItsEnd("vorpix-restore", [&] { tools::backup::restoreBackup(order, std::cout); });
}
