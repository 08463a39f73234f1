// Database_test.cpp - the database conventions the server library stands on, on both engines:
// letter case, identities, updates in place, units of work, identity insert, hostile texts,
// the audit trail beside a write transaction, and bad input.
#include <gtest/gtest.h>

#include <algorithm>

#include "cms/core/Quoting.h"
#include "cms/testsupport/TestDatabase.h"
#include "platform/ado/AdoError.h"
#include "platform/ado/Recordset.h"
#include "platform/ado/SqlText.h"
#include "platform/ado/UnitOfWork.h"
#include "platform/com/ComError.h"
#include "platform/com/NoCase.h"

using namespace platform::ado;
using platform::com::ComError;
using platform::com::DateValue;
using platform::com::Null;
using platform::com::Variant;
using platform::com::VarType;

namespace {

// Checks the database layer directly, without cManager: statements go through Connection, rows
// through Recordset, and grouped work through runUnitOfWork. The tests write one SQL dialect, with
// N'...' texts and identity_insert, and expect the same results from both engines apart from the
// wording of an error. Most write through one object and read back through the helpers count and
// value, which open a recordset of their own, so what is compared comes from the database and not
// from a cached row. errorOf turns an expected throw into a value to inspect.
std::string q(std::string_view s) { return vorpix::sqlQuote(s); }

// A whole number of any width, as the readers convert it.
long num(const Variant& v) {
    switch (v.type()) {
    case VarType::Integer: return v.asInteger();
    case VarType::Long: return v.asLong();
    case VarType::Double: return static_cast<long>(v.asDouble());
    // A value that is no number fails the test but does not stop it; the -1 just gives the caller
    // something to go on with.
    default: ADD_FAILURE() << "no number: " << v.typeName(); return -1;
    }
}

class DatabaseSuite : public vorpix::testsupport::DatabaseTest {
protected:
    std::int32_t count(const std::string& sql) { return count(conn(), sql); }
    // Takes the connection as a parameter so that a count can run on one other than the fixture's.
    // The connection must be owned by a shared_ptr, or shared_from_this throws.
    static std::int32_t count(Connection& c, const std::string& sql) {
        Recordset rs;
        rs.Open(sql, Variant(c.shared_from_this()));
        // The index is cast because a bare 0 could also be taken for a null name pointer.
        return rs.Fields(std::size_t(0)).Value().asLong();
    }
    Variant value(const std::string& sql, const char* field) {
        Recordset rs;
        rs.Open(sql, connection());
        // No row gives an empty Variant instead of an error, so a comparison with the expected
        // value fails visibly.
        if (rs.Eof()) return Variant();
        return rs[field].Value();
    }
    static ComError errorOf(const std::function<void()>& f) {
        try {
            f();
        } catch (const ComError& e) {
            return e;
        }
        // When nothing is thrown the caller gets number 0, which fails its check for a real error
        // code. Exceptions of other types pass through.
        return ComError(0, "no error");
    }
};

// The insert, the query and the field lookups each spell the names differently, so both the SQL
// side and the recordset side have to ignore case.
TEST_P(DatabaseSuite, AColumnInAnotherLetterCaseIsFound) {
    conn().Execute("insert into vorpix_pages_design (NODEID, parent, type, title) values ('01.en.01', '01.en', 'P', N'One')");
    Recordset rs;
    rs.Open("select Type, PARENT, nodeid, Title from VORPIX_PAGES_DESIGN where NodeId = '01.en.01'", connection());
    ASSERT_FALSE(rs.Eof());
    EXPECT_EQ(rs["type"].Value(), Variant("P"));
    EXPECT_EQ(rs["Parent"].Value(), Variant("01.en"));
    EXPECT_EQ(rs["NODEID"].Value(), Variant("01.en.01"));
    EXPECT_EQ(rs["tItLe"].Value(), Variant("One"));
}

// Covers equality, like and in, with national and plain literals. The last count has one extra
// character and must stay 0, so that ignoring case does not become loose matching.
TEST_P(DatabaseSuite, TextEqualityIgnoresCase) {
    conn().Execute("insert into VORPIX_PAGES_DESIGN (nodeId, navigation, Title) values ('01.en.01', 'M', N'Hello World')");
    conn().Execute("insert into VORPIX_LOGINS (username, Name) values (N'Admin', N'The Administrator')");
    EXPECT_EQ(count("select count(*) from VORPIX_PAGES_DESIGN where Title = N'HELLO world'"), 1);
    EXPECT_EQ(count("select count(*) from VORPIX_PAGES_DESIGN where nodeId = '01.en.01' and navigation = 'm'"), 1);
    EXPECT_EQ(count("select count(*) from VORPIX_PAGES_DESIGN where title like N'hello%'"), 1);
    EXPECT_EQ(count("select count(*) from VORPIX_PAGES_DESIGN where title in (N'x', N'hello WORLD')"), 1);
    EXPECT_EQ(count("select count(*) from VORPIX_LOGINS where username = N'ADMIN'"), 1);
    EXPECT_EQ(count("select count(*) from VORPIX_PAGES_DESIGN where Title = N'Hello World!'"), 0);
}

TEST_P(DatabaseSuite, AnAppendedPageRowGetsItsIdentity) {
    Recordset rs;
    // Opened as a table with a pessimistic lock, the recordset can append rows without a query.
    rs.Open("VORPIX_PAGES_DESIGN", connection(), CursorType::Dynamic, LockType::Pessimistic, CommandType::Table);
    rs.AddNew();
    rs["nodeId"] = Variant("01.en");
    rs["Title"] = Variant("Home");
    rs["editingDate"] = Variant(DateValue{45000.25});
    rs.Update();
    // The identity is read from the same row straight after Update, without another query.
    Variant first = rs["pageId"].Value();
    ASSERT_TRUE(first.isNumber()) << first.typeName();
    EXPECT_GT(num(first), 0);
    // The quarter in 45000.25 is 06:00, so the time of day has to survive as well as the date.
    EXPECT_EQ(rs["editingDate"].Value(), Variant(DateValue{45000.25}));
    EXPECT_TRUE(rs["lockedBy"].IsNull());
    // Changed again after the update: the same row, in place.
    rs["Title"] = Variant("Start");
    // This Update follows no AddNew, so it has to change the row just appended. The count of 2
    // further down would be 3 if it had inserted again.
    rs.Update();
    rs.AddNew();
    rs["nodeId"] = Variant("01.en.01");
    rs.Update();
    // The next identity is exactly one higher, so the second Update of the first row used up no
    // number.
    EXPECT_EQ(num(rs["pageId"].Value()), num(first) + 1);
    rs.Close();
    EXPECT_EQ(count("select count(*) from VORPIX_PAGES_DESIGN"), 2);
    EXPECT_EQ(value("select Title from VORPIX_PAGES_DESIGN where pageId = " + std::to_string(num(first)), "title"),
              Variant("Start"));
    // The audit trail, in its own file on SQLite, is appended the same way.
    Recordset audit;
    audit.Open("VORPIX_AUDIT_TRAIL", connection(), CursorType::Dynamic, LockType::Pessimistic, CommandType::Table);
    audit.AddNew();
    audit["loginId"] = Variant(std::int16_t(1));
    audit["action"] = Variant("login");
    audit.Update();
    EXPECT_GT(num(audit["trailId"].Value()), 0);
}

TEST_P(DatabaseSuite, AnUpdateInPlaceChangesExactlyThatRow) {
    // Two rows alike in every column: only the row key tells them apart.
    for (int i = 0; i < 2; ++i)
        conn().Execute("insert into VORPIX_BODIES_DESIGN (pageId, bodyId, bodyType, feedId, bodyText) "
                       "values (7, 1, 1, 0, 'same')");
    // This row has the same text under another page, so a change that reached beyond the query's
    // rows would show in the last count.
    conn().Execute("insert into VORPIX_BODIES_DESIGN (pageId, bodyId, bodyType, feedId, bodyText) values (8, 1, 1, 0, 'same')");
    Recordset rs;
    rs.Open("select bodyText, bodyType from VORPIX_BODIES_DESIGN where pageId = 7", connection(), CursorType::Dynamic,
            LockType::Pessimistic);
    ASSERT_EQ(rs.RecordCount(), 2);
    // Moves to the second of the two equal rows; an update that matched on column values would
    // change both.
    rs.MoveLast();
    rs["bodyText"] = Variant("changed");
    rs["BODYTYPE"] = Variant("2");  // converted by the engine to the column's type
    rs.Update();
    // The assigned text "2" reads back as a 16-bit number, so the row was refreshed with the
    // converted value after Update.
    EXPECT_EQ(rs["bodyType"].Value(), Variant(std::int16_t(2)));
    rs.Close();
    EXPECT_EQ(count("select count(*) from VORPIX_BODIES_DESIGN where bodyText = 'changed'"), 1);
    EXPECT_EQ(count("select count(*) from VORPIX_BODIES_DESIGN where bodyText = 'same' and pageId = 7"), 1);
    EXPECT_EQ(count("select count(*) from VORPIX_BODIES_DESIGN where bodyText = 'same' and pageId = 8"), 1);

    // A hit counter read and written back, the way the hit log counts.
    conn().Execute("insert into VORPIX_LOGGING (nodeId, yyyymmdd, hits) values ('01.en', '20240307', 1)");
    Recordset hits;
    hits.Open("select hits from VORPIX_LOGGING where nodeId = '01.en' and yyyymmdd = '20240307'", connection(),
              CursorType::Dynamic, LockType::Pessimistic);
    // Reads 1 and writes back 2 through the same open row.
    hits["hits"] = Variant(static_cast<std::int32_t>(num(hits["hits"].Value()) + 1));
    hits.Update();
    EXPECT_EQ(value("select hits from VORPIX_LOGGING", "hits"), Variant(2));
}

// Two tables are written before the fault, one by a statement and one through a recordset, so the
// rollback has to cover both ways of writing.
TEST_P(DatabaseSuite, AUnitOfWorkThatFailsHalfWayLeavesNoRow) {
    auto fail = errorOf([&] {
        runUnitOfWork(db().connectionText(), "", "", [](Connection& c) {
            c.Execute("insert into VORPIX_ROLES (roleName) values (N'editors')");
            Recordset rs;
            // The recordset is opened on the unit's own connection. On the fixture's connection
            // its rows would lie outside the transaction and survive the rollback.
            rs.Open("VORPIX_PAGES_DESIGN", Variant(c.shared_from_this()), CursorType::Dynamic, LockType::Pessimistic,
                    CommandType::Table);
            rs.AddNew();
            rs["nodeId"] = Variant("01.en");
            rs.Update();
            rs.AddNew();
            rs["orderId"] = Variant("first");  // no number: the engine refuses the row
            rs.Update();
        });
    });
    // The error of the refused row has to reach the caller unchanged after the rollback.
    EXPECT_EQ(fail.number(), adoerr::kProviderError);
    EXPECT_EQ(count("select count(*) from VORPIX_ROLES"), 0);
    EXPECT_EQ(count("select count(*) from VORPIX_PAGES_DESIGN"), 0);
    // The same unit without the fault keeps everything.
    runUnitOfWork(db().connectionText(), "", "",
                  [](Connection& c) { c.Execute("insert into VORPIX_ROLES (roleName) values (N'editors')"); });
    // The earlier role was rolled back, so the count is 1 and not 2.
    EXPECT_EQ(count("select count(*) from VORPIX_ROLES"), 1);
}

TEST_P(DatabaseSuite, IdentityInsertKeepsTheCopiedIdsAndNewRowsFollowThem) {
    // A row is added and deleted first, so that the identity counter has already moved when the
    // ids are copied in.
    conn().Execute("insert into VORPIX_ROLES (roleName) values (N'first')");
    conn().Execute("delete from VORPIX_ROLES");
    conn().Execute("set identity_insert VORPIX_ROLES on");
    conn().Execute("insert into VORPIX_ROLES (roleId, roleName, roleDesc, lock) values (5, N'Editor''s', N'', '')");
    conn().Execute("insert into VORPIX_ROLES (roleId, roleName, roleDesc, lock) values (9, N'Publishers', N'', '')");
    conn().Execute("set identity_insert VORPIX_ROLES off");
    conn().Execute("insert into VORPIX_ROLES (roleName) values (N'New')");
    // The highest copied id is 9, so the next one has to be 10, whatever the counter stood at
    // before.
    EXPECT_EQ(num(value("select roleId from VORPIX_ROLES where roleName = N'New'", "roleId")), 10);
    EXPECT_EQ(value("select roleName from VORPIX_ROLES where roleId = 5", "roleName"), Variant("Editor's"));

    // The page tables the same way, then an append through a recordset.
    conn().Execute("set identity_insert VORPIX_PAGES_DESIGN on; "
                   "insert into VORPIX_PAGES_DESIGN (pageId, nodeId) values (41, '01.en');"
                   "insert into VORPIX_PAGES_DESIGN (pageId, nodeId) values (12, '01.en.01');"
                   "set identity_insert VORPIX_PAGES_DESIGN off");
    Recordset rs;
    rs.Open("VORPIX_PAGES_DESIGN", connection(), CursorType::Dynamic, LockType::Pessimistic, CommandType::Table);
    rs.AddNew();
    rs["nodeId"] = Variant("01.en.02");
    rs.Update();
    // The ids were inserted as 41 and then 12. The new row gets 42, so the counter follows the
    // highest id and not the latest one.
    EXPECT_EQ(num(rs["pageId"].Value()), 42);
}

TEST_P(DatabaseSuite, HostileTextsComeBackByteForByteAndMatchLiterally) {
    // The texts imitate quotes, comments, statement ends, escapes and wildcards. Some come in
    // pairs: an unescaped "under_score" would also match "underXscore", and "50% off" would match
    // "50 % off". No two may be equal when case is ignored, because the equality check below
    // expects a count of exactly 1.
    const std::vector<std::string> texts = {
        "O'Brien", "''", "N'x'", "it's N'nested' and N''", "a -- comment", "x'; drop table VORPIX_SETUP; --",
        "/* open", "close */", "back\\slash\\", "\\'", "50% off", "50 % off", "under_score", "underXscore",
        "[bracket]", "b", "!bang", "!", "100%_sure", "100xysure",
        "\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E",                         // Japanese
        "\xCE\x95\xCE\xBB\xCE\xBB\xCE\xB7\xCE\xBD\xCE\xB9\xCE\xBA\xCE\xAC",  // Greek
        "astral \xF0\x9F\x98\x80 \xF0\x9D\x84\x9E",                       // emoji, musical symbol
        "", " padded ", "tab\tline\ncr\r",
    };
    // The position goes into nodeId, so a row can be matched to its text in whatever order the
    // rows come back.
    for (std::size_t i = 0; i < texts.size(); ++i)
        conn().Execute("insert into VORPIX_PAGES_DESIGN (nodeId, Title, app_param_public) values ('h." +
                       std::to_string(i) + "', N'" + q(texts[i]) + "', '" + q(texts[i]) + "')");

    Recordset rs;
    rs.Open("select nodeId, Title, app_param_public from VORPIX_PAGES_DESIGN", connection());
    std::size_t seen = 0;
    for (; !rs.Eof(); rs.MoveNext(), ++seen) {
        // Skips the two characters "h." to get the position back.
        std::size_t i = std::stoul(rs["nodeId"].Value().asString().substr(2));
        EXPECT_EQ(rs["Title"].Value(), Variant(texts[i])) << i;
        EXPECT_EQ(rs["app_param_public"].Value(), Variant(texts[i])) << i;
    }
    // Without this count, missing rows would go unnoticed, since the loop checks just the rows it
    // sees.
    EXPECT_EQ(seen, texts.size());

    // Works out in C++ what the like query should find: a literal prefix, with case ignored.
    auto startsWith = [](const std::string& s, const std::string& p) {
        return s.size() >= p.size() && platform::com::iequals(std::string_view(s).substr(0, p.size()), p);
    };
    for (std::size_t i = 0; i < texts.size(); ++i) {
        const std::string& t = texts[i];
        EXPECT_EQ(count("select count(*) from VORPIX_PAGES_DESIGN where Title = N'" + q(t) + "'"), 1) << i;
        // The expected number comes from the list itself. For "b" it is 2, the text "b" and the
        // one starting with "back", while the empty text is a prefix of them all.
        auto expected = std::count_if(texts.begin(), texts.end(), [&](const std::string& s) { return startsWith(s, t); });
        EXPECT_EQ(count("select count(*) from VORPIX_PAGES_DESIGN where Title like " + likePrefix(t)), expected)
            << "prefix " << i << ": " << t;
        EXPECT_EQ(count("select count(*) from VORPIX_PAGES_DESIGN where app_param_public like " + likePrefix(t)), expected)
            << "prefix " << i << ": " << t;
    }
}

TEST_P(DatabaseSuite, AnAuditEntryIsStoredWhileAnotherConnectionHoldsAWriteTransaction) {
    // Two connections besides the fixture's are used: this one keeps its write transaction open
    // until the audit entry is stored and its connection closed.
    auto publish = openOwnConnection(db().connectionText(), "", "");
    publish->BeginTrans();
    publish->Execute("insert into VORPIX_PAGES_DESIGN (nodeId, Title) values ('01.en.01', N'Draft')");
    publish->Execute("update VORPIX_PAGES_DESIGN set Title = N'Published' where nodeId = '01.en.01'");

    // The audit entry goes through a connection of its own, at once, in the middle of the publish.
    auto audit = openOwnConnection(db().connectionText(), "", "");
    Recordset rs;
    rs.Open("VORPIX_AUDIT_TRAIL", audit, CursorType::Dynamic, LockType::Pessimistic, CommandType::Table);
    rs.AddNew();
    rs["loginId"] = Variant(std::int16_t(1));
    rs["nodeId"] = Variant("01.en.01");
    rs["action"] = Variant("publish");
    rs["date"] = Variant("20240307");
    rs["time"] = Variant("09:05:03");
    // No transaction was begun on this connection, so the entry stands as soon as Update returns
    // and does not depend on the publish.
    rs.Update();
    rs.Close();
    audit->Close();

    // Rolled back only now, so the counts below show that the page is gone and the entry has
    // stayed.
    publish->RollbackTrans();
    publish->Close();
    EXPECT_EQ(count("select count(*) from VORPIX_PAGES_DESIGN"), 0);
    EXPECT_EQ(count("select count(*) from VORPIX_AUDIT_TRAIL where action = N'publish' and nodeId = '01.en.01'"), 1);
}

TEST_P(DatabaseSuite, DateColumnsAreWrittenAsDatesAndClearedWithNull) {
    conn().Execute("insert into VORPIX_PAGES_DESIGN (nodeId, lockStatus) values ('01.en', 0)");
    Recordset rs;
    rs.Open("select lockStatus, lockedBy, lockingDate from VORPIX_PAGES_DESIGN where nodeId = '01.en'", connection(),
            CursorType::Dynamic, LockType::Pessimistic);
    // The lock columns are set together and later cleared through the same open row, the way a
    // page is locked and released.
    rs["lockStatus"] = Variant(std::int16_t(1));
    rs["lockedBy"] = Variant(std::int16_t(3));
    rs["lockingDate"] = Variant(DateValue{45358.5});  // 2024-03-07 12:00
    rs.Update();
    EXPECT_EQ(rs["lockingDate"].Value(), Variant(DateValue{45358.5}));
    // Null must be assigned explicitly; a column left unassigned keeps its earlier value on
    // Update.
    rs["lockedBy"] = Variant(Null);
    rs["lockingDate"] = Variant(Null);
    rs.Update();
    rs.Close();
    EXPECT_EQ(count("select count(*) from VORPIX_PAGES_DESIGN where lockingDate is null and lockedBy is null"), 1);
}

TEST_P(DatabaseSuite, BadInputIsAClearErrorAndWritesNothing) {
    conn().Execute("insert into VORPIX_PAGES_DESIGN (nodeId, orderId) values ('01.en', 1)");
    // Unknown column, in the query and by field name.
    ComError query = errorOf([&] {
        Recordset rs;
        rs.Open("select nosuchcolumn from VORPIX_PAGES_DESIGN", connection());
    });
    EXPECT_EQ(query.number(), adoerr::kProviderError);
    EXPECT_NE(query.description().find("nosuchcolumn"), std::string::npos) << query.description();
    Recordset rs;
    rs.Open("select * from VORPIX_PAGES_DESIGN", connection(), CursorType::Dynamic, LockType::Pessimistic);
    // Here the query is valid and just the name asked for is not in the result, so the error has
    // its own number and not the provider's.
    EXPECT_EQ(errorOf([&] { (void)rs["nosuchfield"]; }).number(), adoerr::kItemNotFound);

    // A text that does not convert: the engine's message, the row as it was.
    rs["orderId"] = Variant("twelve");
    rs["Title"] = Variant("must not be stored");
    // A valid title waits beside the bad order number. The row is written as a whole or not at
    // all, which the last check on Title confirms.
    ComError update = errorOf([&] { rs.Update(); });
    EXPECT_EQ(update.number(), adoerr::kProviderError);
    EXPECT_NE(update.description().find(engine() == Engine::SQLite ? "orderId must be a 16-bit whole number" : "smallint"),
              std::string::npos)
        << update.description();
    // Drops the refused values, so that AddNew starts without a pending edit.
    rs.CancelUpdate();
    rs.AddNew();
    // This text is a number but lies above 32767, the largest value of a 16-bit column, so it is
    // refused for its range and not its form.
    rs["orderId"] = Variant("70000");
    EXPECT_EQ(errorOf([&] { rs.Update(); }).number(), adoerr::kProviderError);
    rs.CancelUpdate();
    rs.Close();
    // The one row left is the row inserted at the start, so the refused append has added nothing.
    EXPECT_EQ(count("select count(*) from VORPIX_PAGES_DESIGN"), 1);
    EXPECT_EQ(value("select orderId from VORPIX_PAGES_DESIGN", "orderId"), Variant(std::int16_t(1)));
    EXPECT_TRUE(value("select Title from VORPIX_PAGES_DESIGN", "Title").isNull());
}

// Registers the tests for the engines; it stands inside the unnamed namespace because the class is
// visible just there.
VORPIX_DATABASE_TEST_SUITE(DatabaseSuite);

}  // namespace
