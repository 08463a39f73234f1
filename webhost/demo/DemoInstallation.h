// DemoInstallation.h - the small demo installation that scripts/run serves and the end-to-end
// tests run against.
//
// prepareDemoInstallation runs the installation wizard's run without a window, with the demo site
// on SQLite (the wizard's folders, start-up file, schema, initial rows, vocabulary, the demo's own
// pages, modules, visitor and search mirror of tools/setup/DemoSite.h, and the administrator "sa"
// with the password "demo"): the same site the wizard installs as its demo.
//
// An earlier demo is replaced whole; any other folder that is not empty is refused, so a real
// site is never overwritten: an installation the wizard made (its marker says so, where the
// demo's says the demo builder made it), a folder of another program, and a demo that a host is
// serving. A failure raises (ComError from the data layer,
// std::runtime_error otherwise) and leaves no database.
#pragma once

#include <filesystem>
#include <memory>
#include <string>

namespace platform::ado {
class Connection;
}

namespace webhost::demo {

// Where the demo's files lie in the source tree.
std::filesystem::path demoFiles();

// `database` empty: the demo's database is the SQLite file vorpix.db of the folder. Otherwise a
// PostgreSQL connection text (as the wizard takes one): the demo's tables are made in that
// database, which must hold none yet (a database with them is refused, and keeps them).
void prepareDemoInstallation(const std::filesystem::path& folder, const std::filesystem::path& files = demoFiles(),
                             const std::string& database = {});

// Every row of an installation's SQLite database copied into the empty database `to` (another
// engine's), its schema made first, in one transaction, then the server's planner figures
// gathered as an installation gathers them: the same demo served from PostgreSQL. Returns the number of rows copied; raises the data layer's error.
long copyDatabase(const std::filesystem::path& sqliteFile, const std::shared_ptr<platform::ado::Connection>& to);

// Page ids of the demo, for the tests and the benchmark.
namespace page {
inline constexpr int home = 1, about = 2, news = 3, firstNews = 4, members = 5, login = 6, comingSoon = 7,
                     guestbook = 8, switchedOff = 9, draft = 10, search = 11;
}

}  // namespace webhost::demo
