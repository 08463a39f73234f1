// ServerFolders.h - the installation folder of every server of the installation, each with the
// name of its server, as a change that must reach all of them walks them.
//
// This installation's own folder comes first, named by this computer's name; in a load-balanced
// installation (the share name vorpix_loadBalancing_shareName set) each other server of
// VORPIX_SERVERS follows in name order, as its share is mounted here (FilesInternal.h). The row
// that names this computer is this installation and is passed over, and so is a server whose
// name is no plain name: no folder can ever be reached for it. Whether a share can be reached
// now is left to the caller (its folder exists).
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/asp/Application.h"
#include "platform/com/Variant.h"

namespace vorpix::files {

struct ServerFolder {
    std::string server;  // the server's name (this computer's for this installation's folder)
    std::string root;    // the folder as this process reaches it, ending in "/"
    bool here = false;   // this installation's own folder
};

// Reads the servers on `connection`; raises what the query raises. Without an installation
// folder setting the list is empty.
std::vector<ServerFolder> serverFolders(const platform::asp::Application& application,
                                        const platform::com::Variant& connection);

// The folder of the server named `server` (letter case ignored) among `folders`.
std::optional<ServerFolder> folderOf(const std::vector<ServerFolder>& folders, std::string_view server);

// The place of a path of this installation in the server's folder; "" when the path does not lie
// below this installation's folder.
std::string onServer(const platform::asp::Application& application, const ServerFolder& folder,
                     std::string_view localPath);

}  // namespace vorpix::files
