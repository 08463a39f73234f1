// SiteStanding.h - whether the administrator of a request's session may work in a site.
//
// The site must exist: a code of two digits (anything else is no site, and never reaches the
// library or a folder path) with its row, as the library answers it; and the session's login must be allowed to edit pages somewhere on one of the
// site's websites ("sa" everywhere). A session whose login was ended or taken over holds no
// rights, so it stands in no site. The editor's routes that take "?site=NN" (its uploads and its
// picture list) ask here, so an administrator of one site never reads or fills another's folder.
#pragma once

#include <string>

namespace webhost {

class LibraryManager;

enum class SiteStanding { NoSuchSite, NotTheSessions, TheSessions };

SiteStanding siteStanding(LibraryManager& manager, const std::string& site);

// The standing in what all sites share (the picture folder's root): TheSessions when the
// session's administrator may work in at least one site, else NotTheSessions. A login with no
// role, or a session whose login was ended, taken over or deleted, stands nowhere.
SiteStanding anySiteStanding(LibraryManager& manager);

// The HTTP status of a refusal: 404 for no such site, 403 for a site that is not the session's,
// 0 when the session's administrator may work there.
int refusalStatus(SiteStanding standing);

}  // namespace webhost
