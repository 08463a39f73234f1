// Restore.h - a backup made by vorpix-backup (or by the earlier scripts) put back into a folder,
// never removing what it cannot put back.
//
// The folder given is taken as normalFolder says (a final "/", "..", links resolved and said). A
// folder that is there must be an installation (or empty), and no host or program may hold it
// (InstallationUse.h): the restore refuses, naming who holds it. The new folder is made in full
// and checked (every file the manifest counts, the start-up file, the SQLite files' soundness)
// in a private folder on the same file system as the folder restored into, beside it, and put
// in its place in one exchange (FolderSwap.h), the old one removed only then; a folder that is a
// mount point keeps its place, and its content is replaced once the new content is whole, with
// a note standing meanwhile that keeps hosts off it (kUnfinishedNote) and names the run to do
// again. Before anything runs on the new folder its start-up file names it relatively ("."),
// and its database: SQLite's files inside it; on PostgreSQL the database given (which must be
// given for a copy restored elsewhere than the folder saved, since its start-up file names the
// live one), else the one the saved start-up file names. PostgreSQL's restore runs in one
// transaction: a failing one leaves the database as it was. Then the search catalog is rebuilt
// by vorpix-index, as the site's account.
#pragma once

#include <filesystem>
#include <ostream>
#include <string>

namespace tools::backup {

struct RestoreOrder {
    std::filesystem::path from;      // the backup folder
    std::filesystem::path install;   // the folder to restore into
    std::string database;            // PostgreSQL: the database to restore into (no password in it)
    std::string account;             // root only: the account that owns and serves the site
    std::filesystem::path programs;  // the folder holding vorpix-index
};

// Restores, saying what it does on `say`; raises Refusal naming the cause, the site left as it
// was before (or, for IndexFailed, restored but not yet searchable).
void restoreBackup(const RestoreOrder& order, std::ostream& say);

}  // namespace tools::backup
