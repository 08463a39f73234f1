// Backup.h - a backup of an installation: its folder and its database, one consistent state of
// each, whatever runs beside it.
//
// The database is the one the installation's start-up file names (SiteDatabase.h). SQLite's two
// files are copied by the engine itself (VACUUM INTO), which reads one state of a database being
// written and waits out a writer's lock; PostgreSQL's by pg_dump, which reads one state of the
// whole database while the hosts go on, its password in a password file, never on its command
// line. A database that is not there, or cannot be read, fails the backup: no backup is ever
// made without its data. The folder is copied as TreeCopy.h says, without the database files and
// without the search catalog, which a restore rebuilds. Everything is written into a private
// folder beside the backup's (mode 0700) and renamed to its name once whole, so the name holds a
// whole backup or none; a backup that was there under that name before is replaced only then.
// The private folder is held (FileLock.h) while it is written: what a stopped run left is
// removed by the next backup of the same name.
#pragma once

#include <filesystem>
#include <ostream>
#include <string>

#include "tools/backup/Manifest.h"

namespace tools::backup {

struct BackupOrder {
    std::filesystem::path install;  // the installation folder (holding global.asa)
    std::filesystem::path to;       // the backup folder to make
    std::string database;           // a connection text in place of the start-up file's; empty: the file's
};

// Makes the backup, saying what it does on `say`; raises Refusal naming the cause when it
// cannot, with nothing left under the backup's name but what was there before.
Manifest makeBackup(const BackupOrder& order, std::ostream& say);

// What a backup's copy of the folder leaves out of `relative` (a path inside the installation):
// the database files beside the SQLite file `databaseFile` when it lies in the folder, the
// search catalog, and what an interrupted restore left.
bool leftOutOfBackup(const std::filesystem::path& relative, const std::filesystem::path& install,
                     const std::filesystem::path& databaseFile);

}  // namespace tools::backup
