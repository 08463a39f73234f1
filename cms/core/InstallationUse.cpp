// InstallationUse.cpp - the shared and exclusive holds on an installation's mark.
#include "cms/core/InstallationUse.h"

namespace vorpix {

namespace fs = std::filesystem;
using platform::win32::FileLock;
using platform::win32::LockKind;

InstallationUse serveInstallation(const fs::path& folder) {
    InstallationUse use;
    std::error_code ec;
    auto lock = FileLock::tryTake(folder / kInUseMark, LockKind::Shared, ec);
    if (ec) return use;
    if (!lock) {
        use.refusedBy = FolderUse::Written;
        return use;
    }
    if (std::string note = lock->text(); !note.empty()) {
        use.refusedBy = FolderUse::Unfinished;
        use.note = std::move(note);
        return use;
    }
    use.lock = std::move(*lock);
    return use;
}

InstallationUse writeInstallation(const fs::path& folder) {
    InstallationUse use;
    std::error_code ec;
    if (!fs::is_directory(folder, ec)) return use;
    auto lock = FileLock::tryTake(folder / kInUseMark, LockKind::Exclusive, ec);
    if (lock) {
        use.lock = std::move(*lock);
        return use;
    }
    if (ec) return use;  // a folder the program cannot write into fails it on its own terms
    // Held: a shared hold is still to be had when only hosts hold it.
    use.refusedBy = FileLock::tryTake(folder / kInUseMark, LockKind::Shared, ec) ? FolderUse::Served : FolderUse::Written;
    return use;
}

}  // namespace vorpix
