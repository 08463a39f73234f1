// cManager_replication.cpp - repeating a file or folder change on the other servers of a
// load-balanced installation, through the share that exposes each server's installation folder.
//
// The servers are the rows of VORPIX_SERVERS, read on a connection of the member's own, in name
// order; the row naming this computer (trimmed, any case) is skipped. Each server's share is a
// mounted folder (FilesInternal.h); the work on it is confined to that folder, so no name read
// from the database or a path can lead outside it. A server whose name is no plain name, or
// whose share cannot be reached, is passed over; failures on a server are never reported. A file
// copy that a server did not take leaves a mark (PendingCopies.h), so the host's next start sends it.
#include "cms/core/cManager.h"

#include <filesystem>

#include "cms/core/OwnConnection.h"
#include "cms/files/FilesInternal.h"
#include "cms/files/PendingCopies.h"
#include "cms/files/ServerFolders.h"
#include "platform/ado/Recordset.h"
#include "platform/asp/Application.h"
#include "platform/asp/Server.h"
#include "platform/asp/Session.h"
#include "platform/com/ComError.h"
#include "platform/com/NoCase.h"
#include "platform/com/PassedOver.h"
#include "platform/fso/FileSystemObject.h"
#include "platform/fso/FolderLevels.h"
#include "platform/vb/Conversions.h"
#include "platform/vb/Strings.h"
#include "platform/win32/WorkFile.h"

namespace vorpix {

namespace vb = platform::vb;
namespace fs = std::filesystem;
using platform::ado::Recordset;
using platform::com::Variant;

namespace {

std::string shareName(const platform::asp::Application& application) {
    return vb::Trim(vb::TextOf(application.Value("vorpix_loadBalancing_shareName")));
}

// Sets the request's time-out from a session value when the value is a number.
void setScriptTimeout(platform::asp::Server* server, platform::asp::Session* session, const char* key) {
    if (!server || !session) return;
    Variant value = session->Value(key);
    if (value.isEmpty() || !vb::IsNumeric(value)) return;
    server->SetScriptTimeout(vb::CLng(value));
}

}  // namespace

bool cManager::forOtherServers(const std::function<void(const std::string& shareFolder)>& work) {
    std::shared_ptr<platform::ado::Connection> own;
    std::vector<files::ServerFolder> folders;
    try {
        setScriptTimeout(server_.get(), session_.get(), "vorpix_scriptTimeout_long");
        own = openOwnConnection(*application_);
        folders = files::serverFolders(*application_, Variant(own));
        own->Close();
    } catch (...) {
        try {
            if (own) own->Close();
        } catch (...) {
            platform::com::passOver("the connection is left to close with its session");
        }
        return false;
    }
    for (const auto& folder : folders) {
        if (folder.here) continue;
        try {
            work(folder.root);
        } catch (...) {
            platform::com::passOver("the other servers still get the work");
        }
    }
    try {
        setScriptTimeout(server_.get(), session_.get(), "vorpix_scriptTimeout_normal");
    } catch (...) {
        platform::com::passOver("the script keeps its long time-out");
    }
    return true;
}

bool cManager::replicateFile(std::string_view file, bool overwrite, bool del) {
    try {
        if (shareName(*application_).empty()) return false;
        std::string path = files::normalized(file), folder, name;
        if (!files::splitPath(path, folder, name)) return false;
        const std::string install = files::installFolder(*application_);
        auto relative = install.empty() ? std::nullopt : files::below(folder, install);
        if (!relative || !files::plainName(name)) return false;
        const std::string local = install + (relative->empty() ? "" : *relative + "/") + name;
        bool missed = false;  // a server that did not get its copy, which the next start of the host sends
        const bool listed = forOtherServers([&](const std::string& root) {
            platform::fso::FileSystemObject share{fs::path(root)};
            if (!share.FolderExists(root)) {  // the share cannot be reached
                missed = !del && !files::hasWildcard(name);
                return;
            }
            const std::string remoteFolder = root + (relative->empty() ? "" : *relative + "/");
            if (del) {
                try {
                    if (!files::hasWildcard(name)) {
                        if (share.FileExists(remoteFolder + name)) share.DeleteFile(remoteFolder + name, true);
                    } else if (share.FolderExists(remoteFolder)) {
                        share.DeleteFile(remoteFolder + name, true);
                    }
                } catch (...) {
                    platform::com::passOver("the file stays on that server");
                }
                return;
            }
            if (files::hasWildcard(name)) return;  // a copy always names one file
            try {
                // What cannot be made is found missing below and told as missed.
                try {
                    platform::fso::makeFolderLevels(share, root, root + *relative);
                } catch (const platform::com::ComError&) {
                    platform::com::passOver("a folder that cannot be made is found missing and told below");
                }
                if (!share.FolderExists(remoteFolder)) {
                    missed = true;
                    return;
                }
                if (!overwrite && share.FileExists(remoteFolder + name)) return;
                // Both ends resolved by their own confined objects: the source here, the target on
                // the share. The copy appears there whole or not at all: a process killed during
                // it leaves a work file (swept when that server starts), never a partial file.
                platform::fso::FileSystemObject here{fs::path(install)};
                platform::win32::copyWholeFile(here.resolve(local), share.resolve(remoteFolder + name),
                                               overwrite ? platform::win32::Naming::Replace
                                                         : platform::win32::Naming::Exclusive);
            } catch (...) {
                missed = true;
            }
        });
        std::error_code ec;
        if (missed && fs::is_regular_file(local, ec)) {
            std::string why;  // like a failure on a server, a mark that cannot be written is not reported
            files::leavePendingCopy(install, local, why);
        }
        return listed;
    } catch (...) {
        return false;
    }
}

bool cManager::replicateFolder(std::string_view dir, bool del) {
    try {
        if (shareName(*application_).empty()) return false;
        std::string path = files::normalized(dir);
        if (path.empty()) return false;
        const std::string install = files::installFolder(*application_);
        auto relative = install.empty() ? std::nullopt : files::below(path, install);
        if (!relative) return false;
        return forOtherServers([&](const std::string& root) {
            platform::fso::FileSystemObject share{fs::path(root)};
            if (!share.FolderExists(root)) return;
            if (del) {
                // Never the share's root: that is the other server's whole installation.
                if (relative->empty() || files::hasWildcard(*relative)) return;
                if (share.FolderExists(root + *relative)) share.DeleteFolder(root + *relative, true);
                return;
            }
            platform::fso::makeFolderLevels(share, root, root + *relative);
        });
    } catch (...) {
        return false;
    }
}

}  // namespace vorpix
