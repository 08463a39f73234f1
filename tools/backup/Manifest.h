// Manifest.h - what a backup holds, written beside it as the file "manifest".
//
// A backup is a folder: "manifest", the site's folder as "site/" and the database, as the two
// SQLite files "vorpix.db" and "vorpix-audit.db" or PostgreSQL's dump "vorpix.dump". The manifest
// is lines "key: value" and opens with the format's version:
//     format: 2
//     made: 2027-01-31T02:00:00Z
//     site: /srv/vorpix/site
//     account: vorpix
//     engine: SQLite
//     database: vorpix.db vorpix-audit.db
//     files: 812
//     bytes: 10482113
//     left out: search/catalog (the restore rebuilds it)
// Format 1, the earlier backups, has no manifest: the folder as "site.tar" (its entries "./..."
// or "site/..."), beside the same database files; a restore reads those too.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/ado/Engine.h"

namespace tools::backup {

inline constexpr int kBackupFormat = 2;
inline constexpr const char* kManifestFile = "manifest";
inline constexpr const char* kSiteFolder = "site";
inline constexpr const char* kEarlierSiteArchive = "site.tar";
inline constexpr const char* kMainCopy = "vorpix.db";
inline constexpr const char* kApartCopy = "vorpix-audit.db";
inline constexpr const char* kDump = "vorpix.dump";

struct Manifest {
    int format = kBackupFormat;
    std::string made;     // UTC, ISO 8601
    std::string site;     // the folder saved, as the backup found it
    std::string account;  // the owner of that folder
    platform::ado::Engine engine = platform::ado::Engine::SQLite;
    std::uintmax_t files = 0, bytes = 0;  // of site/
    std::vector<std::string> leftOut;     // what site/ leaves out, and why
};

std::string manifestText(const Manifest& manifest);

// The manifest of the backup folder `backup`; a folder of the earlier format gives format 1 with
// the engine its database files tell. Raises Refusal (BackupUnfit) naming what is missing or
// which format it is when no step of this program reads it.
Manifest readManifest(const std::filesystem::path& backup);

}  // namespace tools::backup
