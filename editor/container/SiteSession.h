// SiteSession.h - the administrator's session on a served site that the container works for:
// taken from the site's login page, or given as a session already open there and checked.
//
// The editor's uploads go to the site's receive page under that session, and the list of the
// site's pictures comes from its picture list page; the session travels as the page's cookie
// "name=value". A refused login, a session the site no longer knows and a site that cannot be
// reached each give a clear sentence, and no session.
#pragma once

#include <string>

namespace scrivane::container {

struct SiteLogin {
    std::string site;      // the site's address, "http://host:port"
    std::string user;      // an administrator's name, to log in with `password`
    std::string password;
    std::string session;   // or the id of a session already open on the site
};

// The site's own addresses the container uses.
std::string SiteRoot(const std::string& site);
std::string SiteLoginPage(const std::string& site);
std::string SiteReceivePage(const std::string& site);
// The pictures of the site whose code is `siteCode`, as a WDDX packet.
std::string SitePicturesPage(const std::string& site, const std::string& siteCode);

// The session's cookie in `cookie`; false with the reason in `error`.
bool OpenSiteSession(const SiteLogin& login, std::string& cookie, std::string& error);

// True while the site still knows the session of `cookie` as an administrator's; false with the
// reason in `error` (expired or ended, the site restarted, or the site not reachable).
bool SiteSessionAlive(const std::string& site, const std::string& cookie, std::string& error);

// The packet of the site's pictures in `packet` (the site's registered pictures that the
// session's administrator may use); false with the reason in `error`: no site of that code, a
// site the administrator may not work in, a packet larger than the editor takes (32 MB), or the
// site's own failure.
bool FetchSitePictures(const std::string& site, const std::string& siteCode, const std::string& cookie,
                       std::string& packet, std::string& error);

}  // namespace scrivane::container
