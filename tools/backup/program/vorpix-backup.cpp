// vorpix-backup - saves an installation's folder and its database into a backup folder.
//   vorpix-backup --install <folder> [--to <backup folder>] [--database <connection text>]
//   vorpix-backup --help
// Exit codes: 0 saved, 2 command line, 3 the installation or its database cannot be read (nothing
// saved), 6 a step failed (nothing saved under the backup's name).
#include <ctime>
#include <iostream>
#include <string>

#include "tools/backup/Backup.h"
#include "tools/backup/ProgramRun.h"

namespace {

constexpr const char* kUsage =
    "usage: vorpix-backup --install <folder> [--to <backup folder>] [--database <connection text>]\n"
    "Saves the installation in <folder> (the folder holding global.asa) and its database into\n"
    "<backup folder> (default /var/backups/vorpix/<today, YYYY-MM-DD>), readable by its owner only.\n"
    "The database is the one global.asa names (vorpix_odbc): SQLite's two files as one consistent\n"
    "state each, PostgreSQL's by pg_dump (its password in a private password file, never on a\n"
    "command line). The folder is copied without the database files and without the search\n"
    "catalog, which vorpix-restore rebuilds; a file changing while it is read is named. The backup\n"
    "is written under a private name and takes its own only once whole: a backup that cannot hold\n"
    "the database fails (exit 3 or 6) and leaves what was there under the name.\n"
    "  --database   a connection text in place of global.asa's vorpix_odbc (no password in it:\n"
    "               the start-up file's vorpix_odbc_user and vorpix_odbc_password apply)\n"
    "Exit codes: 0 saved, 2 command line, 3 the installation or its database cannot be read\n"
    "(nothing saved), 6 a step failed (nothing saved under the backup's name).\n";

std::string today() {
    const std::time_t t = std::time(nullptr);
    std::tm tm{};
    ::localtime_r(&t, &tm);
    char text[16];
    std::strftime(text, sizeof text, "%Y-%m-%d", &tm);
    return text;
}

}  // namespace

int main(int argc, char** argv) {
    std::string install, to, database;
    if (const auto done = tools::backup::readCommandLine(
            argc, argv, kUsage, {{"--install", &install, true}, {"--to", &to}, {"--database", &database}}))
        return *done;
    const tools::backup::BackupOrder order{install, to.empty() ? "/var/backups/vorpix/" + today() : to, database};
    return tools::backup::runToItsEnd("vorpix-backup", [&] { tools::backup::makeBackup(order, std::cout); });
}
