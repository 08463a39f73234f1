// SiteStanding.cpp - a site's existence and the session's edit scope on its websites.
#include "webhost/SiteStanding.h"

#include <cctype>

#include "platform/com/Variant.h"
#include "platform/vb/Conversions.h"
#include "webhost/LibraryManager.h"

namespace webhost {

using platform::com::Variant;

SiteStanding siteStanding(LibraryManager& manager, const std::string& site) {
    if (site.size() != 2 || !std::isdigit(static_cast<unsigned char>(site[0])) ||
        !std::isdigit(static_cast<unsigned char>(site[1])))
        return SiteStanding::NoSuchSite;
    if (!platform::vb::CBool(manager.call("isSite", {Variant(site)}))) return SiteStanding::NoSuchSite;
    // getWebsites answers a table (column, row) whose column 1 holds the language, or "" for none.
    const Variant websites = manager.call("getWebsites", {Variant(site)});
    if (!websites.isArray() || websites.asArray().size() < 2 || !websites.asArray()[1].isArray())
        return SiteStanding::NotTheSessions;
    for (const Variant& lang : websites.asArray()[1].asArray()) {
        const Variant scope = manager.call("getLoginScope", {Variant(site), lang, Variant("edit")});
        if (!platform::vb::TextOf(scope).empty()) return SiteStanding::TheSessions;
    }
    return SiteStanding::NotTheSessions;
}

SiteStanding anySiteStanding(LibraryManager& manager) {
    // getSites answers a table (column, row) whose column 0 holds the site codes, or "" for none.
    const Variant sites = manager.call("getSites");
    if (!sites.isArray() || sites.asArray().empty() || !sites.asArray()[0].isArray()) return SiteStanding::NotTheSessions;
    for (const Variant& code : sites.asArray()[0].asArray()) {
        const std::string site = platform::vb::TextOf(code);
        if (!site.empty() && siteStanding(manager, site) == SiteStanding::TheSessions) return SiteStanding::TheSessions;
    }
    return SiteStanding::NotTheSessions;
}

int refusalStatus(SiteStanding standing) {
    switch (standing) {
    case SiteStanding::NoSuchSite: return 404;
    case SiteStanding::NotTheSessions: return 403;
    case SiteStanding::TheSessions: return 0;
    }
    return 403;
}

}  // namespace webhost
