// InstallationUse.h - the hosts that serve an installation folder and the programs that write
// into it keep out of each other's way.
//
// A host reads the site's settings once, when it starts (global.asa and the VORPIX_SETUP rows,
// among them the extranet and the document security), so a program that replaces them under a
// running host (the installation wizard, the demo builder, the upgrade) would leave it serving the
// site by settings the site no longer has, and a host started while such a program is under way
// would read them half written. Serving and writing therefore exclude each other: several hosts
// may serve one folder, one program at a time writes into it, and neither begins while the other
// holds the folder. Each holds a lock on the installation folder itself
// (platform/win32/FileLock.h) for as long as it uses it, so a program that ends, however it ends,
// lets go of it, and nothing is written into the folder for it.
//
// A writer may leave a note that outlives its hold, the file ".vorpix-unfinished" in the folder:
// the folder is not fit to be served until a later writer clears it (an upgrade that stopped
// before its end leaves the site half copied). Hosts refuse such a folder.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

#include "platform/win32/FileLock.h"

namespace vorpix {

inline constexpr std::string_view kUnfinishedNote = ".vorpix-unfinished";

enum class FolderUse {
    Free,        // nobody else holds the folder
    Served,      // one or more hosts serve it
    Written,     // another program writes into it
    Unfinished,  // a writer left a note: not to be served (see `note`)
};

struct InstallationUse {
    platform::win32::FileLock lock;         // what this user holds; nothing when refused
    FolderUse refusedBy = FolderUse::Free;  // why it was refused
    std::string note;                       // the writer's note, for Unfinished
    bool servedElsewhere = false;           // a host's hold: other hosts served the folder already
    bool refused() const { return refusedBy != FolderUse::Free; }
};

// A host's hold on the folder it serves: refused while a program writes into it or a writer's
// note stands. A folder that cannot be locked at all is served without a hold. Says whether other
// hosts held the folder already (two hosts starting at the same moment may each miss the other).
InstallationUse serveInstallation(const std::filesystem::path& folder);

// A writer's hold: refused while hosts serve the folder or another program writes into it. A
// folder that does not exist (yet) gives no hold: nobody can be using it.
InstallationUse writeInstallation(const std::filesystem::path& folder);

// For the writer that holds the folder: leaves `text` as its note (written whole or not at all),
// or clears the note when `text` is empty. False when it cannot be written or removed.
bool leaveNote(const std::filesystem::path& folder, const std::string& text);

}  // namespace vorpix
