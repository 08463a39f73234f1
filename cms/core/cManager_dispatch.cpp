// cManager_dispatch.cpp - the members a host calls by name on a manager it created by ProgID:
// the login and logout of the login page, what the editor's picture list asks (whether a site
// exists, its websites, the administrator's edit scope there, the site's registered images), and
// the repetition of a file the editor's receive page stored on the other servers.
#include "cms/core/cManager.h"

#include "cms/core/MemberTable.h"

namespace vorpix {

using platform::com::Variant;

namespace {

using namespace byname;

const MemberTable<cManager>& members() {
    static const MemberTable<cManager> table({
        {"connect", [](cManager& m, Args& a) { return m.connect(required(a, 0)), Variant(); }},
        {"login", [](cManager& m, Args& a) { return Variant(m.login(text(a, 0, ""), text(a, 1, ""))); }},
        {"logout", [](cManager& m, Args&) { return m.logout(), Variant(); }},
        {"isSite", [](cManager& m, Args& a) { return Variant(m.isSite(text(a, 0))); }},
        {"getWebsites", [](cManager& m, Args& a) { return m.getWebsites(text(a, 0, "")); }},
        {"getLoginScope", [](cManager& m, Args& a) { return Variant(m.getLoginScope(text(a, 0), text(a, 1), text(a, 2))); }},
        {"getImageList", [](cManager& m, Args& a) { return m.getImageList(text(a, 0), text(a, 1, "")); }},
        {"replicateFile", [](cManager& m, Args& a) {
             return Variant(m.replicateFile(text(a, 0), flag(a, 1, false), flag(a, 2, false)));
         }},
    });
    return table;
}

}  // namespace

Variant cManager::call(std::string_view name, std::vector<Variant>& args) { return members().call(*this, name, args); }

}  // namespace vorpix
