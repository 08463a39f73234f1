// ReplicatedUpload.cpp - the library's replication of one stored file, for a load-balanced site,
// and the marks that let a restarted host finish the copies a kill cut short.
#include "webhost/ReplicatedUpload.h"

#include <exception>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <system_error>
#include <unistd.h>
#include <vector>

#include "cms/files/PendingCopies.h"
#include "platform/com/Variant.h"
#include "platform/vb/Strings.h"
#include "platform/win32/WorkFile.h"
#include "webhost/Exchange.h"
#include "webhost/LibraryManager.h"

namespace webhost {

namespace fs = std::filesystem;

namespace {

// The name is trimmed first, so a share name of blanks alone counts as none.
bool loadBalanced(const Exchange& ex) {
    return !platform::vb::Trim(ex.applicationText("vorpix_loadBalancing_shareName")).empty();
}

}  // namespace

// Making the manager lies inside the try too, so its failure also ends as a log note. The caller
// gets no sign of failure and needs no handler for standard exceptions.
void repeatOnOtherServers(Exchange& ex, const std::string& file) {
    if (!loadBalanced(ex)) return;
    try {
        LibraryManager manager(ex);
        manager.call("replicateFile", {platform::com::Variant(file), platform::com::Variant(true)});
    } catch (const std::exception& e) {
        ex.app.log.note("the upload " + file + " was not repeated on the other servers: " + e.what());
    }
}

PendingCopies::PendingCopies(Exchange& ex, const std::string& folder) {
    if (!loadBalanced(ex)) return;
    std::string why;
    // The folder is written as an absolute path because a later process reads the mark, perhaps
    // from another working directory.
    const fs::path mark = vorpix::files::leavePendingCopy(ex.app.options.install, fs::absolute(folder).string(), why);
    // Without a mark the store goes on all the same; mark_ stays empty and the destructor has
    // nothing to remove.
    if (mark.empty()) {
        ex.app.log.note("no mark of the copies due for " + folder + ": " + why);
        return;
    }
    mark_ = mark.string();
}

// Runs when the scope is left by an exception as well, but not when the process is killed, which
// is how a mark comes to stay behind. The object must therefore outlive the copies it stands for.
PendingCopies::~PendingCopies() {
    if (!mark_.empty()) ::unlink(mark_.c_str());
}

void resumeInterruptedCopies(WebApplication& app) {
    // Comes before the marks are taken up and runs without a share name too.
    if (const std::size_t swept = platform::win32::removeWorkFiles(app.webRoot))
        app.log.note("removed " + std::to_string(swept) + " partly written file(s) a stopped store left in " +
                     app.webRoot.string());
    const fs::path dir = vorpix::files::pendingCopiesFolder(app.options.install);
    std::error_code ec;
    if (!fs::is_directory(dir, ec)) return;
    // Replication works through an Exchange, and at start there is no request to take one from, so
    // a plain local GET is made up for it.
    HttpRequest request;
    request.method = "GET";
    request.target = "/";
    request.remoteAddress = "127.0.0.1";
    HttpResponse response;
    Exchange ex(app, request, response);
    // The marks there now: a copy that fails again leaves a mark of its own, for the next start.
    std::vector<fs::path> marks;
    for (const auto& entry : fs::directory_iterator(dir, ec)) {
        std::error_code e;
        // Work files and other entries that are no regular files are no marks and are removed;
        // subdirectories are left alone.
        if (!entry.is_regular_file(e) || platform::win32::isWorkFileName(entry.path().filename().string())) {
            if (!entry.is_directory(e)) fs::remove(entry.path(), e);
            continue;
        }
        marks.push_back(entry.path());
    }
    for (const fs::path& mark : marks) {
        std::error_code e;
        std::ifstream in(mark, std::ios::binary);
        // The whole content is the path, taken byte for byte: a line end in the mark would become
        // part of the name.
        const fs::path named = std::string((std::istreambuf_iterator<char>(in)), {});
        in.close();
        const auto since = fs::last_write_time(mark, e);
        // Kept apart because e is used again by the calls below.
        const bool dated = !e;
        // The named path's own type is asked, without following a link, so a link to a file is not
        // copied here.
        if (!named.empty() && fs::is_regular_file(fs::symlink_status(named, e))) {
            // One file that a server's share did not take.
            repeatOnOtherServers(ex, named.string());
            app.log.note("copied " + named.string() + " to the other servers again, after a copy that did not reach them");
        } else {
            std::size_t copied = 0;
            // Without the mark's time, new files could not be told from old ones, so none is
            // copied.
            if (dated && !named.empty() && fs::is_directory(named, e)) {
                for (const auto& file : fs::directory_iterator(named, e)) {
                    std::error_code f;
                    if (file.is_symlink(f) || !file.is_regular_file(f)) continue;
                    if (platform::win32::isWorkFileName(file.path().filename().string())) continue;
                    // A file as old as the mark is still taken: with a mark of 10:00:00, one of
                    // 09:59:59 is skipped and one of 10:00:00 copied. A file whose time cannot be
                    // read is skipped.
                    if (file.last_write_time(f) < since || f) continue;
                    repeatOnOtherServers(ex, file.path().string());
                    ++copied;
                }
            }
            app.log.note("copied " + std::to_string(copied) + " file(s) of " + named.string() +
                         " to the other servers again, after a store that was cut short");
        }
        // The mark goes whether or not its copies succeeded; otherwise the same folder would be
        // taken up at every start.
        fs::remove(mark, e);
    }
    ex.finish();
}

}  // namespace webhost
