// Driver.h - what the data layer asks of an engine; internal to platform/ado.
//
// Connection and Recordset speak to an engine only through this face. A driver takes statements
// already adjusted for its engine (SqlRewrite), one statement per call; parameters, where a call
// takes them, are numbered placeholders written with placeholder(). Every failure is a ComError
// carrying the engine's own message (AdoError.h).
#pragma once

#include <cstddef>
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <memory_resource>
#include <string>
#include <string_view>
#include <vector>

#include "platform/ado/DataSource.h"
#include "platform/ado/Engine.h"
#include "platform/com/Variant.h"

namespace platform::ado::detail {

// What a result column holds, as far as its declared type tells; values are made from it.
enum class ColumnKind : std::uint8_t { Unknown, Boolean, Short, Long, Wide, Double, Text, DateTime, Blob };

struct ColumnInfo {
    std::string name;
    ColumnKind kind = ColumnKind::Unknown;
};

// The rows of one query, walked forward once. Values of the current row only.
class Rows {
public:
    virtual ~Rows() = default;
    virtual const std::vector<ColumnInfo>& columns() const = 0;
    // The same columns, to be kept beyond these rows without a copy where the rows share them
    // (a kept statement's description, a kept answer's); a copy by default.
    virtual std::shared_ptr<const std::vector<ColumnInfo>> sharedColumns() const {
        return std::make_shared<const std::vector<ColumnInfo>>(columns());
    }
    // Moves to the next row (the first on the first call); false past the last.
    virtual bool next() = 0;
    virtual com::Variant value(std::size_t column) const = 0;
    // The value of the current row where the rows hold it themselves (until they are destroyed),
    // so that it need not be copied; none where each value is made when asked.
    virtual const com::Variant* held(std::size_t) const { return nullptr; }
    // Moves through the rows left (as next() does), appending each row's values to `out` as
    // value() makes them; a driver may make each in its place there instead of making it and
    // moving it in.
    virtual void appendRest(std::pmr::vector<com::Variant>& out);
};

using Params = std::vector<com::Variant>;

// The answer of one read of several sent together: its rows, or the error it met.
struct Answer {
    std::unique_ptr<Rows> rows;
    std::exception_ptr error;
};

class SharedReads;

class Driver {
public:
    virtual ~Driver() = default;
    virtual Engine engine() const = 0;
    // Runs one statement and answers the rows it changed (0 for other statements).
    virtual std::int64_t execute(const std::string& sql, const Params& params = {}) = 0;
    virtual std::unique_ptr<Rows> query(const std::string& sql, const Params& params = {}) = 0;
    // Runs several reads, each answered as query() would answer it, in order; a read that fails
    // answers its error and the others are answered all the same. An engine reached over the
    // network sends them together, in one round trip; by default they run one after another.
    virtual std::vector<Answer> queryTogether(const std::vector<std::string>& sqls);
    // Whether each statement costs a round trip to a server, so that reads sent together pay.
    virtual bool roundTrips() const { return false; }
    // Runs one insert statement and answers the row key of the new row.
    virtual com::Variant insertReturningKey(const std::string& sql, const Params& params) = 0;
    virtual void identityInsert(const std::string& table, bool on) = 0;
    // Moves the numbering of each table's identity column past the highest id the table holds, and
    // never back (an id once handed out may still be named elsewhere). `tables` are plain names,
    // found as unqualified names are; a table that is missing or has no identity is passed over.
    // By default nothing: an engine whose numbering follows the ids written needs nothing.
    virtual void moveIdentitiesPastHighest(const std::vector<std::string>&) {}
    // Inside a transaction: keeps every other transaction that holds the same `key` waiting until
    // this one ends (with `shared`, only those that hold it not shared). By default nothing: an
    // engine whose write transaction excludes every other writer needs nothing more.
    virtual void holdAgainstWriters(std::string_view /*key*/, bool /*shared*/) {}
    virtual void begin() = 0;
    // A transaction that writes only the tables kept apart (Engine.h): on an engine that keeps
    // them in a file of their own it locks that file alone and commits it as one; elsewhere begin().
    virtual void beginApart() { begin(); }
    virtual void commit() = 0;
    virtual void rollback() = 0;
    virtual bool inTransaction() const = 0;
    // The reads from here to endRead() seen as of one moment, where the engine gains by it (a read
    // snapshot; see ReadSnapshot in Connection.h); by default each statement reads on its own.
    virtual void beginRead() {}
    virtual void endRead() {}
    // The store of answers that this engine's connections to the same database share across read
    // snapshots (SharedReads.h); none by default.
    virtual std::shared_ptr<SharedReads> sharedReads() { return nullptr; }
    // The column that identifies a row of any table for an update in place.
    virtual std::string_view rowKey() const = 0;
    // The n-th (from 1) parameter placeholder.
    virtual std::string placeholder(int n) const = 0;
    // Whether a statement that finds a row or file locked by another connection waits for it (up
    // to the engine's time-out, as opened) or fails at once; by default it waits.
    virtual void waitForLocks(bool) {}
    // Whether an idle engine may serve a new opening of its connection text: the database it
    // opened is still the one the text names, and its session is still up.
    virtual bool reusable() const { return true; }
    // Why an engine opened to write can only read (its disk is full); empty when it can write
    // or was opened to read.
    virtual std::string readOnlyBecause() const { return {}; }

    // Shown each statement the engine sends of its own accord (settings, catalog reads, locks)
    // before it is sent, with whether it goes in one round trip with the statement before it; a
    // failure raised there keeps it from being sent. None: nothing is shown.
    using OwnStatements = std::function<void(std::string_view sql, bool together)>;
    void showOwnStatements(OwnStatements show) { ownStatements_ = std::move(show); }

protected:
    void ownStatement(std::string_view sql, bool together = false) const {
        if (ownStatements_) ownStatements_(sql, together);
    }

private:
    OwnStatements ownStatements_;
};

// The engine a connection text selects, opened (Connection::Open without the connection).
std::shared_ptr<Driver> openEngine(const DataSource& source, OpenMode mode);

// Drivers by engine; `target` is the connection text without its driver prefix.
std::unique_ptr<Driver> openSqlite(const std::string& path, OpenMode mode);
std::unique_ptr<Driver> openPostgres(const std::string& conninfo, const std::string& user,
                                     const std::string& password, bool readOnly = false,
                                     const DatabaseWaits& waits = {});

// The kind a value of a column takes, from the declared type: integers by their width, text,
// date and time, binary. Shared by the drivers so that both read the same kinds.
com::Variant integerValue(std::int64_t v, ColumnKind kind);

}  // namespace platform::ado::detail
