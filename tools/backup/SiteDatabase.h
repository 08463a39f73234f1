// SiteDatabase.h - the database of an installation as its own start-up file names it.
//
// The backup and restore programs take the engine and the database from the installation's
// global.asa (vorpix_odbc, vorpix_odbc_user, vorpix_odbc_password, vorpix_odbc_timeout), as the
// host does; a connection text given on the command line replaces the file's vorpix_odbc, the
// file's login still applying (a password never stands on a command line: a text given with one
// is refused). A SQLite file named relatively lies in the installation.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "cms/core/GlobalAsa.h"
#include "platform/ado/DataSource.h"
#include "platform/ado/Engine.h"

namespace tools::backup {

struct SiteDatabase {
    platform::ado::Engine engine = platform::ado::Engine::SQLite;
    platform::ado::DataSource source;       // as a program opens it
    std::filesystem::path mainFile, apartFile;  // SQLite: the database's two files, absolute
};

// The settings of <install>/global.asa; raises Refusal (Installation) naming the file and why
// it cannot be read.
std::vector<vorpix::StartupSetting> startupSettingsOf(const std::filesystem::path& install);

// The database that `settings` (the start-up file of `install`) name, or `override` when it is
// not empty. Raises Refusal (Installation) when no database is named or the text names no engine,
// (CommandLine) when `override` holds a password.
SiteDatabase siteDatabaseOf(const std::filesystem::path& install, const std::vector<vorpix::StartupSetting>& settings,
                            const std::string& override);

}  // namespace tools::backup
