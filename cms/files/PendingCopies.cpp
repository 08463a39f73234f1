// PendingCopies.cpp - the marks of copies to the other servers that are still due.
#include "cms/files/PendingCopies.h"

#include <system_error>

#include "platform/win32/TempFiles.h"
#include "platform/win32/WorkFile.h"

namespace vorpix::files {

namespace fs = std::filesystem;

// Writes small mark files below the installation folder, made absolute first so that the mark's
// path does not depend on the working directory.
fs::path pendingCopiesFolder(const fs::path& install) { return fs::absolute(install) / "pending-copies"; }

fs::path leavePendingCopy(const fs::path& install, const std::string& path, std::string& why) {
    const fs::path dir = pendingCopiesFolder(install);
    std::error_code ec;
    // The error is not looked at here: without the folder the write below fails too and supplies
    // the reason.
    fs::create_directories(dir, ec);
    const fs::path mark = dir / platform::win32::randomHex(8);
    // Exclusive creation makes a clash of names a failure instead of overwriting another mark.
    const int failed = platform::win32::writeWholeFile(mark, platform::win32::Naming::Exclusive, path);
    if (!failed) return mark;
    why = std::generic_category().message(failed);
    return {};
}

}  // namespace vorpix::files
