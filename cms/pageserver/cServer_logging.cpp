// cServer_logging.cpp - counting a visitor's view of a page: one row per page and day with its hits
// and unique hits, the session's memory of pages already counted, and the address filter.
//
// The day's row is changed by one statement that adds to its counters, so views counted by
// concurrent requests are never lost, and the row is made by one request only.
#include <mutex>

#include "cms/core/DayTime.h"
#include "cms/core/PageIdentity.h"
#include "cms/core/Quoting.h"
#include "cms/pageserver/IpFilter.h"
#include "cms/pageserver/PageServerInternal.h"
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
std::mutex& hitWriters() {
    static std::mutex writers;
    return writers;
}
}  // namespace

void cServer::logPage(std::string_view pageIdent) {
    guarded("Error in function logPage!", [&] {
        const std::string path = identity::nodeIdOf(conn_, pageIdent);
        if (tree::length(path) < 5) return;
        if (logFiltered()) return;

        const std::string day = vorpix::today();
        const std::string mark = "," + path + ",";
        std::string visited = sesText("vorpix_visited_pages");
        const bool unique = vb::InStr(visited, mark, vb::CompareMode::Text) == 0;
        const std::string where = " where nodeId = '" + sqlQuote(path) + "' and yyyymmdd = '" + day + "'";
        auto connection = platform::ado::connectionFrom(conn_);
        auto addToRow = [&] {
            return connection->Execute(std::string("update VORPIX_LOGGING set hits = hits + 1") +
                                       (unique ? ", uniqueHits = uniqueHits + 1" : "") + where);
        };
        // On SQLite every hit takes the write lock of the hit counts' file; the requests of this
        // process queue for it here, one handing over to the next, instead of in the engine's
        // busy wait, which sleeps a millisecond and more before each new try. The road holds no
        // transaction when it counts, so no lock is held while waiting here; the rare first view
        // of a day makes its row outside the queue, as it may wait for the pages' write lock.
        std::unique_lock<std::mutex> queue;
        if (connection->engine() == platform::ado::Engine::SQLite && !connection->InTransaction())
            queue = std::unique_lock<std::mutex>(hitWriters());
        const std::int64_t added = addToRow();
        if (queue.owns_lock()) queue.unlock();
        if (added == 0) {
            // The first view of the day makes the row. Two requests may get here at once: the
            // insertion runs alone (SQLite's write lock, PostgreSQL's table lock), so only one
            // of them inserts and the other adds to that row.
            const std::string yyyy = day.substr(0, 4), mm = day.substr(4, 2), dd = day.substr(6, 2);
            const bool own = !connection->InTransaction();
            if (own) connection->BeginTrans();
            try {
                if (connection->engine() == platform::ado::Engine::PostgreSQL)
                    connection->Execute("lock table VORPIX_LOGGING in share row exclusive mode");
                const std::int64_t inserted = connection->Execute(
                    "insert into VORPIX_LOGGING (site, lang, nodeId, yyyymmdd, yyyy, mm, dd, hits, uniqueHits) "
                    "select '" +
                    sqlQuote(tree::siteOf(path)) + "', '" + sqlQuote(tree::langOf(path)) + "', '" + sqlQuote(path) +
                    "', '" + day + "', " + std::to_string(std::stoi(yyyy)) + ", " + std::to_string(std::stoi(mm)) +
                    ", " + std::to_string(std::stoi(dd)) + ", 1, 1 where not exists (select 1 from VORPIX_LOGGING" +
                    where + ")");
                if (inserted == 0) addToRow();  // another request made the row first
                if (own) connection->CommitTrans();
            } catch (...) {
                if (own && connection->InTransaction()) connection->RollbackTrans();
                throw;
            }
        }
        if (unique) setSes("vorpix_visited_pages", Variant(visited + mark));
    });
}

}  // namespace vorpix
