// ReplicatedUpload.cpp - the library's replication of one stored file, for a load-balanced site.
#include "webhost/ReplicatedUpload.h"

#include <exception>

#include "platform/com/Variant.h"
#include "platform/vb/Strings.h"
#include "webhost/Exchange.h"
#include "webhost/LibraryManager.h"

namespace webhost {

void repeatOnOtherServers(Exchange& ex, const std::string& file) {
    if (platform::vb::Trim(ex.applicationText("vorpix_loadBalancing_shareName")).empty()) return;
    try {
        LibraryManager manager(ex);
        manager.call("replicateFile", {platform::com::Variant(file), platform::com::Variant(true)});
    } catch (const std::exception& e) {
        ex.app.log.note("the upload " + file + " was not repeated on the other servers: " + e.what());
    }
}

}  // namespace webhost
