// InstallationUse.cpp - the shared and exclusive holds on an installation folder, and the note.
#include "cms/core/InstallationUse.h"

#include <fstream>
#include <iterator>

namespace vorpix {

namespace fs = std::filesystem;
using platform::win32::FileLock;
using platform::win32::LockKind;

InstallationUse serveInstallation(const fs::path& folder) {
    InstallationUse use;
    std::error_code ec;
    // Alone when nobody holds the folder: a lock that admits no other is to be had for a moment.
    bool alone = FileLock::tryTake(folder, LockKind::Exclusive, ec).has_value();
    if (ec) return use;
    auto lock = FileLock::tryTake(folder, LockKind::Shared, ec);
    if (ec) return use;
    if (!lock) {
        use.refusedBy = FolderUse::Written;
        return use;
    }
    // Read under the hold: no writer changes the note meanwhile.
    std::ifstream in(folder / kUnfinishedNote, std::ios::binary);
    std::string note((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (!note.empty()) {
        use.refusedBy = FolderUse::Unfinished;
        use.note = std::move(note);
        return use;
    }
    use.lock = std::move(*lock);
    use.servedElsewhere = !alone;
    return use;
}

InstallationUse writeInstallation(const fs::path& folder) {
    InstallationUse use;
    std::error_code ec;
    if (!fs::is_directory(folder, ec)) return use;
    auto lock = FileLock::tryTake(folder, LockKind::Exclusive, ec);
    if (lock) {
        use.lock = std::move(*lock);
        return use;
    }
    if (ec) return use;  // a folder that cannot be locked fails the program on its own terms
    // Held: a shared hold is still to be had when only hosts hold it.
    use.refusedBy = FileLock::tryTake(folder, LockKind::Shared, ec) ? FolderUse::Served : FolderUse::Written;
    return use;
}

bool leaveNote(const fs::path& folder, const std::string& text) {
    std::error_code ec;
    const fs::path note = folder / kUnfinishedNote;
    if (text.empty()) return fs::remove(note, ec) || !ec;
    fs::path temp = note;
    temp += ".new";
    {
        std::ofstream out(temp, std::ios::binary | std::ios::trunc);
        out << text;
        if (!out.flush()) {
            fs::remove(temp, ec);
            return false;
        }
    }
    fs::rename(temp, note, ec);
    if (ec) fs::remove(temp, ec);
    return !ec;
}

}  // namespace vorpix
