// HitWriting.cpp - one increment per page and day, a whole turn in one transaction.
#include "cms/pageserver/HitWriting.h"

#include <exception>
#include <optional>

#include "cms/core/Quoting.h"
#include "cms/core/TreePath.h"

namespace vorpix::pageserver {

void writeCount(platform::ado::Connection& connection, const HitKey& key, const HitCount& count) {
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
