// Recordset_test.cpp - the recordset modes, value kinds and field errors on both engines.
#include <gtest/gtest.h>

#include <optional>

#include "platform/ado/AdoError.h"
#include "platform/ado/Recordset.h"
#include "platform/com/ComError.h"
#include "platform/com/NoCase.h"
#include "Scratch.h"

using namespace platform::ado;
using platform::com::Bytes;
using platform::com::ComError;
using platform::com::DateValue;
using platform::com::Null;
using platform::com::Variant;
using platform::com::VarType;

namespace {

// Runs Recordset through its cursor modes, value kinds, field lookups and error numbers, once per
// engine. The base class gives each test an empty database and one connection; SetUp then makes
// table k, left empty with a column per kind, and table n, whose rows 1 one, 2 two, 3 three most
// cases read. Tests that write check the result through a second recordset, so they see what
// reached the engine and not what the first one still holds. Refusals are mostly compared by
// number through errorOf.
class RecordsetTest : public scratch::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        // A skip in the base SetUp returns only from that function, so it has to be asked again
        // here; without this, conn() would dereference an empty pointer when PostgreSQL is not
        // configured.
        if (IsSkipped()) return;
        // One column of each kind the layer reads.
        conn().Execute(pg() ? "create table k (s smallint, l integer, w bigint, d double precision, t text, "
                              "dt timestamp(3), b bytea, vorpix_rowid bigint generated always as identity primary key)"
                            : "create table k (s SMALLINT, l INTEGER, w BIGINT, d DOUBLE, t TEXT, dt DATETIME, b BLOB)");
        // On PostgreSQL vorpix_rowid is a real column of the table, so a select * there has to
        // hide it; UnknownFieldIsAClearError counts on seeing two fields on both engines.
        conn().Execute(pg() ? "create table n (id integer, name text, vorpix_rowid bigint generated always as identity)"
                            : "create table n (id integer, name text)");
        conn().Execute("insert into n (id, name) values (1, 'one'); insert into n (id, name) values (2, 'two');"
                       "insert into n (id, name) values (3, 'three')");
    }

    // Zero stands for "nothing was thrown", so comparing with an adoerr number also fails when the
    // call wrongly succeeds. An exception of another type is not caught and fails the test by
    // itself.
    static std::int32_t errorOf(const std::function<void()>& f) {
        try {
            f();
        } catch (const ComError& e) {
            return e.number();
        }
        return 0;
    }
};

TEST_P(RecordsetTest, ValuesComeBackInTheKindOfTheirColumn) {
    Recordset add;
    add.Open("k", connection(), CursorType::Dynamic, LockType::Pessimistic, CommandType::Table);
    EXPECT_TRUE(add.Eof());
    add.AddNew();
    add["s"] = Variant(std::int16_t(7));
    add["l"] = Variant(100000);
    // Too large for 32 bits. It is written as a 64-bit integer but expected back as a Double,
    // which holds 5,000,000,000 exactly.
    add["w"] = Variant(std::int64_t(5'000'000'000));
    add["d"] = Variant(1.5);
    // The text holds a two-byte and a four-byte UTF-8 sequence, so a conversion that handles only
    // short sequences would show.
    add["t"] = Variant("h\xC3\xA9llo \xF0\x9F\x98\x80");
    add["dt"] = Variant(DateValue{45000.5});
    // Zero bytes at both ends catch any handling that takes a zero as the end of the data.
    add["b"] = Variant(Bytes{0, 1, 255, 0});
    add.Update();
    // This row sets only t and b. The columns left out must read back as null, while b, given zero
    // bytes, must come back as an empty value and not as null.
    add.AddNew();
    add["t"] = Variant(Null);
    add["b"] = Variant(Bytes{});
    add.Update();
    add.Close();

    // Read from the engine, and read whole and kept in a snapshot.
    for (bool kept : {false, true}) {
        SCOPED_TRACE(kept ? "kept" : "from the engine");
        std::optional<ReadSnapshot> snapshot;
        // Declared before the recordsets of this pass, so it is destroyed after them and covers
        // every read in the loop body.
        if (kept) snapshot.emplace(conn());
        Recordset rs;
        rs.Open("select s, l, w, d, t, dt, b from k order by t desc", connection(), CursorType::Dynamic);
        // The count is known because the cursor is Dynamic; a forward-only one answers -1.
        ASSERT_EQ(rs.RecordCount(), 2);
        rs.MoveFirst();
        if (rs["t"].IsNull()) rs.MoveNext();  // NULLs sort first on one engine, last on the other
        EXPECT_EQ(rs["s"].Value(), Variant(std::int16_t(7)));
        EXPECT_EQ(rs["l"].Value(), Variant(100000));
        EXPECT_EQ(rs["w"].Value(), Variant(5'000'000'000.0));
        EXPECT_EQ(rs["d"].Value(), Variant(1.5));
        EXPECT_EQ(rs["t"].Value(), Variant("h\xC3\xA9llo \xF0\x9F\x98\x80"));
        EXPECT_EQ(rs["dt"].Value(), Variant(DateValue{45000.5}));
        EXPECT_EQ(rs["b"].Value(), Variant(Bytes{0, 1, 255, 0}));

        Recordset nulls;
        nulls.Open("select s, t, dt, b from k where t is null", connection());
        ASSERT_FALSE(nulls.Eof());
        EXPECT_TRUE(nulls["s"].IsNull());
        EXPECT_TRUE(nulls["t"].IsNull());
        EXPECT_TRUE(nulls["dt"].IsNull());
        EXPECT_EQ(nulls["b"].Value(), Variant(Bytes{}));

        Recordset count;
        count.Open("select count(*) as n from k", connection());
        EXPECT_EQ(count["n"].Value(), Variant(2));
    }
}

TEST_P(RecordsetTest, WholeNumbersAtTheirEdgesAndEmptyTextsComeBackAsStored) {
    // Column o is there only to fix the row order; it is never selected.
    conn().Execute("create table z (o integer, s smallint, l integer, w bigint, t text)");
    conn().Execute("insert into z (o, s, l, w, t) values (1, -32768, -2147483648, -9223372036854775807, '')");
    conn().Execute("insert into z (o, s, l, w, t) values (2, 32767, 2147483647, 9223372036854775807, '0')");
    conn().Execute("insert into z (o, s, l, w, t) values (3, 0, -1, -5000000000, null)");
    std::vector<std::string> seen;
    for (bool kept : {false, true}) {
        std::optional<ReadSnapshot> snapshot;
        if (kept) snapshot.emplace(conn());
        Recordset rs;
        rs.Open("select s, l, w, t from z order by o", connection());
        for (; !rs.Eof(); rs.MoveNext()) {
            std::string row;
            for (const char* name : {"s", "l", "w"}) {
                const Variant& v = rs[name].Value();
                // The accessor follows the type the value reports, and the type name goes into the
                // text as well, so a right number in the wrong kind still fails.
                const std::string number = v.type() == VarType::Double    ? std::to_string(v.asDouble())
                                           : v.type() == VarType::Integer ? std::to_string(v.asInteger())
                                                                          : std::to_string(v.asLong());
                row += v.typeName() + ":" + number + " ";
            }
            // The quotes keep an empty text, shown as '', apart from a null.
            row += rs["t"].IsNull() ? "null" : "'" + rs["t"].Value().asString() + "'";
            seen.push_back(row);
        }
    }
    // A Double has 53 bits of precision, so 9223372036854775807 rounds to 2^63 and prints as
    // 9223372036854775808; its negative rounds the same way. The 16-bit and 32-bit limits come
    // back unchanged.
    const std::vector<std::string> rows = {
        "Integer:-32768 Long:-2147483648 Double:-9223372036854775808.000000 ''",
        "Integer:32767 Long:2147483647 Double:9223372036854775808.000000 '0'",
        "Integer:0 Long:-1 Double:-5000000000.000000 null",
    };
    // Both passes append to seen, so the three rows are expected twice, six in all, in the same
    // order.
    std::vector<std::string> expected = rows;
    expected.insert(expected.end(), rows.begin(), rows.end());
    EXPECT_EQ(seen, expected);
}

TEST_P(RecordsetTest, ForwardOnlyReadMovesOnOnly) {
    Recordset rs;
    rs.Open("select id, name from n order by id", connection());
    EXPECT_EQ(rs.RecordCount(), -1);
    EXPECT_FALSE(rs.Bof());
    std::vector<std::string> names;
    for (; !rs.Eof(); rs.MoveNext()) names.push_back(rs["NAME"].Value().asString());
    EXPECT_EQ(names, (std::vector<std::string>{"one", "two", "three"}));
    // The loop stopped at Eof. Reaching it is no error, but moving or reading from there is.
    EXPECT_EQ(errorOf([&] { rs.MoveNext(); }), adoerr::kNoCurrentRecord);
    EXPECT_EQ(errorOf([&] { (void)rs["name"].Value(); }), adoerr::kNoCurrentRecord);
    EXPECT_EQ(errorOf([&] { rs.MovePrevious(); }), adoerr::kNotSupported);
    // The recordset is still at Eof, yet the refusal names the mode and not the absent row: a
    // recordset opened with the default lock takes no assignment at all.
    EXPECT_EQ(errorOf([&] { rs["name"] = Variant("x"); }), adoerr::kNotSupported);

    Recordset empty;
    empty.Open("select id from n where id > 99", connection());
    EXPECT_TRUE(empty.Eof());
    // With no rows, both ends hold at once; a result with rows starts with Bof false.
    EXPECT_TRUE(empty.Bof());
}

TEST_P(RecordsetTest, DynamicReadCountsAndMoves) {
    Recordset rs;
    rs.Open("select id, name from n order by id", connection(), CursorType::Dynamic);
    EXPECT_EQ(rs.RecordCount(), 3);
    rs.MoveLast();
    EXPECT_EQ(rs["id"].Value(), Variant(3));
    rs.MovePrevious();
    EXPECT_EQ(rs["Id"].Value(), Variant(2));
    // From id 2 the first step reaches id 1 and the second stands before the first row, which is
    // allowed. Only a further step back raises, and MoveFirst recovers from there.
    rs.MovePrevious();
    rs.MovePrevious();
    EXPECT_TRUE(rs.Bof());
    EXPECT_FALSE(rs.Eof());
    EXPECT_EQ(errorOf([&] { rs.MovePrevious(); }), adoerr::kNoCurrentRecord);
    rs.MoveFirst();
    EXPECT_EQ(rs["name"].Value(), Variant("one"));
    EXPECT_EQ(rs.FieldCount(), 2u);
    EXPECT_EQ(rs.Fields(std::size_t(1)).Name(), "name");
}

TEST_P(RecordsetTest, UnknownFieldIsAClearError) {
    Recordset rs;
    rs.Open("select id, name from n", connection());
    // Caught by hand because the description is checked too. The lookup alone must throw, without
    // Value being asked.
    try {
        (void)rs["nosuch"];
        FAIL() << "no error";
    } catch (const ComError& e) {
        EXPECT_EQ(e.number(), adoerr::kItemNotFound);
        EXPECT_NE(e.description().find("nosuch"), std::string::npos);
    }
    // Positions count from zero, so 2 is the first one past id and name.
    EXPECT_EQ(errorOf([&] { (void)rs.Fields(std::size_t(2)); }), adoerr::kItemNotFound);
    // The row key the layer adds is never a field.
    Recordset upd;
    upd.Open("select * from n", connection(), CursorType::Dynamic, LockType::Pessimistic);
    EXPECT_EQ(upd.FieldCount(), 2u);
    EXPECT_EQ(errorOf([&] { (void)upd["vorpix_rowid"]; }), adoerr::kItemNotFound);
}

TEST_P(RecordsetTest, ANameBufferReusedForAnotherNameFindsThatField) {
    Recordset rs;
    rs.Open("select id, name from n where id = 2", connection());
    std::string asked = "id";
    EXPECT_EQ(rs[asked].Value(), Variant(2));
    asked = "ID";  // same buffer, other spelling of the same field
    EXPECT_EQ(rs[asked].Value(), Variant(2));
    asked = "name";
    EXPECT_EQ(rs[asked].Value(), Variant("two"));
    // As long as "name" and in the same buffer, so neither address nor length tells the two apart;
    // only comparing the characters does.
    asked = "nope";
    EXPECT_EQ(errorOf([&] { (void)rs[asked]; }), adoerr::kItemNotFound);
    // A failed lookup must not spoil the next good one.
    asked = "id";
    EXPECT_EQ(rs[asked].Value(), Variant(2));
}

TEST_P(RecordsetTest, OfFieldsWithOneNameTheFirstAnswers) {
    Recordset rs;
    rs.Open("select name as label, id, id as LABEL from n order by id", connection());
    // Row after row, asked in every order: after "id" the field next to it has the name asked.
    std::vector<std::string> seen;
    // Six names over three rows give eighteen entries. "id" is the second field and LABEL the
    // third, so a search that starts from the last field found would answer the number where the
    // text of the first field is expected.
    for (; !rs.Eof(); rs.MoveNext())
        for (const char* name : {"id", "LABEL", "Label", "id", "label", "label"})
            seen.push_back(platform::com::iequals(name, "id") ? std::to_string(rs[name].Value().asLong())
                                                              : rs[name].Value().asString());
    EXPECT_EQ(seen, (std::vector<std::string>{"1", "one", "one", "1", "one", "one", "2", "two", "two", "2", "two", "two",
                                              "3", "three", "three", "3", "three", "three"}));
    EXPECT_EQ(rs.FieldCount(), 3u);
}

TEST_P(RecordsetTest, RecordsetsOfOneDescriptionFindEachNameAsTheFirstDid) {
    // Kept answers share one description: recordsets opened on it one after another, with names
    // asked through one buffer in other spellings and orders, and a read of other columns between.
    ReadSnapshot snapshot(conn());
    // The two queries give the same names to opposite columns: label is the text "two" here and
    // the number 2 in the other. A field position carried over from one to the other shows as a
    // swapped value.
    const char* twice = "select name as label, id, id as LABEL from n where id = 2";
    const char* other = "select id as label, name as id from n where id = 2";
    std::string asked;
    // Each call opens a new recordset but writes the name into the one outer string, so its
    // address may stay the same while the recordset behind it changes.
    auto value = [&](const char* sql, const char* name) {
        Recordset rs;
        rs.Open(sql, connection());
        asked = name;
        const Variant& v = rs[asked].Value();
        return v.isString() ? v.asString() : std::to_string(v.asLong());
    };
    for (int round = 0; round < 3; ++round) {
        EXPECT_EQ(value(twice, "LABEL"), "two");
        EXPECT_EQ(value(twice, "id"), "2");
        EXPECT_EQ(value(other, "label"), "2");
        EXPECT_EQ(value(other, "ID"), "two");
        EXPECT_EQ(value(twice, "Label"), "two");
        // The column was renamed in the select list, so its name in the table finds nothing.
        EXPECT_EQ(errorOf([&] { value(twice, "name"); }), adoerr::kItemNotFound);
        EXPECT_EQ(value(other, "id"), "two");
    }
}

TEST_P(RecordsetTest, AQueryTheEngineRefusesRaisesItsMessage) {
    Recordset rs;
    try {
        rs.Open("select nosuchcolumn from n", connection());
        FAIL() << "no error";
    } catch (const ComError& e) {
        EXPECT_EQ(e.number(), adoerr::kProviderError);
        EXPECT_NE(e.description().find("nosuchcolumn"), std::string::npos) << e.description();
    }
    // A refused Open leaves the recordset closed, and the same object is then used for further
    // attempts.
    EXPECT_FALSE(rs.IsOpen());
    EXPECT_EQ(errorOf([&] { rs.Open("select 1; select 2", connection()); }), adoerr::kInvalidArgument);
    // In Table mode the text has to be a table name, so this is turned down as a bad argument and
    // not as an error of the engine.
    EXPECT_EQ(errorOf([&] { rs.Open("n; drop table n", connection(), CursorType::Dynamic, LockType::Pessimistic,
                                    CommandType::Table); }),
              adoerr::kInvalidArgument);
}

TEST_P(RecordsetTest, OnlyAReadOfOneTableIsUpdated) {
    Recordset rs;
    rs.Open("select a.name, b.name as other from n a, n b where a.id = b.id order by a.id", connection(), CursorType::Dynamic,
            LockType::Pessimistic);
    // The assignment itself is accepted on a join; the refusal comes at Update. CancelUpdate then
    // drops the pending value, and the row reads "one" again.
    rs["name"] = Variant("x");
    EXPECT_EQ(errorOf([&] { rs.Update(); }), adoerr::kNotSupported);
    rs.CancelUpdate();
    EXPECT_EQ(rs["name"].Value(), Variant("one"));
    rs.Close();
    Recordset check;
    check.Open("select count(*) as n from n where name = 'x'", connection());
    EXPECT_EQ(check["n"].Value(), Variant(0));
}

TEST_P(RecordsetTest, MovingAwayFromAChangedRowUpdatesIt) {
    {
        Recordset rs;
        rs.Open("select id, name from n where id < 3 order by id", connection(), CursorType::Dynamic,
                LockType::Pessimistic);
        rs["name"] = Variant("uno");
        // The move writes the pending "uno" before it leaves the row. The "dos" set afterwards is
        // still pending when the scope ends, so row 2 keeps "two".
        rs.MoveNext();
        rs["name"] = Variant("dos");
        // Closing drops what was not updated.
    }
    Recordset check;
    check.Open("select name from n order by id", connection(), CursorType::Dynamic);
    EXPECT_EQ(check["name"].Value(), Variant("uno"));
    check.MoveNext();
    EXPECT_EQ(check["name"].Value(), Variant("two"));
}

TEST_P(RecordsetTest, ARecordsetOpenedWithATextHasItsOwnConnection) {
    Recordset rs;
    // A text in place of a connection object is taken as a connection string. The rows of SetUp
    // are visible through it because they were inserted outside any transaction.
    rs.Open("select name from n where id = 2", Variant(db().text()));
    EXPECT_EQ(rs["name"].Value(), Variant("two"));
    Recordset viaObject;
    viaObject.Open("select name from n where id = 3", Variant(connection()));
    EXPECT_EQ(viaObject["name"].Value(), Variant("three"));
    // A number is neither a connection string nor a connection object.
    EXPECT_EQ(errorOf([&] { Recordset x; x.Open("select 1", Variant(3)); }), adoerr::kInvalidArgument);
}

// The TEST_P cases run only through this instantiation, once for each engine.
SCRATCH_ON_BOTH_ENGINES(RecordsetTest);

}  // namespace
