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

// The day's row of every page of the turn, in the columns' order; the numbers as whole numbers.
struct TurnColumns {
    platform::com::VariantArray sites, langs, nodes, days, years, months, dates, hits, uniques, madeUniques;
};

TurnColumns columnsOf(const HitCounts& batch) {
    TurnColumns c;
    for (const auto& [key, count] : batch) {
        c.sites.emplace_back(tree::siteOf(key.nodeId));
        c.langs.emplace_back(tree::langOf(key.nodeId));
        c.nodes.emplace_back(key.nodeId);
        c.days.emplace_back(key.day);
        c.years.emplace_back(static_cast<std::int32_t>(std::stoi(key.day.substr(0, 4))));
        c.months.emplace_back(static_cast<std::int32_t>(std::stoi(key.day.substr(4, 2))));
        c.dates.emplace_back(static_cast<std::int32_t>(std::stoi(key.day.substr(6, 2))));
        c.hits.push_back(counted(count.hits));
        c.uniques.push_back(counted(count.uniqueHits));
        // The first view of the day makes the row, which counts it as unique.
        c.madeUniques.push_back(counted(count.firstUnique ? 0 : 1));
    }
    return c;
}

// PostgreSQL: a whole turn in a few statements whatever the number of pages, its values bound as
// arrays (one statement each, prepared once). The turn holds its rows in their order and adds to
// them in one statement; a turn that finds a row missing starts again alone (the table's lock,
// which no writer of rows can hold beside it), makes the missing rows and adds to all. A statement
// takes its table locks before any row's, so a turn waiting for the table holds nothing another
// waits for: hosts never deadlock.
void writeTurnAtOnce(platform::ado::Connection& connection, const HitCounts& batch) {
    const TurnColumns c = columnsOf(batch);
    const Variant nodes(c.nodes), days(c.days);
    // The rows are found by the key's index, locked in its order and changed where they were
    // found. One whose lock was waited for and which another turn changed meanwhile is not seen
    // there: the turn then goes the way of a missing row.
    auto addToRows = [&] {
        return connection.Execute(
            "update VORPIX_LOGGING l set hits = l.hits + s.h, uniqueHits = l.uniqueHits + s.u from "
            "(select r.ctid as place, v.h, v.u from VORPIX_LOGGING r join unnest(cast(? as citext[]), "
            "cast(? as citext[]), cast(? as integer[]), cast(? as integer[])) as v(n, d, h, u) "
            "on r.nodeId = v.n and r.yyyymmdd = v.d order by r.nodeId, r.yyyymmdd for update of r) s "
            "where l.ctid = s.place",
            {nodes, days, Variant(c.hits), Variant(c.uniques)});
    };
    connection.BeginTrans();
    if (addToRows() == static_cast<std::int64_t>(batch.size())) {
        connection.CommitTrans();
        return;
    }
    connection.RollbackTrans();
    connection.BeginTrans();
    connection.Execute("lock table VORPIX_LOGGING in share row exclusive mode");
    connection.Execute(
        "insert into VORPIX_LOGGING (site, lang, nodeId, yyyymmdd, yyyy, mm, dd, hits, uniqueHits) "
        "select v.s, v.g, v.n, v.d, v.y, v.m, v.dd, 0, v.u from unnest(cast(? as citext[]), cast(? as citext[]), "
        "cast(? as citext[]), cast(? as citext[]), cast(? as integer[]), cast(? as integer[]), cast(? as integer[]), "
        "cast(? as integer[])) as v(s, g, n, d, y, m, dd, u) "
        "where not exists (select 1 from VORPIX_LOGGING l where l.nodeId = v.n and l.yyyymmdd = v.d)",
        {Variant(c.sites), Variant(c.langs), nodes, days, Variant(c.years), Variant(c.months), Variant(c.dates),
         Variant(c.madeUniques)});
    addToRows();
    connection.CommitTrans();
}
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
            if (connection.engine() == platform::ado::Engine::PostgreSQL) {
                writeTurnAtOnce(connection, batch);
            } else {
                // In-process, a statement a row costs less than one over arrays would.
                connection.BeginTrans();
                for (const auto& [key, count] : batch) writeCount(connection, key, count);
                connection.CommitTrans();
            }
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
