// cManager_dispatch.cpp - the members a host calls by name on a manager it created by ProgID.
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
    platform::com::raise(platform::com::err::NotSupported);
}

}  // namespace vorpix
