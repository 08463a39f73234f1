// ReplicatedUpload.h - a file the editor's receive pages stored, repeated on the other servers of a
// load-balanced installation.
//
// The site's receive pages have the library repeat what they store (cManager.replicateFile,
// late-bound through LibraryManager.h), so that a page showing the picture shows it from any
// server. Only an installation with a share name (the site-wide setting
// "vorpix_loadBalancing_shareName") has other servers; without one nothing is asked of the
// library. The copy on the other servers is replaced by the stored file. The file stays stored
// whatever becomes of the repetition: a failure is logged, never answered.
//
// A host killed between storing a file and copying it would leave the other servers without
// it. So before a receive page stores into a folder it leaves a mark (PendingCopies) in the
// installation's folder "pending-copies", naming that folder; the mark goes once the copies were
// made. At its next start the host takes up every mark left behind: each file of the marked folder
// stored since the mark was made is copied to the other servers again (resumeInterruptedCopies),
// and so is each file whose mark the replication left for a server it could not reach
// (cms/files/PendingCopies.h).
#pragma once

#include <string>

namespace webhost {

class Exchange;
struct WebApplication;

void repeatOnOtherServers(Exchange& ex, const std::string& file);

// The mark of one receive page's store into `folder`; nothing without a share name.
class PendingCopies {
public:
    PendingCopies(Exchange& ex, const std::string& folder);
    ~PendingCopies();
    PendingCopies(const PendingCopies&) = delete;
    PendingCopies& operator=(const PendingCopies&) = delete;

private:
    std::string mark_;
};

// At start, before the host listens: removes the work files a killed store left in the public
// web root (platform/win32/WorkFile.h) and copies again what the marks left behind name. Every
// step is logged; nothing here stops the host from starting.
void resumeInterruptedCopies(WebApplication& app);

}  // namespace webhost
