// ReplicatedUpload.h - a file the editor's receive pages stored, repeated on the other servers of a
// load-balanced installation.
//
// The site's receive pages have the library repeat what they store (cManager.replicateFile,
// late-bound through LibraryManager.h), so that a page showing the picture shows it from any
// server. Only an installation with a share name (the site-wide setting
// "vorpix_loadBalancing_shareName") has other servers; without one nothing is asked of the
// library. The copy on the other servers is replaced by the stored file. The file stays stored
// whatever becomes of the repetition: a failure is logged, never answered.
#pragma once

#include <string>

namespace webhost {

class Exchange;

void repeatOnOtherServers(Exchange& ex, const std::string& file);

}  // namespace webhost
