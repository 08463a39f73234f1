// ServerFolders.cpp - this installation's folder and the other servers' shares.
#include "cms/files/ServerFolders.h"

#include "cms/files/FilesInternal.h"
#include "platform/ado/Recordset.h"
#include "platform/com/NoCase.h"
#include "platform/vb/Conversions.h"
#include "platform/vb/Strings.h"
#include "platform/win32/ProcessMark.h"

namespace vorpix::files {

namespace vb = platform::vb;

// Lists where the installation lives on each server and carries local paths over to them.
// serverFolders puts this machine first and then adds the shares of the servers in the table;
// folderOf picks one entry by name, and onServer uses its root to rebuild a path there.
std::vector<ServerFolder> serverFolders(const platform::asp::Application& application,
                                        const platform::com::Variant& connection) {
    std::vector<ServerFolder> out;
    const std::string install = installFolder(application);
    if (install.empty()) return out;
    const std::string self = vb::Trim(platform::win32::computerName());
    out.push_back({self, install, true});
    const std::string share = vb::Trim(vb::TextOf(application.Value("vorpix_loadBalancing_shareName")));
    // Without a share name no other server can be reached, so the table is not even read.
    if (share.empty()) return out;
    platform::ado::Recordset rs;
    rs.Open("select serverName from VORPIX_SERVERS order by serverName", connection);
    for (; !rs.Eof(); rs.MoveNext()) {
        const std::string name = vb::Trim(vb::TextOf(rs.Fields("serverName").Value()));
        // This machine is already in the list. If its name is unknown, no row can be recognised as
        // its own and none is skipped.
        if (!self.empty() && platform::com::iequals(name, self)) continue;
        const std::string root = shareRoot(application, name, share);
        // An empty root means a name that cannot form a folder; such a server is left out.
        if (!root.empty()) out.push_back({name, root, false});
    }
    return out;
}

std::optional<ServerFolder> folderOf(const std::vector<ServerFolder>& folders, std::string_view server) {
    for (const auto& f : folders)
        if (platform::com::iequals(f.server, server)) return f;
    return std::nullopt;
}

std::string onServer(const platform::asp::Application& application, const ServerFolder& folder,
                     std::string_view localPath) {
    const std::string install = installFolder(application);
    const std::string path = lexical(localPath, false);
    if (install.empty() || path.empty()) return "";
    auto rest = below(path, install);
    if (!rest) return "";
    // The root ends in "/" and the rest has none in front, so they join directly:
    // "/srv/www/img/a.gif" under "/srv/www/" becomes "/net/B/web/img/a.gif" for the root
    // "/net/B/web/".
    return folder.root + *rest;
}

}  // namespace vorpix::files
