// Connection_test.cpp - connection texts, statements, transactions and the SQLite file layout.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>

#include "platform/ado/AdoError.h"
#include "platform/ado/Recordset.h"
#include "platform/ado/StatementObserver.h"
#include "platform/ado/UnitOfWork.h"
#include "platform/com/ComError.h"
#include "platform/win32/testing/SmallDisk.h"
#include "Scratch.h"

using namespace platform::ado;
using platform::com::ComError;
using platform::com::Variant;

namespace {

// Runs f and hands back the ComError it threw, so a test can look at number and description in one
// expression. When f throws nothing the answer carries number 0, which lets a test expect success
// by comparing with 0. An exception of another type passes through and fails the test.
ComError raisedBy(const std::function<void()>& f) {
    try {
        f();
    } catch (const ComError& e) {
        return e;
    }
    return ComError(0, "no error");
}

// Reads the first field of the first row, so the query must return one. The recordset takes the
// connection as a shared pointer obtained from the object itself, so c must already be owned by a
// shared_ptr; a Connection on the stack cannot be passed here.
std::int32_t selectCount(Connection& c, const std::string& sql) {
    Recordset rs;
    rs.Open(sql, Variant(c.shared_from_this()));
    return rs.Fields(std::size_t(0)).Value().asLong();
}

}  // namespace

TEST(ConnectionText, SelectsTheDriver) {
    struct Case {
        const char* text;
        Engine engine;
        const char* target;
    } cases[] = {
        {"sqlite:/var/lib/vorpix/site.db", Engine::SQLite, "/var/lib/vorpix/site.db"},
        {"SQLite:relative/x.sqlite", Engine::SQLite, "relative/x.sqlite"},
        {"sqlite:///abs/x", Engine::SQLite, "/abs/x"},
        {" /data/site.DB ", Engine::SQLite, "/data/site.DB"},
        {"postgresql://vorpix@db.local/site", Engine::PostgreSQL, "postgresql://vorpix@db.local/site"},
        {"postgres://h/d", Engine::PostgreSQL, "postgres://h/d"},
        {"host=127.0.0.1 dbname=site", Engine::PostgreSQL, "host=127.0.0.1 dbname=site"},
        {"dbname = site", Engine::PostgreSQL, "dbname = site"},
    };
    for (const auto& c : cases) {
        auto t = parseConnectionText(c.text);
        EXPECT_EQ(t.engine, c.engine) << c.text;
        EXPECT_EQ(t.target, c.target) << c.text;
    }
}

// A prefix without a path and an empty text are refused like a foreign driver. Two of the texts
// carry a password, so a message that simply quoted the text it was given would fail the last
// search.
TEST(ConnectionText, UnknownDriverIsAClearErrorThatKeepsSecretsOut) {
    for (const char* text : {"DSN=vorpix;UID=sa;PWD=secret", "odbc:vorpix", "sqlite:", "", "mysql://u:secret@h/d"}) {
        Connection c;
        ComError e = raisedBy([&] { c.Open(text); });
        EXPECT_EQ(e.number(), adoerr::kProviderError) << text;
        EXPECT_NE(e.description().find("no known database driver"), std::string::npos) << text;
        EXPECT_EQ(e.description().find("secret"), std::string::npos) << text;
        EXPECT_FALSE(c.IsOpen());
    }
}

TEST(SqliteFile, AMissingFileIsNotCreatedForARead) {
    // The process id in the folder name keeps test runs going on at the same time out of each
    // other's folder.
    auto dir = std::filesystem::temp_directory_path() / ("vorpix-missing-" + std::to_string(getpid()));
    std::filesystem::create_directories(dir);
    std::string path = (dir / "none.db").string();
    Connection c;
    // Open without a mode must not create the file. SQLite's plain open call would make an empty
    // database here, and a mistyped path would then read as a database without tables.
    ComError e = raisedBy([&] { c.Open("sqlite:" + path); });
    EXPECT_EQ(e.number(), adoerr::kProviderError);
    EXPECT_NE(e.description().find("unable to open database file"), std::string::npos) << e.description();
    EXPECT_FALSE(std::filesystem::exists(path));
    Recordset rs;
    // A recordset given a text instead of a connection opens one itself, and that road has to end
    // in the same error number.
    EXPECT_EQ(raisedBy([&] { rs.Open("select 1", Variant("sqlite:" + path)); }).number(), adoerr::kProviderError);
    std::filesystem::remove_all(dir);
}

TEST(SqliteFile, RunsInWalModeWithTheAuditFileBeside) {
    scratch::Database db(Engine::SQLite);
    auto c = db.connect();
    Recordset rs;
    rs.Open("PRAGMA journal_mode", c);
    EXPECT_EQ(rs.Fields(std::size_t(0)).Value(), Variant("wal"));
    EXPECT_TRUE(std::filesystem::exists(db.folder() + "/scratch-audit.db"));
    // The table is made in the attached file by naming its schema. The insert after it leaves the
    // schema out and still finds it, because SQLite looks through the attached databases once the
    // main one has no table of that name.
    c->Execute(std::string("create table ") + std::string(kApartSchema) + ".apart_t (x integer)");
    c->Execute("insert into apart_t (x) values (1)");  // named unqualified
    EXPECT_EQ(selectCount(*c, "select count(*) from apart_t"), 1);
}

TEST(SqliteFile, ANonDatabaseFileIsRefused) {
    scratch::Database db(Engine::SQLite);
    std::string path = db.folder() + "/garbage.db";
    {
        std::FILE* f = std::fopen(path.c_str(), "wb");
        std::fputs("this is not a database file, just some text that fills the header page", f);
        std::fclose(f);
    }
    Connection c;
    // SQLite does not read a file's header until something is first asked of it. The error has to
    // come out of Open all the same, so Open must touch the contents before it returns.
    ComError e = raisedBy([&] { c.Open(path); });
    EXPECT_EQ(e.number(), adoerr::kProviderError);
    EXPECT_NE(e.description().find("SQLite: "), std::string::npos);
}

namespace {

// Every file below a folder with its bytes, to tell that nothing was changed or made.
std::map<std::string, std::string> filesIn(const std::string& folder) {
    // Keys are paths relative to the folder, so two of these maps compare directly: a file added,
    // removed or altered by one byte makes them differ. An empty file is kept with an empty
    // string, which still tells it from a missing one.
    std::map<std::string, std::string> out;
    for (const auto& e : std::filesystem::recursive_directory_iterator(folder)) {
        std::ifstream in(e.path(), std::ios::binary);
        std::ostringstream bytes;
        bytes << in.rdbuf();
        out[std::filesystem::relative(e.path(), folder).string()] = bytes.str();
    }
    return out;
}

}  // namespace

// A read-only opening takes the file as it stands, whatever state it is in, and changes nothing.
TEST(SqliteFile, AReadOnlyOpeningLeavesTheFilesAsTheyStand) {
    // Each case brings the closed database, holding two rows, into some state before it is opened
    // for reading. A connection that prepare stores in writer stays open during the reading.
    // Besides a number, rows can be "no table", for a database without t.
    struct Case {
        const char* name;
        std::function<void(const std::string& folder, std::shared_ptr<Connection>& writer)> prepare;
        const char* rows;  // what "select count(*) from t" answers; nullptr when the opening fails
    } cases[] = {
        {"closed cleanly", [](const std::string&, std::shared_ptr<Connection>&) {}, "2"},
        {"a log with frames beside it",
         [](const std::string& folder, std::shared_ptr<Connection>& writer) {
             // Stored through the reference so that it outlives prepare. If it closed here as the
             // last connection, SQLite would move the log into the database file and delete the
             // log, and the case would be the same as the first one.
             writer = std::make_shared<Connection>();
             writer->Open("sqlite:" + folder + "/scratch.db");
             // Zero switches off the automatic checkpoint, so the third row stays in the log. The
             // database file itself holds two rows; a reader answers 3 only if it reads the log
             // too.
             writer->Execute("PRAGMA wal_autocheckpoint = 0");
             writer->Execute("insert into t (x) values (3)");
         },
         "3"},
        {"no attached file", [](const std::string& folder, std::shared_ptr<Connection>&) {
             // The audit file is attached beside the main one. Its absence must neither fail a
             // read-only opening nor cause it to be made again, which the comparison of the files
             // would show.
             std::filesystem::remove(folder + "/scratch-audit.db");
         }, "2"},
        {"an empty file", [](const std::string& folder, std::shared_ptr<Connection>&) {
             // SQLite takes a file of no bytes as a valid database without tables, so it is the
             // count that fails here and not the file's format.
             std::filesystem::resize_file(folder + "/scratch.db", 0);
         }, "no table"},
        {"no database", [](const std::string& folder, std::shared_ptr<Connection>&) {
             std::ofstream(folder + "/scratch.db", std::ios::trunc) << std::string(5000, 'x');
         }, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        scratch::Database db(Engine::SQLite);
        {
            // Closed at the end of this block, before prepare runs, so that every case starts from
            // files no connection holds.
            auto setup = db.connect();
            setup->Execute("create table t (x integer)");
            setup->Execute("insert into t (x) values (1); insert into t (x) values (2)");
        }
        // Declared after db and therefore destroyed before it: a writer left open by prepare
        // closes while the scratch database still exists.
        std::shared_ptr<Connection> writer;
        c.prepare(db.folder(), writer);
        // Taken after prepare, whose own changes must not count, and before the reader exists.
        const auto before = filesIn(db.folder());
        {
            // The reader lives in a block of its own so that its closing falls before the second
            // look at the files. The last connection to leave a database in WAL mode normally
            // clears the log away, and that would be a change too.
            auto reader = std::make_shared<Connection>();
            const ComError opened = raisedBy([&] { reader->Open(db.text(), "", "", OpenMode::ReadOnly); });
            if (!c.rows) {
                EXPECT_EQ(opened.number(), adoerr::kProviderError);
            } else if (std::string(c.rows) == "no table") {
                EXPECT_EQ(raisedBy([&] { selectCount(*reader, "select count(*) from t"); }).number(), adoerr::kProviderError);
            } else {
                EXPECT_EQ(selectCount(*reader, "select count(*) from t"), std::stoi(c.rows));
                EXPECT_EQ(raisedBy([&] { reader->Execute("insert into t (x) values (9)"); }).number(), adoerr::kProviderError);
            }
        }
        // Compared in the failing cases as well: an opening that is refused must not leave a file
        // behind either.
        EXPECT_EQ(filesIn(db.folder()), before);
    }
}

// A database on a disk with no room left opens as it stands, for reading: its write-ahead log's
// index cannot be made there. Its writes are refused saying why, a new database is refused saying
// the disk is full, and once there is room again a new connection writes.
TEST(SqliteFile, ADatabaseOnAFullDiskIsReadAsItStandsAndItsWritesSayWhyTheyAreRefused) {
    platform::win32::testing::SmallDisk disk(4);
    if (!disk.mounted()) GTEST_SKIP() << disk.why();
    const std::string text = "sqlite:" + (disk.path() / "site.db").string();
    {
        // Made and closed while there is still room. The log and its index are gone after a clean
        // close, so the next opening has to make them again, and that is what the full disk
        // prevents.
        Connection setup;
        setup.Open(text, "", "", OpenMode::CreateIfMissing);
        setup.Execute("create table t (x integer)");
        setup.Execute("insert into t (x) values (1); insert into t (x) values (2)");
        setup.Close();
    }
    ASSERT_TRUE(disk.fill());
    {
        auto reader = std::make_shared<Connection>();
        // No mode is given, so this opening asks for writing. It succeeds nevertheless and falls
        // back to reading; ReadOnlyBecause then tells the reason.
        reader->Open(text);
        EXPECT_EQ(selectCount(*reader, "select count(*) from t"), 2);
        const std::string why = reader->ReadOnlyBecause();
        EXPECT_EQ(why, "there is no room left on the disk of " + (disk.path() / "site.db").string() +
                           " (No space left on device), so the database is open for reading only");
        const ComError refused = raisedBy([&] { reader->Execute("insert into t (x) values (3)"); });
        // The engine's own message comes first and the reason from ReadOnlyBecause is added to it,
        // so the caller sees both.
        EXPECT_EQ(refused.description(), "SQLite: attempt to write a readonly database: " + why);
        // The transaction is refused when it begins, not at its first write, so no unit of work
        // starts that could not be finished.
        const ComError unit = raisedBy([&] { reader->BeginTrans(); });
        EXPECT_NE(unit.description().find("no room left on the disk"), std::string::npos) << unit.description();
        // A database that would be made there says the disk is full.
        auto fresh = std::make_shared<Connection>();
        const ComError made =
            raisedBy([&] { fresh->Open("sqlite:" + (disk.path() / "new.db").string(), "", "", OpenMode::CreateIfMissing); });
        // Either wording will do: the first is SQLite's own, the second the operating system's.
        EXPECT_TRUE(made.description().find("disk is full") != std::string::npos ||
                    made.description().find("No space left on device") != std::string::npos)
            << made.description();
    }
    disk.empty();
    // The refused creation may have left a file behind. Removing one that does not exist is no
    // error, so this holds in both cases.
    std::filesystem::remove(disk.path() / "new.db");
    // A new connection is needed for writing; an empty reason from ReadOnlyBecause means that it
    // can write.
    auto writer = std::make_shared<Connection>();
    writer->Open(text);
    EXPECT_EQ(writer->ReadOnlyBecause(), "");
    writer->Execute("insert into t (x) values (3)");
    EXPECT_EQ(selectCount(*writer, "select count(*) from t"), 3);
}

// Gives every test below an empty table t on the engine under test. A skip raised in the base
// SetUp only returns from that function, so it is asked for again before the connection is used.
class ConnectionTest : public scratch::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        if (IsSkipped()) return;
        conn().Execute("create table t (id integer, name text)");
    }
};

TEST_P(ConnectionTest, ExecuteAnswersTheRowsChanged) {
    // The answer is the sum over all statements of the text, here 1 + 1. The N'a' literal has to
    // be understood by both engines.
    EXPECT_EQ(conn().Execute("insert into t (id, name) values (1, N'a'); insert into t (id, name) values (2, 'b')"), 2);
    EXPECT_EQ(conn().Execute("update t set name = name + '!' where id > 0"), 2);
    EXPECT_EQ(conn().Execute("select * from t"), 0);
    // Plain SQLite would add name and '!' as numbers and store 0. Finding 'a!' shows that the plus
    // sign joined the strings.
    EXPECT_EQ(selectCount(conn(), "select count(*) from t where name = 'a!'"), 1);
    std::vector<Variant> args{Variant("delete from t where id = 1")};
    // The same operations reached by name, with arguments and results as Variants. A state of 1 is
    // ADO's value for an open object.
    EXPECT_EQ(conn().call("Execute", args), Variant(1));
    EXPECT_EQ(conn().get("state"), Variant(1));
}

TEST_P(ConnectionTest, TransactionsCommitAndRollBack) {
    conn().BeginTrans();
    EXPECT_TRUE(conn().InTransaction());
    // Transactions do not nest. The refused second BeginTrans leaves the first one standing, as
    // the rollback after it shows.
    EXPECT_EQ(raisedBy([&] { conn().BeginTrans(); }).number(), adoerr::kNotSupported);
    conn().Execute("insert into t (id) values (1)");
    conn().RollbackTrans();
    EXPECT_EQ(selectCount(conn(), "select count(*) from t"), 0);
    conn().BeginTrans();
    conn().Execute("insert into t (id) values (2)");
    conn().CommitTrans();
    EXPECT_EQ(selectCount(conn(), "select count(*) from t"), 1);
    EXPECT_EQ(raisedBy([&] { conn().CommitTrans(); }).number(), adoerr::kNotSupported);
    // Closing with a transaction open undoes it.
    auto other = db().connect();
    other->BeginTrans();
    other->Execute("insert into t (id) values (3)");
    other->Close();
    EXPECT_EQ(selectCount(conn(), "select count(*) from t"), 1);
    // Using a closed connection has an error number of its own, apart from the one for errors of
    // the engine.
    EXPECT_EQ(raisedBy([&] { other->Execute("select 1"); }).number(), adoerr::kObjectClosed);
}

TEST_P(ConnectionTest, AUnitOfWorkIsAllOrNothing) {
    // The unit opens its own connection from the text, so the count on conn() sees the row only
    // because it was committed.
    runUnitOfWork(db().text(), "", "", [](Connection& c) { c.Execute("insert into t (id) values (1)"); });
    EXPECT_EQ(selectCount(conn(), "select count(*) from t"), 1);
    // The first insert succeeds and the second fails. The engine's error reaches the caller, and
    // the count staying at 1 shows that row 2 was undone with it.
    ComError e = raisedBy([&] {
        runUnitOfWork(db().text(), "", "", [](Connection& c) {
            c.Execute("insert into t (id) values (2)");
            c.Execute("insert into nosuchtable (id) values (3)");
        });
    });
    EXPECT_EQ(e.number(), adoerr::kProviderError);
    EXPECT_NE(e.description().find("nosuchtable"), std::string::npos) << e.description();
    EXPECT_EQ(selectCount(conn(), "select count(*) from t"), 1);
    // A refusal returns early; the guard undoes what was written.
    {
        auto own = openOwnConnection(db().text(), "", "");
        // Never committed, so its destructor rolls back. It is declared after own and goes first,
        // while the connection is still there to do so.
        Transaction tx(*own);
        own->Execute("insert into t (id) values (4)");
    }
    EXPECT_EQ(selectCount(conn(), "select count(*) from t"), 1);
}

TEST_P(ConnectionTest, AReadOnlyOpeningReadsAndRefusesWrites) {
    conn().Execute("insert into t (id, name) values (1, 'a')");
    auto reader = std::make_shared<Connection>();
    reader->Open(db().text(), "", "", OpenMode::ReadOnly);
    EXPECT_EQ(selectCount(*reader, "select count(*) from t"), 1);
    EXPECT_EQ(raisedBy([&] { reader->Execute("insert into t (id, name) values (2, 'b')"); }).number(), adoerr::kProviderError);
    EXPECT_EQ(raisedBy([&] { reader->Execute("delete from t"); }).number(), adoerr::kProviderError);
    EXPECT_EQ(selectCount(conn(), "select count(*) from t"), 1);
}

TEST_P(ConnectionTest, AnUnknownDatabaseIsTheEnginesError) {
    if (!pg()) GTEST_SKIP() << "PostgreSQL only";
    Connection c;
    ComError e = raisedBy([&] { c.Open(std::string(scratch::pgBase()) + " dbname=vorpix_no_such_db"); });
    EXPECT_EQ(e.number(), adoerr::kProviderError);
    EXPECT_NE(e.description().find("vorpix_no_such_db"), std::string::npos) << e.description();
    // Table t has no identity column, so switching identity_insert on for it must be refused with
    // a message saying so, not silently accepted.
    ComError id = raisedBy([&] { conn().Execute("set identity_insert t on"); });
    EXPECT_NE(id.description().find("does not have the identity property"), std::string::npos) << id.description();
}

TEST_P(ConnectionTest, AReadSnapshotSeesOneMomentAndEnds) {
    // Reads through the connection the snapshot is taken on. The writes in between go through
    // other, since a snapshot cannot hide a connection's own changes from itself.
    auto count = [&] {
        Recordset rs;
        rs.Open("select count(*) from t", connection());
        return rs.Fields(std::size_t(0)).Value().asLong();
    };
    conn().Execute("insert into t (id, name) values (1, 'one')");
    auto other = db().connect();
    {
        ReadSnapshot snapshot(conn());
        EXPECT_EQ(count(), 1);  // the row written before the snapshot is seen
        other->Execute("insert into t (id, name) values (2, 'two')");
        // The same read answers as it did; another one reads as of the snapshot's first read on
        // SQLite, anew on PostgreSQL.
        EXPECT_EQ(count(), 1);
        // The condition holds for all the rows, so it changes only the text: this is a read that
        // has not been answered before within the snapshot.
        Recordset rs;
        rs.Open("select count(*) from t where id > 0", connection());
        EXPECT_EQ(rs.Fields(std::size_t(0)).Value().asLong(), GetParam() == Engine::SQLite ? 1 : 2);
        rs.Close();
        snapshot.end();
        EXPECT_FALSE(conn().InTransaction());
        // The same text that answered 1 a moment ago now answers 2, so no answer from the snapshot
        // may be used after its end.
        EXPECT_EQ(count(), 2);
        conn().BeginTrans();  // the connection takes a unit of work again
        conn().Execute("insert into t (id, name) values (3, 'three')");
        conn().CommitTrans();
    }  // ended already: nothing more happens
    EXPECT_EQ(count(), 3);
    {
        conn().BeginTrans();
        // The transaction belongs to the caller. Had end() closed it, the check below would find
        // none and the caller's later writes would stand alone.
        ReadSnapshot inside(conn());  // inside a unit of work it does nothing
        inside.end();
        EXPECT_TRUE(conn().InTransaction());
        conn().RollbackTrans();
    }
    {
        ReadSnapshot leftOpen(conn());
        EXPECT_EQ(count(), 3);
    }  // ends when it goes
    EXPECT_FALSE(conn().InTransaction());
}

// While the wait for locks is off a statement that meets a lock fails at once; switching the wait
// off and on sends nothing of its own, a statement sent meanwhile carries the setting in its own
// round trip, and the session waits again afterwards.
TEST_P(ConnectionTest, WithoutALockWaitAStatementFailsAtOnceAndTheSessionWaitsAgainAfter) {
    conn().Execute("insert into t (id, name) values (1, 'a')");
    int statements = 0, trips = 0;
    std::shared_ptr<Connection> c;
    {
        // The scope covers the opening of c only. That connection goes on reporting to the
        // observer afterwards, as the count of 1 further down requires, while holder, opened
        // later, is not counted. A statement marked as sent together with others adds no round
        // trip.
        ScopedStatementObserver count([&](const StatementEvent& e) {
            ++statements;
            trips += e.together ? 0 : 1;
        });
        c = db().connect();
    }
    auto holder = db().connect();
    holder->BeginTrans();
    // Left uncommitted on purpose: it holds the lock that every write below runs into, the row's
    // on PostgreSQL and the whole database's on SQLite.
    holder->Execute("update t set name = 'held' where id = 1");
    struct Case {
        const char* what;
        std::function<void()> write;
    } cases[] = {
        {"a statement", [&] { c->Execute("update t set name = 'x' where id = 1"); }},
        {"a deletion", [&] { c->Execute("delete from t where id = 1"); }},
        {"a unit of work", [&] {
             Transaction tx(*c);
             c->Execute("update t set name = 'x' where id = 1");
         }},
        {"an update in place (values sent apart)", [&] {
             Recordset rs;
             rs.Open("select id, name from t where id = 1", c, CursorType::Dynamic, LockType::Pessimistic);
             rs.Fields("name") = Variant("x");
             rs.Update();
         }},
    };
    {
        // Switched off and on again with nothing sent between, to measure the cost of the switch
        // alone.
        NoLockWait off(*c);
    }
    EXPECT_EQ(statements, 0) << "switching the wait costs no statement";
    for (const auto& k : cases) {
        statements = trips = 0;
        {
            // Ends before the checks below, so they see the connection after the wait has been
            // switched back on.
            NoLockWait off(*c);
            EXPECT_THROW(k.write(), ComError) << k.what;
        }
        EXPECT_FALSE(c->InTransaction()) << k.what;
        if (pg()) {
            EXPECT_LE(trips, 3) << k.what;
            // The session waits for locks again, as it was opened: for its bound.
            Recordset rs;
            rs.Open("select current_setting('lock_timeout') as t", c);
            // PostgreSQL writes a time in the largest unit that divides it evenly: a bound of 10
            // seconds reads "10s". A default of 60 would read "1min" and not match this text.
            EXPECT_EQ(rs["t"].Value(), Variant(std::to_string(platform::ado::DatabaseWaits{}.lock.count()) + "s"))
                << k.what;
        }
    }
    statements = trips = 0;
    {
        NoLockWait off(*c);
        EXPECT_THROW(c->Execute("update t set name = 'x' where id = 1"), ComError);
    }
    if (pg()) {
        EXPECT_EQ(statements, 1) << "the statement holds its setting itself";
        EXPECT_EQ(trips, 1);
    }
    // The lock has to go first, or the updates below would fail at once like those before.
    holder->RollbackTrans();
    for (int run = 0; run < 3; ++run) {
        NoLockWait off(*c);
        EXPECT_EQ(c->Execute("update t set name = 'free' where id = 1"), 1);
    }
    EXPECT_EQ(selectCount(conn(), "select count(*) from t where name = 'free'"), 1);
    if (pg()) {
        // Run again, the statement is kept prepared as any other is (its values bound).
        EXPECT_EQ(selectCount(*c, "select count(*) from pg_prepared_statements where statement like "
                                  "'update t set name = $1 where (id = $2)%'"),
                  1);
    }
}

// Every road that writes ids of its own leaves the table's numbering past them, and never moves it
// back below an id once handed out.
TEST_P(ConnectionTest, IdentitiesMovePastTheHighestIdAndNeverBack) {
    conn().Execute(pg() ? "create table ids (id integer generated by default as identity, x integer)"
                        : "create table ids (id INTEGER PRIMARY KEY AUTOINCREMENT, x integer)");
    // Inserts a row without an id and reads back the highest, which is the new one as long as the
    // numbering is ahead of all the ids in the table.
    auto next = [&] {
        conn().Execute("insert into ids (x) values (0)");
        return selectCount(conn(), "select max(id) from ids");
    };
    // Ids written explicitly do not advance a PostgreSQL identity. The highest, 7, stands in the
    // middle, so taking the last one written would give 4 next instead of 8.
    conn().Execute("insert into ids (id, x) values (1, 1), (7, 1), (3, 1)");
    // A table without an identity and a name that does not exist are passed over without an error.
    moveIdentitiesPastHighest(conn(), {"ids", "t", "no_such_table"});
    EXPECT_EQ(next(), 8);
    conn().Execute("delete from ids");
    // The table is empty now, so there is no highest id to go by. Starting again from 1 would hand
    // out ids already used; 8 was the last, so 9 must follow.
    moveIdentitiesPastHighest(conn(), {"ids"});
    EXPECT_EQ(next(), 9) << "an empty table keeps its numbering";
    conn().Execute("set identity_insert ids on");
    conn().Execute("insert into ids (id, x) values (20, 1)");
    // Nothing calls moveIdentitiesPastHighest this time: switching identity_insert off has to move
    // the numbering past 20 by itself.
    conn().Execute("set identity_insert ids off");
    EXPECT_EQ(next(), 21);
    // A name that carries a statement is refused on PostgreSQL; on SQLite nothing is raised, hence
    // the 0. On both, the count after it would fail if t had been dropped.
    EXPECT_EQ(raisedBy([&] { moveIdentitiesPastHighest(conn(), {"ids; drop table t"}); }).number(),
              pg() ? adoerr::kInvalidArgument : 0);
    EXPECT_EQ(selectCount(conn(), "select count(*) from t"), 0);
}

// The server ends a session that is about to send a batch of reads together: the reads, and every
// statement after them, fail naming the lost connection, and the session is not kept for reuse.
TEST_P(ConnectionTest, ASessionLostInABatchOfReadsSaysSoAndIsNotKept) {
    if (!pg()) GTEST_SKIP() << "PostgreSQL only";
    auto c = db().connect();
    const int pid = selectCount(*c, "select pg_backend_pid()");
    conn().Execute("select pg_terminate_backend(" + std::to_string(pid) + ")");
    // pg_terminate_backend only signals the session and returns, so the test asks until it is gone
    // from the list. The bound counts turns, not time.
    for (int turn = 0; selectCount(conn(), "select count(*) from pg_stat_activity where pid = " + std::to_string(pid)) != 0;
         ++turn)
        ASSERT_LT(turn, 60000) << "the session was never ended";
    std::vector<std::string> failures;
    {
        // Neither the snapshot nor readAhead is expected to throw on the dead session; an
        // exception here would end the test. The loss shows at the reads themselves.
        ReadSnapshot snapshot(*c);
        readAhead(*c, {"select count(*) from t", "select count(*) from t where id > 0"});
        for (const char* read : {"select count(*) from t", "select count(*) from t where id > 0"})
            failures.push_back(raisedBy([&] { selectCount(*c, read); }).description());
    }
    failures.push_back(raisedBy([&] { c->Execute("delete from t"); }).description());
    failures.push_back(raisedBy([&] { selectCount(*c, "select 1"); }).description());
    for (const auto& f : failures) {
        EXPECT_NE(f.find("connection to server was lost"), std::string::npos) << f;
        // The reads are sent as a batch, but the caller must be told of the lost connection and
        // not of the state of the pipeline that carried them.
        EXPECT_EQ(f.find("pipeline"), std::string::npos) << f;
    }
    EXPECT_FALSE(c->Reusable());
}

SCRATCH_ON_BOTH_ENGINES(ConnectionTest);

// The planner's costs of a database held in memory, and one plan for each kept statement, hold
// in every session, except where the server's configuration or the connection's own options name
// a setting of their own: that one stands.
TEST(PostgresSession, ThePlannerWeighsPagesAsHeldInMemoryAndPlansOnceUnlessTheConfigurationSaysOtherwise) {
    if (!scratch::pgBase()) GTEST_SKIP() << "VORPIX_PG_CONN is not set";
    // Compares two columns to tell who chose a value: boot_val is the server's built-in default,
    // reset_val what the session started with, including the connection's options but no later
    // SET. With random_page_cost=2 in the options they are 4 and 2, so "2" counts as configured;
    // when they are equal the second string stays empty.
    auto costs = [](const std::string& text) {
        auto c = std::make_shared<Connection>();
        c->Open(text);
        std::map<std::string, std::pair<std::string, std::string>> found;  // by name: what holds, what was configured
        Recordset rs;
        rs.Open("select name, setting, reset_val, boot_val, source from pg_settings "
                "where name in ('random_page_cost', 'cpu_tuple_cost', 'plan_cache_mode')",
                Variant(c));
        for (; !rs.Eof(); rs.MoveNext()) {
            const std::string configured = rs["reset_val"].Value().asString() != rs["boot_val"].Value().asString()
                                               ? rs["reset_val"].Value().asString()
                                               : std::string();
            found[rs["name"].Value().asString()] = {rs["setting"].Value().asString(), configured};
        }
        return found;
    };
    // A value that was configured is expected to stand; only otherwise does the one given here
    // apply. The test therefore also passes on a server tuned differently. Equal sizes are
    // asserted first, since a missing name would make at() throw.
    auto expectCosts = [](const auto& found, const std::map<std::string, std::string>& inMemory) {
        ASSERT_EQ(found.size(), inMemory.size());
        for (const auto& [name, value] : inMemory) {
            const auto& [setting, configured] = found.at(name);
            EXPECT_EQ(setting, configured.empty() ? value : configured) << name;
        }
    };
    expectCosts(costs(scratch::pgBase()),
                {{"random_page_cost", "1.1"}, {"cpu_tuple_cost", "0.03"}, {"plan_cache_mode", "force_generic_plan"}});
    const auto own = costs(std::string(scratch::pgBase()) + " options='-crandom_page_cost=2 -cplan_cache_mode=auto'");
    EXPECT_EQ(own.at("random_page_cost").first, "2");
    EXPECT_EQ(own.at("plan_cache_mode").first, "auto");
    // The setting that the options do not name keeps its in-memory value, so each is decided by
    // itself. "auto" is also the built-in default, which makes reset_val equal boot_val and the
    // configured string empty; that is why it has to be given here as the expected value.
    expectCosts(own, {{"random_page_cost", "2"}, {"cpu_tuple_cost", "0.03"}, {"plan_cache_mode", "auto"}});
}
