// InstallationPaths.h - an installation's start-up file must not lead into another installation.
//
// global.asa may name the SQLite file and the installation folder by absolute paths (the wizard
// writes them so). A copy of the folder (a backup restored elsewhere, a folder copied by hand)
// whose start-up file still names the original's would serve, index and mail the original's
// database and files while it looks like the copy. Every program that takes an installation's
// settings (the web host, vorpix-index, the mailing job) asks this first and refuses to go on.
//
// An installation is a folder holding global.asa (at its top, or in its wwwroot/) or the mark the
// wizard and the demo builder leave (.vorpix-install). A path lies in the installation whose
// folder is the nearest one above it; a path below no installation (a SQLite file kept in
// /var/lib) is no other installation's. Paths that lie in the installation itself, however they
// are written (absolute, relative, through a link), are fine: installations whose start-up files
// name their own folder absolutely keep working where they are.
#pragma once

#include <filesystem>
#include <string>

namespace vorpix {

// Why the installation in `installation` cannot be used with `installPath` (vorpix_install_path)
// and `dataSource` (vorpix_odbc) of its start-up file: the one of them that lies in another
// installation, that installation, and what to write instead; "" when neither does. Relative
// paths are read from `installation`; an empty install path and a data source other than a SQLite
// file are not looked at.
std::string pathsInAnotherInstallation(const std::filesystem::path& installation, const std::string& installPath,
                                       const std::string& dataSource);

}  // namespace vorpix
