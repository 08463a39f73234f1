// cManager_dispatch.cpp - the members a host calls by name on a manager it created by ProgID:
// the login and logout of the login page, what the editor's picture list and uploads ask (the
// sites, whether a site exists, its websites, the administrator's edit scope there, the site's registered images), and
// the repetition of a file the editor's receive page stored on the other servers.
#include "cms/core/cManager.h"

#include "platform/com/ComError.h"
#include "platform/com/NoCase.h"
#include "platform/vb/Conversions.h"

namespace vorpix {

using platform::com::Variant;

Variant cManager::call(std::string_view name, std::vector<Variant>& args) {
    using platform::com::iequals;
    if (iequals(name, "connect") && args.size() == 1) {
        connect(args[0]);
        return {};
    }
    if (iequals(name, "login") && args.size() <= 2) {
        std::string username = args.size() > 0 ? platform::vb::TextOf(args[0]) : "";
        std::string password = args.size() > 1 ? platform::vb::TextOf(args[1]) : "";
        return Variant(login(username, password));
    }
    if (iequals(name, "logout") && args.empty()) {
        logout();
        return {};
    }
    auto text = [&](std::size_t i) { return i < args.size() ? platform::vb::TextOf(args[i]) : std::string(); };
    if (iequals(name, "isSite") && args.size() == 1) return Variant(isSite(text(0)));
    if (iequals(name, "getSites") && args.empty()) return getSites();
    if (iequals(name, "getWebsites") && args.size() <= 1) return getWebsites(text(0));
    if (iequals(name, "getLoginScope") && args.size() == 3) return Variant(getLoginScope(text(0), text(1), text(2)));
    if (iequals(name, "getImageList") && args.size() >= 1 && args.size() <= 2) return getImageList(text(0), text(1));
    if (iequals(name, "replicateFile") && args.size() >= 1 && args.size() <= 3) {
        auto flag = [&](std::size_t i) { return i < args.size() && platform::vb::CBool(args[i]); };
        return Variant(replicateFile(text(0), flag(1), flag(2)));
    }
    platform::com::raise(platform::com::err::NotSupported);
}

}  // namespace vorpix
