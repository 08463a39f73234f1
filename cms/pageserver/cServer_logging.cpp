// cServer_logging.cpp - counting a visitor's view of a page: one row per page and day with its hits
// and unique hits, the session's memory of pages already counted, and the address filter.
//
// The day's row is changed by one statement that adds to its counters, so views counted by
// concurrent requests and hosts are never lost, and the row is made by one request only. A view
// is never waited for: it is kept in the process's backlog and written, with the others of its
// page, by a later turn (HitBacklog.h, HitWriting.h).
#include "cms/core/DayTime.h"
#include "cms/core/PageIdentity.h"
#include "cms/pageserver/HitBacklog.h"
#include "cms/pageserver/HitWriting.h"
#include "cms/pageserver/IpFilter.h"
#include "cms/pageserver/PageServerInternal.h"
#include "cms/pageserver/VisitedPages.h"
#include "cms/pageserver/VisitorInternal.h"
#include "platform/ado/Connection.h"
#include "platform/com/ComError.h"

namespace vorpix {

namespace vb = platform::vb;
using platform::com::guarded;
using platform::com::Variant;

bool cServer::logFiltered() const {
    return pageserver::ipFiltered(appText("vrx_log_IP_filter"), vb::Trim(serverVariable("remote_addr")));
}

namespace {
constexpr std::string_view kVisited = "vorpix_visited_pages";
// Where the session keeps the set of its visited pages beside their text (VisitedPages.h).
constexpr std::string_view kVisitedSet = "vorpix_visited_pages_set";
}  // namespace

void cServer::logPage(std::string_view pageIdent) {
    guarded("Error in function logPage!", [&] {
        const std::string path = identity::nodeIdOf(conn_, pageIdent);
        if (tree::length(path) < 5) return;
        if (logFiltered()) return;

        const std::string day = vorpix::today();
        std::string visited = sesText(kVisited);
        const auto memory = [&] {
            const Variant kept = ses(kVisitedSet);
            if (kept.isObject())
                if (auto found = std::dynamic_pointer_cast<pageserver::VisitedPages>(kept.asObject())) return found;
            auto made = std::make_shared<pageserver::VisitedPages>();
            setSes(kVisitedSet, Variant(made));
            return made;
        }();
        const bool unique = !memory->contains(visited, path);
        auto connection = platform::ado::connectionFrom(conn_);
        const std::string store = appText("vorpix_odbc");
        if (connection->InTransaction()) {
            // Inside the caller's unit of work the view belongs to it, and goes with it.
            pageserver::writeCount(*connection, {store, path, day}, {1, unique ? 1 : 0, unique});
        } else {
            // Counted now or by a later view, never holding up this page (HitBacklog.h).
            if (!pageserver::HitBacklog::process().add({store, path, day}, unique))
                throw platform::com::ComError(40000, "logPage",
                                              "the view of " + path + " is lost: " +
                                                  std::to_string(pageserver::HitBacklog::kMostKept) +
                                                  " pages and days wait to be counted already");
            pageserver::writeWaitingHits(pageserver::HitBacklog::process(), *connection, store,
                                         pageserver::HitBacklog::Turn::Spaced);
        }
        if (unique) {
            visited += "," + path + ",";
            memory->added(visited, path);
            setSes(kVisited, Variant(std::move(visited)));
        }
    });
}

}  // namespace vorpix
