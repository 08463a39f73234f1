// Connection.h - a connection to the installation's database, opened from a connection text.
//
// The connection text selects the engine: "sqlite:<path>" or a bare path ending in ".db" opens
// SQLite (WAL mode synchronised at checkpoints, a busy time-out, and the attached file
// "<path less .db>-audit.db" holding the tables kept apart, see Engine.h); "postgresql://..." or "host=... dbname=..." opens PostgreSQL
// through libpq, with user and password given apart overriding the text's, and every wait on the
// server bounded as the DataSource's waits say (DataSource.h; the defaults without one). Any other
// text raises kProviderError without repeating the text (it may hold a password).
//
// Statements are written once in the system's dialect and adjusted for the engine (SqlRewrite.h).
// A Connection is an automation object, so it can travel in a Variant to the connect(conn)
// members that accept an open connection or a connection text (connectionFrom). Create it with
// std::make_shared. Closing, or destroying, a connection rolls back a transaction left open;
// recordsets still open on it keep the engine alive until they close. A connection and its
// recordsets are used by one thread at a time (one request's objects). A connection handed out
// by a ConnectionPool gives its engine back to the pool when it closes (ConnectionPool.h).
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/ado/DataSource.h"
#include "platform/ado/Engine.h"
#include "platform/com/Dispatch.h"

namespace platform::ado {

namespace detail {
class Driver;
class KeptReads;
}

class Connection : public com::Dispatch {
public:
    Connection();
    ~Connection() override;
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    // Raises kObjectOpen when already open; engine failures as kProviderError. Without a
    // DataSource the waits are the default ones (DataSource.h).
    void Open(std::string_view connectionText, std::string_view user = {}, std::string_view password = {},
              OpenMode mode = OpenMode::Existing);
    void Open(const DataSource& source, OpenMode mode = OpenMode::Existing);
    void Close();
    bool IsOpen() const { return driver_ != nullptr; }
    // False once the engine's session broke (its server gone, a read left half done): a caller
    // that keeps connections for reuse closes such a one instead of lending it again.
    bool Reusable() const;
    Engine engine() const;
    // Why a connection opened to write can only read: a SQLite database on a disk with no room
    // left opens as it stands, for reading (a host then serves the published site), and its
    // writes are refused with this reason. Empty when it can write, or when it is closed.
    std::string ReadOnlyBecause() const;

    // Runs the statements of the text (separated by ";") and answers the rows they changed.
    std::int64_t Execute(std::string_view sql);
    // Runs the one statement of the text, its "?" placeholders bound in order to `values` (Long,
    // Integer, Double, String, Date, Boolean, Null, Bytes; an array of them as the whole of an
    // "in (?)"), and answers the rows it changed. A text of several statements raises
    // kInvalidArgument.
    std::int64_t Execute(std::string_view sql, const std::vector<com::Variant>& values);

    // One transaction at a time; beginning a second, or committing or rolling back none, raises.
    // On SQLite the write lock of the main file is taken at BeginTrans (waiting up to the busy
    // time-out), so a unit of work never fails between its first read and its first write; the
    // attached file stays free. An audit entry is therefore written on its own connection
    // without BeginTrans, never inside a unit of work.
    void BeginTrans();
    // A transaction that writes only the tables kept apart (the audit trail), ended by CommitTrans
    // or RollbackTrans: on SQLite it takes the attached file's write lock alone, so that it never
    // waits for a unit of work and commits as one whatever happens to the main file.
    void BeginApartTrans();
    void CommitTrans();
    void RollbackTrans();
    bool InTransaction() const;
    // The keys the open transaction holds (holdAgainstWriters): lower-cased, each with whether it
    // is held Shared, in the order taken; emptied as each transaction begins and ends.
    std::vector<std::pair<std::string, bool>>& heldKeys() { return heldKeys_; }

    std::string typeName() const override { return "Connection"; }
    // Late-bound: State; Open, Close, Execute, BeginTrans, CommitTrans, RollbackTrans.
    com::Variant get(std::string_view name) override;
    com::Variant call(std::string_view name, std::vector<com::Variant>& args) override;

    // The engine behind the open connection, for the layer's recordsets; raises when closed.
    const std::shared_ptr<detail::Driver>& driver() const;
    // The reads kept while a ReadSnapshot lasts (KeptReads.h); null otherwise.
    detail::KeptReads* keptReads() const { return kept_.get(); }
    // Whether reads are being kept now (keepReadsOf then pays).
    bool KeepsReads() const;
    // Whether reads sent ahead are kept now and save round trips (readAhead then pays).
    bool ReadsAhead() const;

private:
    friend class ConnectionPool;
    friend class ReadSnapshot;
    using GiveBack = std::function<void(std::shared_ptr<detail::Driver>)>;
    // Opens over an engine the pool handed out; Close gives the engine to `giveBack` when clean.
    void adopt(std::shared_ptr<detail::Driver> engine, GiveBack giveBack);

    std::shared_ptr<detail::Driver> driver_;  // the engine, or an observer's wrapper around it
    std::shared_ptr<detail::Driver> engine_;  // the engine itself, for a connection of a pool
    GiveBack giveBack_;
    std::unique_ptr<detail::KeptReads> kept_;
    std::vector<std::pair<std::string, bool>> heldKeys_;
};

// The reads of one request that changes nothing, seen as of one moment: on SQLite they run in one
// deferred transaction, so the files' read locks are taken once instead of for every statement
// (the snapshot begins at the first read, so a page published before it is seen); PostgreSQL
// reads each statement on its own. On both, a read-only query asked again answers the rows it
// answered the first time without reaching the engine, until anything other than such a read
// runs on the connection (KeptReads.h). Begun outside a transaction only (inside one it does
// nothing); while it lasts, BeginTrans raises and a write would run inside it, so end() it before
// the request writes. Destruction ends it too.
class ReadSnapshot {
public:
    explicit ReadSnapshot(Connection& connection);
    ~ReadSnapshot();
    ReadSnapshot(const ReadSnapshot&) = delete;
    ReadSnapshot& operator=(const ReadSnapshot&) = delete;
    void end();

private:
    Connection* connection_;
};

// While a ReadSnapshot lasts on `connection`: runs the read `batch` once (kept as its own answer)
// and keeps, for each of `keys`, the rows whose column `keyColumn` holds that key (a text equal
// byte for byte, or a whole number written as the key) as the answer of the read
// `single(key)`: the batch's `columns` (by name, named as given; none named: all of them, as the
// batch names them), rows in the batch's order, or only the first of them for a single read that
// answers one row (`KeptRows::First`: "... order by x limit 1" over a batch ordered by x).
// Later Recordsets of those reads (each one query, written as the caller will write it) need no
// engine. A key without rows is not kept (its read reaches the engine as before: the engine may
// compare texts otherwise), unless the keys are whole numbers that the engine compares exactly
// (`Absent::NoRows`): then its read answers no rows. Outside a snapshot, or once keeping has
// stopped, it does nothing and runs nothing.
enum class KeptRows { All, First };
enum class Absent { Asked, NoRows };
void keepReadsOf(Connection& connection, std::string_view batch, std::string_view keyColumn,
                 const std::vector<std::string>& columns, const std::vector<std::string>& keys,
                 const std::function<std::string(const std::string& key)>& single, KeptRows rows = KeptRows::All,
                 Absent absent = Absent::Asked);

// While a ReadSnapshot lasts on an engine where every statement is a round trip to a server
// (PostgreSQL): sends the read-only queries `reads` (each as the caller will write it) to the
// engine together, in one round trip, and keeps each one's answer for when it is asked. A read
// that fails keeps its error, raised when that read is asked; the others are answered as if it
// had not been sent. Reads already kept, and texts that are no plain read, are not sent. On SQLite,
// outside a snapshot, or once keeping has stopped, nothing runs: each read reaches the engine when
// it is asked, as before.
void readAhead(Connection& connection, const std::vector<std::string>& reads);

// While it lasts, a statement on `connection` that finds what it needs locked by another
// connection (SQLite's file lock, a PostgreSQL row or table lock) fails at once instead of waiting
// for it, for work that must never hold up its caller (a page's hit count). Begun and ended
// outside a transaction; a connection it was begun on waits again once it ends.
class NoLockWait {
public:
    explicit NoLockWait(Connection& connection);
    ~NoLockWait();
    NoLockWait(const NoLockWait&) = delete;
    NoLockWait& operator=(const NoLockWait&) = delete;

private:
    Connection* connection_;
};

// Leaves the numbering of the identity column of each of `tables` past the highest id the table
// holds, and never moves it back: for every road that writes ids of its own (an installation's
// first rows, a copy of another database), so that the next row numbered by the database takes an
// id no row has. SQLite numbers past the ids written by itself; on PostgreSQL one statement moves
// every table's numbering. Tables are plain names; one missing or without identity is passed over.
void moveIdentitiesPastHighest(Connection& connection, const std::vector<std::string>& tables);

// The engine a connection text selects and the text the engine takes (the path for SQLite).
struct ConnectionTarget {
    Engine engine;
    std::string target;
};
ConnectionTarget parseConnectionText(std::string_view text);

// The file of the tables kept apart beside the SQLite file `path` ("x.db" keeps them in "x-audit.db").
std::string sqliteApartFile(const std::string& path);

// What a connect(conn) member was given: the same open Connection, or a new one opened from a
// connection text. Anything else raises kInvalidArgument; a closed connection kObjectClosed.
std::shared_ptr<Connection> connectionFrom(const com::Variant& activeConnection);

}  // namespace platform::ado
