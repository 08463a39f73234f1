// DemoInstallation.h - the small demo installation that scripts/run serves and the end-to-end
// tests run against.
//
// prepareDemoInstallation runs the installation wizard's run without a window, with the demo site
// on SQLite (the wizard's folders, start-up file, schema, initial rows, vocabulary and the
// administrator "sa" with the password "demo"), then adds the rows the end-to-end tests use to
// the wizard's website 01 in English, whose pages 1 (Home) and 2 (About) it keeps:
//
//   id  tree path    page
//    1  01.en        Home (the wizard's), public; links to other pages and to a document; metadata
//    2  01.en.01     About (the wizard's; inherits public access)
//    3  01.en.02     News, a folder shown as its first child
//    4  01.en.02.01  First news
//    5  01.en.03     Members, secured for the visitor group "Members" (login page 6)
//    6  01.en.04     Log in, the visitor login form
//    7  01.en.05     Coming soon, online only from 2099-12-31 (offline today)
//    8  01.en.06     Guest book, an application page (public address /apps/guestbook.html)
//    9  01.en.07     Switched off, published but off line
//   10  01.en.08     Draft, in the design copy only (never published)
//   11  01.en.09     Search, the site search's page
//
// Visitor "ann" with password "demo" (stored as a salted hash) belongs to "Members" (group 2,
// beside the wizard's groups 0 and 1). The document folder 001 of the site is secured for
// "Members" as well; its top folder is public. Visitor access control and document security are
// on; the default page is 1. An earlier demo is replaced whole; a folder that is neither empty nor
// an installation the wizard or an earlier demo made is refused, so a real site is never
// overwritten. A failure raises (ComError from the data layer, std::runtime_error otherwise) and
// leaves no database.
#pragma once

#include <filesystem>
#include <memory>

namespace platform::ado {
class Connection;
}

namespace webhost::demo {

// Where the demo's files lie in the source tree.
std::filesystem::path demoFiles();

void prepareDemoInstallation(const std::filesystem::path& folder, const std::filesystem::path& files = demoFiles());

// Every row of an installation's SQLite database copied into the empty database `to` (another
// engine's), its schema made first, in one transaction: the same demo served from PostgreSQL.
// Returns the number of rows copied; raises the data layer's error.
long copyDatabase(const std::filesystem::path& sqliteFile, const std::shared_ptr<platform::ado::Connection>& to);

// Page ids of the demo, for the tests and the benchmark.
namespace page {
inline constexpr int home = 1, about = 2, news = 3, firstNews = 4, members = 5, login = 6, comingSoon = 7,
                     guestbook = 8, switchedOff = 9, draft = 10, search = 11;
}

}  // namespace webhost::demo
