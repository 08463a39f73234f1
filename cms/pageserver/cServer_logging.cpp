// cServer_logging.cpp - counting a visitor's view of a page: one row per page and day with its hits
// and unique hits, the session's memory of pages already counted, and the address filter.
//
// The day's row is changed by one statement that adds to its counters, so views counted by
// concurrent requests are never lost, and the row is made by one request only. A view is never
// waited for: one the database cannot take at once (its hit store locked by another writer) is
// kept and written by a later view (HitBacklog.h).
#include "cms/core/DayTime.h"
#include "cms/core/PageIdentity.h"
#include "cms/core/Quoting.h"
#include "cms/pageserver/HitBacklog.h"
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

// Adds the views of one page and day to its row, making the row on the first view of the day.
void writeCount(platform::ado::Connection& connection, const pageserver::HitKey& key, const pageserver::HitCount& count) {
    const std::string& path = key.nodeId;
    const std::string& day = key.day;
    const std::string where = " where nodeId = '" + sqlQuote(path) + "' and yyyymmdd = '" + day + "'";
    auto addToRow = [&](std::int64_t hits, std::int64_t uniques) {
        return connection.Execute("update VORPIX_LOGGING set hits = hits + " + std::to_string(hits) +
                                  (uniques ? ", uniqueHits = uniqueHits + " + std::to_string(uniques) : "") + where);
    };
    if (addToRow(count.hits, count.uniqueHits) != 0) return;
    // The first view of the day makes the row, which counts it as unique. Two requests may get
    // here at once: the insertion runs alone (SQLite's write lock, PostgreSQL's table lock), so
    // only one of them inserts and the other adds to that row.
    const std::int64_t uniques = count.uniqueHits + (count.firstUnique ? 0 : 1);
    const std::string yyyy = day.substr(0, 4), mm = day.substr(4, 2), dd = day.substr(6, 2);
    const bool own = !connection.InTransaction();
    if (own) connection.BeginTrans();
    try {
        if (connection.engine() == platform::ado::Engine::PostgreSQL)
            connection.Execute("lock table VORPIX_LOGGING in share row exclusive mode");
        const std::int64_t inserted = connection.Execute(
            "insert into VORPIX_LOGGING (site, lang, nodeId, yyyymmdd, yyyy, mm, dd, hits, uniqueHits) "
            "select '" +
            sqlQuote(tree::siteOf(path)) + "', '" + sqlQuote(tree::langOf(path)) + "', '" + sqlQuote(path) + "', '" +
            day + "', " + std::to_string(std::stoi(yyyy)) + ", " + std::to_string(std::stoi(mm)) + ", " +
            std::to_string(std::stoi(dd)) + ", " + std::to_string(count.hits) + ", " + std::to_string(uniques) +
            " where not exists (select 1 from VORPIX_LOGGING" + where + ")");
        if (inserted == 0) addToRow(count.hits, count.uniqueHits);  // another request made the row first
        if (own) connection.CommitTrans();
    } catch (...) {
        if (own && connection.InTransaction()) connection.RollbackTrans();
        throw;
    }
}

// Writes what waits in the backlog while this request finds nobody else writing, without waiting
// for a lock; what the database refuses now waits for a later view.
void writeBacklog(platform::ado::Connection& connection, const std::string& store) {
    auto& backlog = pageserver::HitBacklog::process();
    platform::ado::NoLockWait noWait(connection);
    // A few turns at most, so that under a stream of views one request does not write for all.
    for (int turn = 0; turn < 8; ++turn) {
        pageserver::HitCounts batch, unwritten;
        if (!backlog.take(store, batch)) return;
        bool refused = false;
        for (const auto& [key, count] : batch) {
            if (refused) {
                unwritten.emplace(key, count);
                continue;
            }
            try {
                writeCount(connection, key, count);
            } catch (const std::exception&) {
                // Locked, or the database is away: the rest waits too, for a later view.
                refused = true;
                unwritten.emplace(key, count);
            }
        }
        backlog.giveBack(unwritten);
        if (refused) return;
    }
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
        auto connection = platform::ado::connectionFrom(conn_);
        const std::string store = appText("vorpix_odbc");
        if (connection->InTransaction()) {
            // Inside the caller's unit of work the view belongs to it, and goes with it.
            writeCount(*connection, {store, path, day}, {1, unique ? 1 : 0, unique});
        } else {
            // Counted now or by a later view, never holding up this page (HitBacklog.h).
            if (!pageserver::HitBacklog::process().add({store, path, day}, unique))
                throw platform::com::ComError(40000, "logPage",
                                              "the view of " + path + " is lost: " +
                                                  std::to_string(pageserver::HitBacklog::kMostKept) +
                                                  " pages and days wait to be counted already");
            writeBacklog(*connection, store);
        }
        if (unique) setSes("vorpix_visited_pages", Variant(visited + mark));
    });
}

}  // namespace vorpix
