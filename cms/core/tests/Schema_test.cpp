// Schema_test.cpp - the tables made from the one description, on both engines.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <thread>

#include "cms/core/Schema.h"
#include "cms/testsupport/TestDatabase.h"
#include "platform/ado/Recordset.h"
#include "platform/ado/SharedReads.h"
#include "platform/ado/UnitOfWork.h"
#include "platform/com/ComError.h"
#include "platform/com/NoCase.h"
#include "platform/vb/Conversions.h"

using namespace platform::ado;
using platform::com::ComError;
using platform::com::Variant;
using platform::com::VarType;
using vorpix::ColumnKind;
using vorpix::Schema;

namespace {

std::string lower(std::string s) { return platform::com::asciiLowerCopy(s); }

class SchemaTest : public vorpix::testsupport::DatabaseTest {
protected:
    // The names of the indexes of the database's main file (SQLite) or schema, lower-cased.
    std::set<std::string> indexes() {
        std::set<std::string> names;
        Recordset rs;
        rs.Open(engine() == Engine::SQLite ? "select name from sqlite_master where type = 'index'"
                                           : "select indexname as name from pg_indexes where schemaname = current_schema()",
                connection());
        for (; !rs.Eof(); rs.MoveNext()) names.insert(lower(platform::vb::TextOf(rs["name"].Value())));
        return names;
    }
};
std::string upper(std::string s) {
    for (auto& c : s) c = static_cast<char>(c >= 'a' && c <= 'z' ? c - 32 : c);
    return s;
}

TEST(SchemaDescription, HoldsEveryTableOnceWithItsIdentity) {
    const auto& tables = Schema::tables();
    EXPECT_EQ(tables.size(), 64u);
    std::set<std::string> names;
    for (const auto& t : tables) {
        EXPECT_TRUE(names.insert(lower(t.name)).second) << t.name;
        EXPECT_EQ(t.name.rfind("VORPIX_", 0), 0u) << t.name;
        int identities = 0;
        std::set<std::string> columns;
        for (const auto& c : t.columns) {
            identities += c.identity;
            EXPECT_TRUE(columns.insert(lower(c.name)).second) << t.name << "." << c.name;
        }
        EXPECT_LE(identities, 1) << t.name;
        // Only a table's first column is numbered by the database.
        if (identities) {
            EXPECT_TRUE(t.columns.front().identity) << t.name;
        }
    }
    struct Case {
        const char* table;
        std::size_t columns;
        const char* identity;
    } cases[] = {
        {"VORPIX_PAGES_DESIGN", 37, "pageId"}, {"vorpix_pages_live", 29, nullptr},
        {"VORPIX_LOGINS", 16, "loginId"},      {"VORPIX_AUDIT_TRAIL", 11, "trailId"},
        {"VORPIX_NEWSFLASH_DESIGN", 15, "nf_id"}, {"VORPIX_NEWSFLASH_LIVE", 15, nullptr},
        {"VORPIX_MSGB_ITEMS_DESIGN", 17, "msgB_itemId"}, {"VORPIX_MSGB_ITEMS_LIVE", 15, nullptr},
        {"VORPIX_FORUM_LIVE", 14, nullptr},    {"VORPIX_TEMPLATES", 8, "tpl_id"},
        {"VORPIX_STYLESHEETS", 7, "ss_id"},    {"VORPIX_SEARCH", 19, nullptr},
        {"VORPIX_INTERFACE_VOCAB", 2 + Schema::kVocabularyColumns, nullptr},
    };
    for (const auto& c : cases) {
        const auto* t = Schema::table(c.table);
        ASSERT_NE(t, nullptr) << c.table;
        EXPECT_EQ(t->columns.size(), c.columns) << c.table;
        const auto* id = t->identityColumn();
        EXPECT_EQ(id ? id->name : std::string("-"), c.identity ? c.identity : "-") << c.table;
    }
    const auto* pages = Schema::table("VORPIX_PAGES_DESIGN");
    EXPECT_EQ(pages->column("title")->kind, ColumnKind::UnicodeText);
    EXPECT_EQ(pages->column("TYPE")->kind, ColumnKind::SystemCode);
    EXPECT_EQ(pages->column("navigation")->kind, ColumnKind::Code);
    EXPECT_EQ(pages->column("lockedBy")->kind, ColumnKind::LoginId);
    for (const char* copy : {"VORPIX_PAGES_DESIGN", "VORPIX_PAGES_LIVE"})
        for (const char* key : {"nodeId", "Parent"}) EXPECT_EQ(Schema::table(copy)->column(key)->kind, ColumnKind::Key);
    EXPECT_EQ(Schema::sqlType(ColumnKind::Key, Engine::PostgreSQL), "text");
    EXPECT_EQ(Schema::sqlType(ColumnKind::Key, Engine::SQLite), "TEXT COLLATE NOCASE");
    EXPECT_EQ(Schema::sqlType(ColumnKind::SystemCode, Engine::PostgreSQL), "text");
    EXPECT_EQ(Schema::sqlType(ColumnKind::Code, Engine::PostgreSQL), "citext");
    EXPECT_EQ(pages->column("online"), nullptr);
    EXPECT_TRUE(Schema::table("VORPIX_AUDIT_TRAIL")->apart);
    EXPECT_EQ(Schema::table("VORPIX_NO_SUCH"), nullptr);
}

TEST(SchemaDescription, ScriptsCreateEveryTable) {
    for (Engine e : {Engine::SQLite, Engine::PostgreSQL}) {
        std::string script = Schema::script(e);
        for (const auto& t : Schema::tables())
            EXPECT_TRUE(script.find("CREATE TABLE " + t.name + " (") != std::string::npos ||
                        script.find("CREATE TABLE vorpix_audit." + t.name + " (") != std::string::npos)
                << t.name;
    }
    EXPECT_EQ(Schema::script(Engine::PostgreSQL).find("CREATE EXTENSION IF NOT EXISTS citext;"),
              Schema::script(Engine::PostgreSQL).find('\n') + 1);
    EXPECT_NE(Schema::script(Engine::SQLite).find("CREATE TABLE vorpix_audit.VORPIX_AUDIT_TRAIL"), std::string::npos);
}

TEST_P(SchemaTest, EveryColumnIsThereInAnyLetterCase) {
    for (const auto& t : Schema::tables()) {
        std::string cols;
        for (std::size_t i = 0; i < t.columns.size(); ++i)
            cols += (i ? ", " : "") + (i % 2 ? upper(t.columns[i].name) : lower(t.columns[i].name));
        Recordset rs;
        rs.Open("select " + cols + " from " + lower(t.name), connection());
        ASSERT_EQ(rs.FieldCount(), t.columns.size()) << t.name;
        EXPECT_TRUE(rs.Eof()) << t.name;
        // select * shows the columns in their order and nothing of the layer's own.
        Recordset all;
        all.Open("select * from " + t.name, connection());
        ASSERT_EQ(all.FieldCount(), t.columns.size()) << t.name;
        for (std::size_t i = 0; i < t.columns.size(); ++i)
            EXPECT_TRUE(platform::com::iequals(all.Fields(i).Name(), t.columns[i].name)) << t.name << " " << i;
    }
}

TEST_P(SchemaTest, ValuesReadInTheKindOfTheirColumn) {
    conn().Execute("insert into VORPIX_PAGES_DESIGN (nodeId, orderId, Title, editingDate, lockStatus) "
                   "values ('01.en', 3, N'Home', GetDate(), 1)");
    Recordset rs;
    rs.Open("select pageId, orderId, Title, editingDate, lockStatus, lockingDate from VORPIX_PAGES_DESIGN", connection());
    ASSERT_FALSE(rs.Eof());
    EXPECT_EQ(rs["orderId"].Value().type(), VarType::Integer);
    EXPECT_EQ(rs["lockStatus"].Value(), Variant(std::int16_t(1)));
    EXPECT_EQ(rs["Title"].Value(), Variant("Home"));
    EXPECT_EQ(rs["editingDate"].Value().type(), VarType::Date);
    EXPECT_GT(rs["editingDate"].Value().asDate().serial, 40000);  // after 2009
    EXPECT_TRUE(rs["lockingDate"].IsNull());
    EXPECT_EQ(rs["pageId"].Value().type(), VarType::Long);
}

TEST_P(SchemaTest, ValuesOutsideTheColumnsTypeAreRefusedAlike) {
    const char* bad[] = {
        "insert into VORPIX_PAGES_DESIGN (orderId) values (40000)",
        "insert into VORPIX_PAGES_DESIGN (orderId) values ('abc')",
        "insert into VORPIX_LOGGING (hits) values (3000000000)",
        "insert into VORPIX_PAGES_DESIGN (editingDate) values ('not a date')",
    };
    for (const char* sql : bad) {
        try {
            conn().Execute(sql);
            ADD_FAILURE() << "accepted: " << sql;
        } catch (const ComError& e) {
            EXPECT_FALSE(e.description().empty());
        }
    }
    Recordset rs;
    rs.Open("select count(*) from VORPIX_PAGES_DESIGN", connection());
    EXPECT_EQ(rs.Fields(std::size_t(0)).Value(), Variant(0));
}

TEST_P(SchemaTest, HitCountsMoveApartFromThePagesOnce) {
    if (engine() != Engine::SQLite) GTEST_SKIP() << "only SQLite keeps tables in a file of their own";
    auto inMain = [&](const std::string& table) {
        Recordset rs;
        rs.Open("select name from main.sqlite_master where type = 'table' and name = '" + table + "'", connection());
        return !rs.Eof();
    };
    EXPECT_FALSE(inMain("VORPIX_LOGGING"));
    // A database of before: the hit counts in the main file, with rows.
    conn().Execute("drop table vorpix_audit.VORPIX_LOGGING");
    std::string ddl = Schema::tableStatements(*Schema::table("VORPIX_LOGGING"), Engine::SQLite)[0];
    conn().Execute("CREATE TABLE main." + ddl.substr(ddl.find("VORPIX_LOGGING")));
    conn().Execute("insert into VORPIX_LOGGING (site, lang, nodeId, yyyymmdd, yyyy, mm, dd, hits, uniqueHits) values "
                   "('01', 'en', '01.en', '20240101', 2024, 1, 1, 7, 3), ('01', 'en', '01.en.01', '20240101', 2024, 1, 1, 2, 1)");
    ASSERT_TRUE(inMain("VORPIX_LOGGING"));
    Schema::keepTablesApart(conn());
    EXPECT_FALSE(inMain("VORPIX_LOGGING"));
    Recordset rs;
    rs.Open("select sum(hits) as h, sum(uniqueHits) as u, count(*) as n from vorpix_audit.VORPIX_LOGGING", connection());
    EXPECT_EQ(platform::vb::CLng(rs["h"].Value()), 9);
    EXPECT_EQ(platform::vb::CLng(rs["u"].Value()), 4);
    EXPECT_EQ(platform::vb::CLng(rs["n"].Value()), 2);
    rs.Close();
    Schema::keepTablesApart(conn());  // nothing left to move
    EXPECT_EQ(conn().Execute("update VORPIX_LOGGING set hits = hits + 1 where nodeId = '01.en'"), 1);
}

// Every table tells the hosts of its changes (PostgreSQL): a database made now has the trigger
// on each, one made before gets it at the next start, and its rows' changes notify at commit.
TEST_P(SchemaTest, EveryTableNotifiesItsChangesOnceBroughtUpToDate) {
    if (engine() != Engine::PostgreSQL) GTEST_SKIP() << "changes are notified on PostgreSQL only";
    EXPECT_TRUE(Schema::changeNoticeStatements(conn()).empty());  // made with the tables
    const std::string trigger(kChangesTrigger);
    conn().Execute("drop trigger " + trigger + " on VORPIX_PAGES_LIVE");
    conn().Execute("drop trigger " + trigger + " on VORPIX_LOGGING");
    EXPECT_EQ(Schema::changeNoticeStatements(conn()).size(), 2u);
    Schema::bringIndexesUpToDate(conn());
    EXPECT_TRUE(Schema::changeNoticeStatements(conn()).empty());
    Recordset rs;
    rs.Open("select count(*) as n from pg_trigger t join pg_class c on c.oid = t.tgrelid where t.tgname = '" + trigger +
                "' and c.relnamespace = current_schema()::regnamespace",
            connection());
    EXPECT_EQ(platform::vb::CLng(rs["n"].Value()), static_cast<std::int32_t>(Schema::tables().size()));
    rs.Close();
    // A page's change committed by another host is seen by the next view, its read kept before.
    auto viewer = std::make_shared<Connection>();
    viewer->Open(db().connectionText());
    auto other = std::make_shared<Connection>();
    other->Open(db().connectionText() + " application_name=other");
    other->Execute("insert into VORPIX_LOGGING (site, lang, nodeId, yyyymmdd, yyyy, mm, dd, hits, uniqueHits) "
                   "values ('01', 'en', '01.en', '20260101', 2026, 1, 1, 1, 1)");
    auto hits = [&] {
        ReadSnapshot snapshot(*viewer);
        Recordset read;
        read.Open("select hits from VORPIX_LOGGING where nodeId = '01.en'", viewer);
        return platform::vb::CLng(read["hits"].Value());
    };
    auto store = viewer->driver()->sharedReads();
    ASSERT_TRUE(store->waitListening(60));
    for (int n = 1; n <= 3; ++n) {
        EXPECT_EQ(hits(), n);
        const std::size_t served = store->hits();
        EXPECT_EQ(hits(), n);
        EXPECT_EQ(store->hits(), served + 1);  // the second view's read was the first's answer
        other->Execute("update VORPIX_LOGGING set hits = hits + 1 where nodeId = '01.en'");
    }
}

// Hosts that start at once over a database made before: the later waits for the earlier's work
// and finds it done, instead of failing on a trigger or index already there.
TEST_P(SchemaTest, HostsStartingAtOnceBringTheSchemaUpToDateOneAfterTheOther) {
    if (engine() != Engine::PostgreSQL) GTEST_SKIP() << "SQLite's write transaction keeps every other writer out";
    const std::string trigger(kChangesTrigger);
    conn().Execute("drop trigger " + trigger + " on VORPIX_PAGES_LIVE");
    conn().Execute("drop index ix_VORPIX_PAGES_GROUPS_LIVE_groupId");
    const auto second = std::make_shared<Connection>();
    second->Open(db().connectionText());
    const long secondSession = [&] {
        Recordset rs;
        rs.Open("select pg_backend_pid() as pid", second);
        return platform::vb::CLng(rs["pid"].Value());
    }();
    // The first host is making what is missing, not yet committed.
    Transaction first(conn());
    holdAgainstWriters(conn(), "schema indexes");
    for (const auto& s : Schema::changeNoticeStatements(conn())) conn().Execute(s);
    conn().Execute("create index ix_VORPIX_PAGES_GROUPS_LIVE_groupId on VORPIX_PAGES_GROUPS_LIVE (groupId)");
    std::string failed;
    std::thread later([&] {
        try {
            Schema::bringIndexesUpToDate(*second);
        } catch (const ComError& e) {
            failed = e.what();
        }
    });
    const auto watcher = std::make_shared<Connection>();
    watcher->Open(db().connectionText());
    auto waiting = [&] {
        Recordset rs;
        rs.Open("select count(*) as n from pg_locks where not granted and pid = " + std::to_string(secondSession), watcher);
        return platform::vb::CLng(rs["n"].Value());
    };
    while (waiting() == 0) std::this_thread::yield();
    first.commit();
    later.join();
    EXPECT_EQ(failed, "");
    EXPECT_TRUE(Schema::changeNoticeStatements(conn()).empty());
}

TEST_P(SchemaTest, AnOlderInstallationGetsTheIndexesOfNowOnce) {
    const bool lite = engine() == Engine::SQLite;
    const auto now = indexes();
    Schema::bringIndexesUpToDate(conn());  // a database made now has them all
    EXPECT_EQ(indexes(), now);
    // Made before the pages' groups were counted by group: the index comes with the next start.
    conn().Execute("drop index ix_VORPIX_PAGES_GROUPS_LIVE_groupId");
    Schema::bringIndexesUpToDate(conn());
    EXPECT_EQ(indexes(), now);
    // The indexes of before: a parent's and a page's groups on one column (PostgreSQL: b-trees where
    // the pages and groups are now looked up through hash indexes), none on the categories and
    // character sets (SQLite).
    std::vector<std::string> gone{"ix_VORPIX_PAGES_LIVE_Parent_orderId", "ix_VORPIX_PAGES_DESIGN_Parent_orderId"};
    if (lite)
        gone.insert(gone.end(), {"ix_VORPIX_PAGES_GROUPS_LIVE_pageId_groupId", "ix_VORPIX_MSGB_CATEGORIES_LIVE_msgB_id",
                                 "ix_VORPIX_CHARSETS_charset_id"});
    else
        for (const char* table : {"VORPIX_PAGES_DESIGN", "VORPIX_PAGES_LIVE", "VORPIX_PAGES_GROUPS_DESIGN",
                                  "VORPIX_PAGES_GROUPS_LIVE"})
            for (const char* column : {"nodeId", "pageId"})
                if (std::string_view(column) == "pageId" || std::string_view(table).find("GROUPS") == std::string::npos)
                    gone.push_back(std::string("hx_") + table + "_" + column);
    for (const auto& name : gone) conn().Execute("drop index " + name);
    for (const char* copy : {"VORPIX_PAGES_DESIGN", "VORPIX_PAGES_LIVE"})
        conn().Execute(std::string("create index ix_") + copy + "_Parent on " + copy + " (Parent)");
    conn().Execute("create index ix_VORPIX_PAGES_GROUPS_LIVE_pageId on VORPIX_PAGES_GROUPS_LIVE (pageId)");
    if (!lite) {
        conn().Execute("create index ix_VORPIX_PAGES_LIVE_pageId on VORPIX_PAGES_LIVE (pageId)");
        conn().Execute("create index ix_VORPIX_PAGES_GROUPS_DESIGN_pageId on VORPIX_PAGES_GROUPS_DESIGN (pageId)");
    }
    conn().Execute("insert into VORPIX_PAGES_GROUPS_LIVE (pageId, groupId) values (4, 2), (4, 1)");
    Schema::bringIndexesUpToDate(conn());
    EXPECT_EQ(indexes(), now);
    Recordset rs;
    rs.Open("select groupId from VORPIX_PAGES_GROUPS_LIVE where pageId = 4 order by groupId", connection());
    EXPECT_EQ(platform::vb::CLng(rs["groupId"].Value()), 1);
}

// The database itself refuses a second row with an id already taken, and a second page at a tree
// path in either copy of the pages (paths are written in lower case only).
TEST_P(SchemaTest, TheDatabaseRefusesASecondRowWithAKeyTaken) {
    struct Case {
        std::string first, second;
    };
    std::vector<Case> cases;
    for (const auto& t : Schema::tables()) {
        const auto* id = t.identityColumn();
        if (!id) continue;
        const std::string insert = "insert into " + t.name + " (" + id->name + ") values (5)";
        cases.push_back({insert, insert});
    }
    for (const char* copy : {"VORPIX_PAGES_DESIGN", "VORPIX_PAGES_LIVE"})
        cases.push_back({std::string("insert into ") + copy + " (pageId, nodeId) values (10, '01.en.02')",
                         std::string("insert into ") + copy + " (pageId, nodeId) values (11, '01.en.02')"});
    for (const auto& c : cases) {
        conn().Execute(c.first);
        EXPECT_THROW(conn().Execute(c.second), ComError) << c.second;
    }
    // Rows without a path yet (as a page is added) are not one path.
    conn().Execute("insert into VORPIX_PAGES_LIVE (pageId) values (12)");
    conn().Execute("insert into VORPIX_PAGES_LIVE (pageId) values (13)");
    Recordset rs;
    rs.Open("select count(*) from VORPIX_PAGES_DESIGN where pageId = 5 or nodeId = '01.en.02'", connection());
    EXPECT_EQ(platform::vb::CLng(rs.Fields(std::size_t(0)).Value()), 2);
}

// A database made before it had its keys: each key comes with the next start, unless the stored
// rows already hold a value twice; then they stay as they are (and the plain index of before keeps
// serving), until they are told apart.
TEST_P(SchemaTest, KeysComeToADatabaseMadeBeforeUnlessItsRowsShareThem) {
    const bool lite = engine() == Engine::SQLite;
    const auto now = indexes();
    for (const char* copy : {"VORPIX_PAGES_DESIGN", "VORPIX_PAGES_LIVE"}) {
        conn().Execute(std::string("drop index ux_") + copy + "_nodeId");
        conn().Execute(std::string("create index ix_") + copy + "_nodeId on " + copy + " (nodeId)");
    }
    if (!lite) {
        conn().Execute("drop index ux_VORPIX_LOGINS_loginId");
        conn().Execute("drop index ux_VORPIX_PAGES_DESIGN_pageId");
        conn().Execute("create index ix_VORPIX_PAGES_DESIGN_pageId on VORPIX_PAGES_DESIGN (pageId)");
        conn().Execute("insert into VORPIX_LOGINS (loginId, username) values (3, 'a'), (3, 'b')");
    }
    conn().Execute("insert into VORPIX_PAGES_DESIGN (pageId, nodeId, Title) values (3, '01.en.02', 'News'), "
                   "(4, '01.en.02', 'Members')");
    Schema::bringIndexesUpToDate(conn());
    auto made = indexes();
    EXPECT_EQ(made.count("ux_vorpix_pages_live_nodeid"), 1u);
    EXPECT_EQ(made.count("ix_vorpix_pages_live_nodeid"), 0u);
    EXPECT_EQ(made.count("ux_vorpix_pages_design_nodeid"), 0u);
    EXPECT_EQ(made.count("ix_vorpix_pages_design_nodeid"), 1u);
    if (!lite) {
        EXPECT_EQ(made.count("ux_vorpix_logins_loginid"), 0u);
        EXPECT_EQ(made.count("ux_vorpix_pages_design_pageid"), 1u);
        EXPECT_EQ(made.count("ix_vorpix_pages_design_pageid"), 0u);
    }
    Recordset rs;
    rs.Open("select count(*) from VORPIX_PAGES_DESIGN where nodeId = '01.en.02'", connection());
    EXPECT_EQ(platform::vb::CLng(rs.Fields(std::size_t(0)).Value()), 2);
    rs.Close();
    conn().Execute("update VORPIX_PAGES_DESIGN set nodeId = '01.en.03' where pageId = 4");
    if (!lite) conn().Execute("update VORPIX_LOGINS set loginId = 4 where username = 'b'");
    Schema::bringIndexesUpToDate(conn());
    EXPECT_EQ(indexes(), now);
}

// A database made before holds the tree paths' and the pages' types' columns case-blind; the
// upgrade turns each plain unless one of its values is in the case the system never writes there
// (a path with a capital, a type with a small letter), and every page is found as before.
TEST_P(SchemaTest, KeysAndTypesOfADatabaseMadeBeforeTurnPlainUnlessTheyHoldTheOtherCase) {
    if (engine() == Engine::SQLite) {
        EXPECT_TRUE(Schema::turnKeysPlain(conn()).empty());  // NOCASE as before: nothing to turn
        return;
    }
    auto typeOf = [&](const std::string& table, const std::string& column) {
        Recordset rs;
        rs.Open("select udt_name from information_schema.columns where table_schema = current_schema() and "
                "table_name = '" + lower(table) + "' and column_name = '" + lower(column) + "'",
                connection());
        return rs.Eof() ? std::string() : platform::vb::TextOf(rs.Fields(std::size_t(0)).Value());
    };
    for (const char* copy : {"VORPIX_PAGES_DESIGN", "VORPIX_PAGES_LIVE"}) {
        EXPECT_EQ(typeOf(copy, "nodeId"), "text") << copy;  // a database made now
        EXPECT_EQ(typeOf(copy, "Type"), "text") << copy;
        for (const char* key : {"nodeId", "Parent", "Type"})
            conn().Execute(std::string("alter table ") + copy + " alter column " + key + " type citext");
    }
    conn().Execute("insert into VORPIX_PAGES_DESIGN (pageId, nodeId, Parent, Type, Title) values "
                   "(3, '01.en.02', '01.en', 'F', 'News'), (4, '01.en.02.01', '01.en.02', 'P', 'Members')");
    conn().Execute("insert into VORPIX_PAGES_LIVE (pageId, nodeId, Parent, Type, Title) values "
                   "(3, '01.en.02', '01.en', 'f', 'News'), (4, '01.EN.02.01', '01.EN.02', 'P', 'Members')");
    const auto left = Schema::turnKeysPlain(conn());
    EXPECT_EQ(left, (std::vector<std::string>{"VORPIX_PAGES_LIVE.nodeId ('01.EN.02.01')",
                                              "VORPIX_PAGES_LIVE.Parent ('01.EN.02')", "VORPIX_PAGES_LIVE.Type ('f')"}));
    struct Case {
        const char* table;
        const char* column;
        const char* type;
        const char* asked;  // as lowered where it comes in
        int found;
    };
    for (const Case& c : {Case{"VORPIX_PAGES_DESIGN", "nodeId", "text", "01.en.02.01", 1},
                          Case{"VORPIX_PAGES_DESIGN", "Parent", "text", "01.en.02", 1},
                          Case{"VORPIX_PAGES_DESIGN", "Type", "text", "F", 1},
                          Case{"VORPIX_PAGES_LIVE", "nodeId", "citext", "01.en.02.01", 1},
                          Case{"VORPIX_PAGES_LIVE", "Parent", "citext", "01.en.02", 1},
                          Case{"VORPIX_PAGES_LIVE", "Type", "citext", "F", 1}}) {
        EXPECT_EQ(typeOf(c.table, c.column), c.type) << c.table << "." << c.column;
        Recordset rs;
        rs.Open(std::string("select count(*) from ") + c.table + " where " + c.column + " = '" + c.asked + "'",
                connection());
        EXPECT_EQ(platform::vb::CLng(rs.Fields(std::size_t(0)).Value()), c.found) << c.table << "." << c.column;
    }
    // The key on the tree path came along with the column's new type.
    EXPECT_THROW(conn().Execute("insert into VORPIX_PAGES_DESIGN (pageId, nodeId) values (5, '01.en.02')"), ComError);
    // Once plain, a second run finds nothing to do and reports the same columns left.
    EXPECT_EQ(Schema::turnKeysPlain(conn()), left);
}

// The ids the rows of a road were written with, and those of a database made before the roads
// moved the numbering: a start leaves every identity past them.
TEST_P(SchemaTest, AStartMovesEveryIdentityPastTheIdsWritten) {
    for (const auto& t : Schema::tables()) {
        const auto* id = t.identityColumn();
        if (!id) continue;
        conn().Execute("insert into " + t.name + " (" + id->name + ") values (1), (2), (7)");
    }
    Schema::moveIdentitiesPastHighest(conn());
    vorpix::testsupport::expectFreshIdentities(conn(), "a start");
}

VORPIX_DATABASE_TEST_SUITE(SchemaTest);

}  // namespace
