// HitWriting.cpp - one increment per page and day, a whole turn in one transaction.
#include "cms/pageserver/HitWriting.h"

#include <exception>
#include <optional>

#include "cms/core/TreePath.h"

namespace vorpix::pageserver {

namespace {
using platform::com::Variant;
// A count as the statements bind it: a turn adds up a second of one host's views.
Variant counted(std::int64_t n) { return Variant(static_cast<std::int32_t>(n)); }
}  // namespace

void writeCount(platform::ado::Connection& connection, const HitKey& key, const HitCount& count) {
    const std::string& path = key.nodeId;
    const std::string& day = key.day;
    // Every value is bound, so that each of these statements is prepared once for every page,
    // day and count.
    auto addToRow = [&](std::int64_t hits, std::int64_t uniques) {
        return connection.Execute("update VORPIX_LOGGING set hits = hits + ?, uniqueHits = uniqueHits + ? "
                                  "where nodeId = ? and yyyymmdd = ?",
                                  {counted(hits), counted(uniques), Variant(path), Variant(day)});
    };
    if (addToRow(count.hits, count.uniqueHits) != 0) return;
    // The first view of the day makes the row, which counts it as unique. Two requests may get
    // here at once: the insertion runs alone (SQLite's write lock, PostgreSQL's table lock), so
    // only one of them inserts and the other adds to that row.
    const std::int64_t uniques = count.uniqueHits + (count.firstUnique ? 0 : 1);
    const bool own = !connection.InTransaction();
    if (own) connection.BeginTrans();
    try {
        if (connection.engine() == platform::ado::Engine::PostgreSQL)
            connection.Execute("lock table VORPIX_LOGGING in share row exclusive mode");
        // The numbers of the select list are cast: a value bound there is typed as text where
        // the engine infers types, which a number column does not take.
        const std::int64_t inserted = connection.Execute(
            "insert into VORPIX_LOGGING (site, lang, nodeId, yyyymmdd, yyyy, mm, dd, hits, uniqueHits) "
            "select ?, ?, ?, ?, cast(? as integer), cast(? as integer), cast(? as integer), cast(? as integer), "
            "cast(? as integer) where not exists (select 1 from VORPIX_LOGGING where nodeId = ? and yyyymmdd = ?)",
            {Variant(tree::siteOf(path)), Variant(tree::langOf(path)), Variant(path), Variant(day),
             Variant(static_cast<std::int32_t>(std::stoi(day.substr(0, 4)))),
             Variant(static_cast<std::int32_t>(std::stoi(day.substr(4, 2)))),
             Variant(static_cast<std::int32_t>(std::stoi(day.substr(6, 2)))), counted(count.hits), counted(uniques),
             Variant(path), Variant(day)});
        if (inserted == 0) addToRow(count.hits, count.uniqueHits);  // another request made the row first
        if (own) connection.CommitTrans();
    } catch (...) {
        if (own && connection.InTransaction()) connection.RollbackTrans();
        throw;
    }
}

bool writeWaitingHits(HitBacklog& backlog, platform::ado::Connection& connection, const std::string& store,
                      HitBacklog::Turn turn) {
    std::optional<platform::ado::NoLockWait> noWait;
    if (turn == HitBacklog::Turn::Spaced) noWait.emplace(connection);
    // The host's turn also writes what came while it wrote; a few rounds at most.
    for (int round = 0; round < (turn == HitBacklog::Turn::Spaced ? 1 : 8); ++round) {
        HitCounts batch;
        if (!backlog.take(store, batch, turn)) return true;
        try {
            connection.BeginTrans();
            for (const auto& [key, count] : batch) writeCount(connection, key, count);
            connection.CommitTrans();
        } catch (const std::exception&) {
            try {
                if (connection.InTransaction()) connection.RollbackTrans();
            } catch (const std::exception&) {
                // The connection broke: nothing of the turn was committed either way.
            }
            backlog.giveBack(batch);
            return false;
        }
        backlog.giveBack({});
    }
    return true;
}

}  // namespace vorpix::pageserver
