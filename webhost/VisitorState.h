// VisitorState.h - the visitor's login state on pages the library does not assemble: the host's
// own pages in the site's frame, the search's results page, and the site's HTML files.
//
// Such a page marks what it shows to a visitor who is logged in, and what to one who is not, as
// the site's templates do: the blocks "vorpix_userLoggedIn" and "vorpix_noUserLoggedIn" (from
// "<!--!NAME_start!-->" to "<!--!NAME_end!-->"). The block of the other state goes, markers and
// all; the visitor's own stays. A visitor is logged in when his session holds a user name
// (Session "vrx_username"), as the page server reads it.
#pragma once

#include <filesystem>
#include <string>

namespace webhost {

class Exchange;

// True when the visitor's live session holds a logged-in visitor. Starts no session.
bool visitorLoggedIn(Exchange& ex);

// `html` with the blocks of the state the visitor is not in removed.
std::string showVisitorState(std::string html, bool loggedIn);

// True when `html` carries a block of either state.
bool showsVisitorState(const std::string& html);

// Sends `file` of the web root when it is an HTML page that carries a block of either state, the
// visitor's state shown; false (nothing sent) for any other file.
bool sendPageWithVisitorState(Exchange& ex, const std::filesystem::path& file);

}  // namespace webhost
