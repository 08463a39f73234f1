// DemoSite.h - what the demo site holds beyond its data script: the rows of its pages (news,
// members, log in, an offline and a switched-off page, a guest book, a draft, search), its menu
// and newsflash, the visitor "ann" (password "demo") of the group Members, its settings, the two
// pictures of its picture library (Harbour, and Lighthouse in the folder Coast), and the
// search's mirror of its live pages. The wizard's demo run and the demo of scripts/run are made
// by the same run, so they are one site:
//
//   id  tree path    page
//    1  01.en        Home, public; links to other pages and to a document; metadata
//    2  01.en.01     About (inherits public access)
//    3  01.en.02     News, a folder shown as its first child
//    4  01.en.02.01  First news
//    5  01.en.03     Members, secured for the visitor group "Members" (login page 6)
//    6  01.en.04     Log in, the visitor login form
//    7  01.en.05     Coming soon, online only from 2099-12-31 (offline today)
//    8  01.en.06     Guest book, an application page (public address /apps/guestbook.html)
//    9  01.en.07     Switched off, published but off line
//   10  01.en.08     Draft, in the design copy only (never published)
//   11  01.en.09     Search, the site search's page
#pragma once

#include <filesystem>
#include <memory>

#include "platform/ado/Connection.h"

namespace tools::setup {

// Adds the rows on `connection` (inside the caller's transaction); raises the data layer's error.
void addDemoRows(const std::shared_ptr<platform::ado::Connection>& connection);

// Writes the search's mirror of the live pages and its catalog for the installation in `folder`
// (whose global.asa is written), as publishing leaves them; raises on failure.
void writeDemoSearchMirror(const std::filesystem::path& folder, const std::shared_ptr<platform::ado::Connection>& connection);

}  // namespace tools::setup
