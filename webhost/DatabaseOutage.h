// DatabaseOutage.h - telling a database that is away for a moment from a fault of the site.
//
// A request that fails because the database cannot be reached or cannot write (the server
// stopped, killed or restarting, out of connections, its disk full, the file locked or unreadable)
// is answered 503 with the page that says the site is unavailable for a moment, and the log says
// what the engine said; the next request borrows a fresh connection, so the host recovers by
// itself. Every other failure stays a 500. The engines' own messages are what tells them apart:
// the data layer passes them on unchanged (AdoError.h), and the library's error wrappers keep
// them in their text.
#pragma once

#include <string_view>

namespace webhost {

// True when an error's text (a ComError's description) says the database is unavailable.
bool isDatabaseOutage(std::string_view errorText);
// True when it says more: the server is silent (it took no connection, or said nothing in the
// middle of a statement, for the wait), as a frozen server or a cut cable leaves it, so that
// every request would wait as long (ConnectionPool.h).
bool isDatabaseSilent(std::string_view errorText);

}  // namespace webhost
