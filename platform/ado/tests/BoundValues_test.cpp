// BoundValues_test.cpp - the values taken out of a statement's text, and values bound by the
// caller, on both engines: the text the engine prepares, and rows equal to those of the literals.
#include "platform/ado/BoundValues.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "platform/ado/Recordset.h"
#include "platform/ado/SqlRewrite.h"
#include "platform/com/ComError.h"
#include "Scratch.h"

using namespace platform::ado;
using platform::ado::detail::bindValues;
using platform::ado::detail::BoundType;
using platform::com::ComError;
using platform::com::Variant;
using platform::com::VariantArray;

namespace {

// The text as the engine prepares it and its values ("" for none taken out), as "text | v1 | v2",
// with its binding for a column of numbers after " || " where it has one and `numbers` asks.
std::string described(const std::shared_ptr<const detail::BoundStatement>& b, bool numbers) {
    if (!b) return "";
    std::string out = b->text;
    for (std::size_t i = 0; i < b->values.size(); ++i) {
        const Variant& v = b->values[i];
        out += " | ";
        if (v.isNull()) out += "NULL";
        else if (v.isString()) out += "'" + v.asString() + "'";
        else if (v.type() == platform::com::VarType::Long) out += std::to_string(v.asLong());
        else out += v.typeName();
        if (b->types[i] == BoundType::Integer) out += ":int";
        if (b->types[i] == BoundType::IntegerArray) out += ":int[]";
    }
    if (numbers && b->ifNumbers)
        out += " || " + described(b->ifNumbers, true) + " for " + b->numbersTable + "." + b->numbersColumn;
    return out;
}

std::string bound(std::string_view sql, Engine e, const detail::Params& params = {}) {
    return described(bindValues(sql, params, e), false);
}
// The same with the binding for a column of numbers.
std::string boundBothWays(std::string_view sql, Engine e) { return described(bindValues(sql, {}, e), true); }

TEST(BoundValues, TakesOutTheValuesOfComparisonsAndLists) {
    struct Case {
        const char* in;
        const char* sqlite;
        const char* postgres;
    } cases[] = {
        {"select * from t where pageId = 1031", "select * from t where pageId = ?1 | 1031:int",
         "select * from t where pageId = $1 | 1031:int"},
        {"select a from t where nodeId='01.en.20' and lang <> 'it''s'",
         "select a from t where nodeId=?1 and lang <> ?2 | '01.en.20' | 'it's'",
         "select a from t where nodeId=$1 and lang <> $2 | '01.en.20' | 'it's'"},
        {"select a from t where x >= 0 and y < 2147483647", "select a from t where x >= ?1 and y < ?2 | 0:int | 2147483647:int",
         "select a from t where x >= $1 and y < $2 | 0:int | 2147483647:int"},
        // lists: one value each, padded to a fixed length, or one array
        {"select a from t where nodeId in ('a', 'b', 'c')",
         "select a from t where (nodeId is ?1 or nodeId is ?2 or nodeId is ?3 or nodeId is ?4) | 'a' | 'b' | 'c' | 'c'",
         "select a from t where nodeId = any($1) | '{\"a\",\"b\",\"c\"}'"},
        {"select a from t where k = 1 and nodeId in ('a', 'b', 'c')",
         "select a from t where k = ?1 and nodeId in (?2, ?3, ?4, ?5) | 1:int | 'a' | 'b' | 'c' | 'c'",
         "select a from t where k = $1 and nodeId = any($2) | 1:int | '{\"a\",\"b\",\"c\"}'"},
        // SQLite: a list alone in its statement's condition, whose order no column type or
        // collation changes, as comparisons in the order of its values (without the duplicates)
        {"select a from t x where x.nodeId in ('b.2', 'a.1', 'b.2') order by a, x.b desc",
         "select a from t x where (x.nodeId is ?1 or x.nodeId is ?2) order by a, x.b desc | 'a.1' | 'b.2'",
         "select a from t x where x.nodeId = any($1) order by a, x.b desc | '{\"b.2\",\"a.1\",\"b.2\"}'"},
        {"select a from t where id in (30, 10, 20)",
         "select a from t where (id is ?1 or id is ?2 or id is ?3 or id is ?4) | 10:int | 20:int | 30:int | 30:int",
         "select a from t where id = any($1) | '{30,10,20}':int[]"},
        {"select a from t where id in (9, 10)", "select a from t where id in (?1, ?2) | 9:int | 10:int",
         "select a from t where id = any($1) | '{9,10}':int[]"},
        {"select a from t where k in ('a', 'B')", "select a from t where k in (?1, ?2) | 'a' | 'B'",
         "select a from t where k = any($1) | '{\"a\",\"B\"}'"},
        {"select a from t where k in ('1', '2 ')", "select a from t where k in (?1, ?2) | '1' | '2 '",
         "select a from t where k = any($1) | '{\"1\",\"2 \"}'"},
        {"select a from t where k in ('a', 'b ')", "select a from t where k in (?1, ?2) | 'a' | 'b '",
         "select a from t where k = any($1) | '{\"a\",\"b \"}'"},
        {"select a from t join u on u.k = t.k where t.k in ('a', 'b')",
         "select a from t join u on u.k = t.k where t.k in (?1, ?2) | 'a' | 'b'",
         "select a from t join u on u.k = t.k where t.k = any($1) | '{\"a\",\"b\"}'"},
        {"select a from t where k in ('a', 'b') order by a limit 2",
         "select a from t where k in (?1, ?2) order by a limit 2 | 'a' | 'b'",
         "select a from t where k = any($1) order by a limit 2 | '{\"a\",\"b\"}'"},
        {"select a from t where t.pageId not in (1,2)", "select a from t where t.pageId not in (?1, ?2) | 1:int | 2:int",
         "select a from t where t.pageId <> all($1) | '{1,2}':int[]"},
        {"select a from t where (id in (7)) or x = 'q\"\\'",
         "select a from t where (id in (?1)) or x = ?2 | 7:int | 'q\"\\'",
         "select a from t where (id = any($1)) or x = $2 | '{7}':int[] | 'q\"\\'"},
        {"select a from t where nodeId in ('01.en.ä', 'x\"y\\z')",
         "select a from t where (nodeId is ?1 or nodeId is ?2) | '01.en.ä' | 'x\"y\\z'",
         "select a from t where nodeId = any($1) | '{\"01.en.ä\",\"x\\\"y\\\\z\"}'"},
        {"update t set hits = hits + 1 where pageId = 5", "update t set hits = hits + 1 where pageId = ?1 | 5:int",
         "update t set hits = hits + 1 where pageId = $1 | 5:int"},
        // left in the text: patterns, limits, insert values, fractions, signs, wide numbers,
        // prefixed literals, mixed lists, subqueries, lists whose operand PostgreSQL would bind
        // otherwise
        {"select a from t where nodeId like '01.%' limit 1", "", ""},
        {"insert into t (a, b) values (1, 'x')", "", ""},
        {"select a from t where x = 1.5 or y = -1 or z = 2147483648 or w = X'ab'", "", ""},
        {"select a from t where x in (1, 'a') or y in (select b from u)", "", ""},
        {"select a from t where x = 5 in (1, 2)", "select a from t where x = ?1 in (?2, ?3) | 5:int | 1:int | 2:int",
         "select a from t where x = $1 in (1, 2) | 5:int"},
        // comments, dollar quotes, and statements other than reads and writes of rows pass
        {"select a from t where x = 1 -- note", "", ""},
        {"select $q$x$q$ from t where y = 1", "", ""},
        {"PRAGMA main.user_version = 5", "", ""},
        {"set lock_timeout = '1ms'", "", ""},
        // a text literal whose quote does not close is left for the engine to refuse
        {"select a from t where x = 'abc", "", ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(bound(c.in, Engine::SQLite), c.sqlite) << c.in;
        EXPECT_EQ(bound(c.in, Engine::PostgreSQL), c.postgres) << c.in;
    }
}

TEST(BoundValues, ListsOfOneShapePerLengthClass) {
    // Lists of 5 to 8 keys share one text on SQLite; every length shares one on PostgreSQL.
    std::string sqlite, postgres;
    for (int n = 5; n <= 8; ++n) {
        std::string list;
        for (int i = 0; i < n; ++i) list += (i ? ", '" : "'") + std::to_string(i * 37) + "'";
        const std::string sql = "select a from t where k in (" + list + ")";
        auto s = bindValues(sql, {}, Engine::SQLite);
        auto p = bindValues(sql, {}, Engine::PostgreSQL);
        ASSERT_TRUE(s && p);
        if (n == 5) sqlite = s->text, postgres = p->text;
        EXPECT_EQ(s->text, sqlite) << n;
        EXPECT_EQ(p->text, postgres) << n;
        EXPECT_EQ(s->values.size(), 8u);
    }
}

// The binding of `sql` on a thread that has bound nothing before, so made by the binder itself.
std::string boundAfresh(std::string_view sql, Engine e) {
    std::string out;
    std::thread([&] { out = boundBothWays(sql, e); }).join();
    return out;
}

TEST(BoundValues, TextsOfOneShapeAreEachBoundWithTheirOwnValues) {
    // Each pair differs in its literals only (their marks alike); the second is bound after the
    // first, from what was made of the first, and must come out as if bound alone. The last ones
    // differ in what is no literal to take out, or hold bytes that no text of the system holds.
    const std::pair<const char*, const char*> pairs[] = {
        {"select a from t where pageId = 1031", "select a from t where pageId = 7"},
        {"select a from t where nodeId='01.en.20' and lang <> 'it''s'", "select a from t where nodeId='' and lang <> 'x'''"},
        {"select a from t where k in ('a', 'b', 'c') and n not in (1,2)",
         "select a from t where k in ('d''e', 'f', '') and n not in (30,2147483647)"},
        {"select a from t where k in ('a', 'b')", "select a from t where k in ('a', 'b', 'c')"},
        // lists whose binding follows their values: sorted, one alike, capitals, several lengths
        {"select a from t where nodeId in ('01.en.21', '01.en.20')", "select a from t where nodeId in ('b', 'B')"},
        {"select a from t x where x.k in ('b', 'a', 'c') order by a", "select a from t x where x.k in ('c', 'c', 'c') order by a"},
        {"select a from t x where x.id in (30, 10, 20)", "select a from t x where x.id in (30, 9, 30)"},
        {"select a from t where x = 5 and y like 'ab%' limit 3", "select a from t where x = 6 and y like 'cd%' limit 4"},
        {"select a from t where x = 5 order by a limit 1", "select a from t where x = 2147483648 order by a limit 1"},
        {"select a from t where x = 5 -- 'note'", "select a from t where x = 6 -- 'note'"},
        {"select 'v' as a from t where x = N'ab' and y = 'c'", "select 'w' as a from t where x = N'cd' and y = 'd'"},
        {"select a from t where x = 1 and y = 'p'", "select a from t where x = 1 and y = '\x01'"},
        {"select a from t where x = 1 and y = 'p'", "select a from t where x = 1 and y = '\x02' and z = 3"},
        {"select a from t where x = 1", "select a from t where x = 1\x02"},
        {"select a from t where x = 'p' and y = \x01", "select a from t where x = \x01 and y = 'q'"},
        {"update t set n = n + 1 where k = 'a' and d = '20261225'", "update t set n = n + 2 where k = 'b' and d = '20261226'"},
        {"insert into t (a, b) select 'x', 1 where not exists (select 1 from t where a = 'x')",
         "insert into t (a, b) select 'y', 2 where not exists (select 1 from t where a = 'y')"},
    };
    for (Engine e : {Engine::SQLite, Engine::PostgreSQL}) {
        for (const auto& [first, second] : pairs) {
            const std::string expected = boundAfresh(second, e);
            std::thread([&] {
                EXPECT_EQ(boundBothWays(first, e), boundAfresh(first, e)) << first;
                EXPECT_EQ(boundBothWays(second, e), expected) << second;
                EXPECT_EQ(boundBothWays(second, e), expected) << second << " (again)";
            }).join();
        }
    }
}

TEST(BoundValues, TextsAskedAgainAreBoundAsAtFirstHoweverManyPassedBetween) {
    // More texts than a thread keeps of those it bound lately, of many shapes, asked in turn
    // twice: each is bound as the binder alone binds it, whether kept, pushed out or kept anew.
    std::vector<std::string> texts;
    for (int n = 0; n < 300; ++n) {
        const std::string v = std::to_string(n * 7919 % 1000);
        switch (n % 4) {
        case 0: texts.push_back("select a from t" + std::to_string(n) + " where k = " + v); break;
        case 1: texts.push_back("select a from t where k = '" + v + "' and c" + std::to_string(n) + " <> 'x'"); break;
        case 2: texts.push_back("select a from t where k in (" + v + ", " + std::to_string(n) + ") and n = " + v); break;
        default: texts.push_back("select a from t" + std::to_string(n) + " where k like '" + v + "%' limit 3"); break;
        }
    }
    // and texts longer than those kept, which are bound anew each time
    texts.push_back("select a from t where k = '" + std::string(5000, 'x') + "' and n = 3");
    texts.push_back("update t set note = '" + std::string(6000, 'y') + "' where k = 'a'");
    for (Engine e : {Engine::SQLite, Engine::PostgreSQL}) {
        std::vector<std::string> expected;
        for (const auto& t : texts) expected.push_back(boundAfresh(t, e));
        std::thread([&] {
            for (int round = 0; round < 2; ++round)
                for (std::size_t i = 0; i < texts.size(); ++i) EXPECT_EQ(boundBothWays(texts[i], e), expected[i]) << texts[i];
        }).join();
    }
}

TEST(BoundValues, AListOfNumbersOfSeveralLengthsHasComparisonsForAColumnOfNumbers) {
    // The engine's driver runs these where the column holds no texts.
    auto b = bindValues("select a from t x where x.id in (10, 9, 10)", {}, Engine::SQLite);
    ASSERT_TRUE(b && b->ifNumbers);
    EXPECT_EQ(b->text, "select a from t x where x.id in (?1, ?2, ?3, ?4)");
    EXPECT_EQ(b->ifNumbers->text, "select a from t x where (x.id is ?1 or x.id is ?2)");
    ASSERT_EQ(b->ifNumbers->values.size(), 2u);
    EXPECT_EQ(b->ifNumbers->values[0].asLong(), 9);
    EXPECT_EQ(b->ifNumbers->values[1].asLong(), 10);
    EXPECT_EQ(b->numbersColumn, "id");
    EXPECT_EQ(b->numbersTable, "t");
    EXPECT_FALSE(bindValues("select a from t where id in (10, 20)", {}, Engine::SQLite)->ifNumbers);
    EXPECT_FALSE(bindValues("select a from t where id in (10, 9) and k = 1", {}, Engine::SQLite)->ifNumbers);
    EXPECT_FALSE(bindValues("select a from t where id in (10, 9)", {}, Engine::PostgreSQL)->ifNumbers);
}

TEST(BoundValues, TheCallersValuesComeFirstAndAnArrayOnlyAsAWholeList) {
    const detail::Params values{Variant(VariantArray{Variant("a"), Variant("b")}), Variant(3)};
    EXPECT_EQ(bound("select a from t where k in (?1) and n = ?2 and m = 4", Engine::SQLite, values),
              "select a from t where k in (?1, ?3) and n = ?2 and m = ?4 | 'a' | 3 | 'b' | 4:int");
    EXPECT_EQ(bound("select a from t where k in ($1) and n = $2 and m = 4", Engine::PostgreSQL, values),
              "select a from t where k = any($1) and n = $2 and m = $3 | '{\"a\",\"b\"}' | 3 | 4:int");
    EXPECT_THROW(bindValues("select a from t where k = ?1", values, Engine::SQLite), ComError);
    EXPECT_THROW(bindValues("begin", values, Engine::SQLite), ComError);
}

class BoundValuesTest : public scratch::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        if (IsSkipped()) return;
        // citext's case-blind operators are found as the system's schema finds them.
        if (pg())
            conn().Execute("SELECT pg_advisory_lock(727001); CREATE EXTENSION IF NOT EXISTS citext SCHEMA public; "
                           "SELECT pg_advisory_unlock(727001); "
                           "SELECT set_config('search_path', current_schema() || ', public', false)");
        conn().Execute(pg() ? "create table t (id integer, small smallint, n double precision, name public.citext, d timestamp, "
                              "b boolean, note text)"
                            : "create table t (id integer, small smallint, n double, name varchar(4000) collate nocase, "
                              "d datetime, b boolean, note text)");
    }
    bool pg() const { return GetParam() == Engine::PostgreSQL; }

    // The ids the read answers, in order, as "1,2".
    std::string ids(const std::string& sql, const std::vector<Variant>& values = {}) {
        Recordset rs;
        rs.Open(sql + " order by id", connection(), values);
        std::string out;
        for (; !rs.Eof(); rs.MoveNext()) out += (out.empty() ? "" : ",") + std::to_string(rs["id"].Value().asLong());
        return out;
    }
};

TEST_P(BoundValuesTest, EveryKindOfValueIsStoredAndFoundAsItsLiteralWouldBe) {
    const std::string longText(20000, 'x');
    const auto when = Variant(platform::com::DateValue{45000.5});
    conn().Execute("insert into t (id, small, n, name, d, b, note) values (?, ?, ?, ?, ?, ?, ?)",
                   {Variant(1), Variant(std::int16_t{7}), Variant(2.5), Variant("Grüße"), when, Variant(true),
                    Variant(longText)});
    conn().Execute("insert into t (id, small, n, name, d, b, note) values (?, ?, ?, ?, ?, ?, ?)",
                   {Variant(2), Variant(platform::com::Null), Variant(platform::com::Null), Variant("01.en.20"),
                    Variant(platform::com::Null), Variant(false), Variant(platform::com::Null)});
    conn().Execute("insert into t (id, name) values (3, 'x''y')");
    struct Case {
        const char* sql;
        std::vector<Variant> values;
        const char* ids;
    } cases[] = {
        {"select id from t where id = ?", {Variant(2)}, "2"},
        {"select id from t where small = ?", {Variant(std::int16_t{7})}, "1"},
        {"select id from t where n = ?", {Variant(2.5)}, "1"},
        {"select id from t where name = ?", {Variant("GRÜSSE")}, ""},  // case-blind for ASCII only, as the literal
        {"select id from t where name = ?", {Variant("grüße")}, "1"},
        {"select id from t where name = 'GRüße'", {}, "1"},
        {"select id from t where d = ?", {when}, "1"},
        {"select id from t where b = ?", {Variant(false)}, "2"},
        {"select id from t where note = ?", {Variant(longText)}, "1"},
        {"select id from t where coalesce(?, small) = 7", {Variant(platform::com::Null)}, "1"},
        {"select id from t where name = ?", {Variant("x'y")}, "3"},
        {"select id from t where name in (?)", {Variant(VariantArray{Variant("01.EN.20"), Variant("x'y")})}, "2,3"},
        {"select id from t where id in (?)", {Variant(VariantArray{Variant(1), Variant(3)})}, "1,3"},
        {"select id from t where id not in (?)", {Variant(VariantArray{Variant(1)})}, "2,3"},
        {"select id from t where id in (?)", {Variant(VariantArray{})}, ""},
        // the literals the layer takes out itself answer what they answered before
        {"select id from t where name in ('01.EN.20', 'grüße', 'nothing', 'x''y')", {}, "1,2,3"},
        {"select id from t where id not in (2) and name <> 'X''Y'", {}, "1"},
        {"select id from t where id = 2147483647 or small = 7", {}, "1"},
    };
    for (const auto& c : cases) EXPECT_EQ(ids(c.sql, c.values), c.ids) << c.sql;

    Recordset rs;
    rs.Open("select small, n, name, d, b, note from t where id = ?", connection(), {Variant(1)});
    ASSERT_FALSE(rs.Eof());
    EXPECT_EQ(rs["small"].Value().asInteger(), 7);
    EXPECT_EQ(rs["n"].Value().asDouble(), 2.5);
    EXPECT_EQ(rs["name"].Value().asString(), "Grüße");
    EXPECT_EQ(rs["d"].Value().asDate().serial, 45000.5);
    EXPECT_EQ(rs["note"].Value().asString(), longText);
    rs.Close();
    rs.Open("select small, n, d, note from t where id = ?", connection(), {Variant(2)});
    for (const char* column : {"small", "n", "d", "note"}) EXPECT_TRUE(rs[column].Value().isNull()) << column;
}

TEST_P(BoundValuesTest, AListAnswersItsRowsInTheOrderTheListAsWrittenAnswersThem) {
    // Rows stored out of their keys' order, a key on the column and none, texts and numbers; the
    // statement with a comment runs as written (nothing taken out), and is what the bound one
    // must answer, row for row in the same order.
    conn().Execute(pg() ? "create unique index t_name on t (name)" : "create unique index t_name on t (name)");
    conn().Execute("create index t_small on t (small, id)");
    conn().Execute("create index t_id on t (id)");
    conn().Execute("create table u (id integer, code text)");
    conn().Execute("create index u_code on u (code)");
    for (int k : {10, 5, 7, 100})
        conn().Execute("insert into u (id, code) values (?, ?)", {Variant(k), Variant(std::to_string(k))});
    const int keys[] = {5, 1, 9, 3, 7, 2, 8};
    for (int k : keys)
        conn().Execute("insert into t (id, small, name, note) values (?, ?, ?, ?)",
                       {Variant(k), Variant(std::int16_t(k % 3 + 10)), Variant("01.en." + std::to_string(k)),
                        Variant("n" + std::to_string(k % 2))});
    auto rows = [&](const std::string& sql) {
        Recordset rs;
        rs.Open(sql, connection());
        std::string out;
        for (; !rs.Eof(); rs.MoveNext()) out += (out.empty() ? "" : ",") + std::to_string(rs["id"].Value().asLong());
        return out;
    };
    for (const char* sql : {
             "select id from t where name in ('01.en.9', '01.en.1', '01.en.7', '01.en.1', '01.en.4')",
             "select id, name from t x where x.name in ('01.en.3', '01.en.2') order by note",
             "select id from t where small in (12, 10, 12) order by note desc",
             "select id from t where note in ('n1', 'n0')",
             "select id from t where note in ('n1', 'n0') order by small",
             // numbers of several lengths: as comparisons where the column holds numbers only
             "select id from t where id in (9, 1, 10, 3)",
         })
        EXPECT_EQ(rows(sql), rows(std::string(sql) + " -- as written")) << sql;
    // A text column compared with numbers (which PostgreSQL refuses) sorts them as texts.
    if (!pg()) {
        const std::string sql = "select id from u where code in (7, 10, 5, 100)";
        EXPECT_EQ(rows(sql), rows(sql + " -- as written"));
        EXPECT_EQ(rows(sql), "10,100,5,7");
    }
}

TEST_P(BoundValuesTest, OneTextServesEveryValueAndKeptReadsTellValuesApart) {
    for (int id = 1; id <= 40; ++id)
        conn().Execute("insert into t (id, name) values (?, ?)", {Variant(id), Variant("k" + std::to_string(id))});
    ReadSnapshot snapshot(conn());
    for (int id = 1; id <= 40; ++id) {
        EXPECT_EQ(ids("select id from t where name = 'K" + std::to_string(id) + "'"), std::to_string(id));
        EXPECT_EQ(ids("select id from t where id = ?", {Variant(id)}), std::to_string(id));
    }
    // Asked again within the snapshot: each value its own kept answer.
    EXPECT_EQ(ids("select id from t where id = ?", {Variant(7)}), "7");
    EXPECT_EQ(ids("select id from t where id = ?", {Variant(8)}), "8");
    EXPECT_EQ(ids("select id from t where id in (?)", {Variant(VariantArray{Variant(8), Variant(9)})}), "8,9");
    EXPECT_EQ(ids("select id from t where id in (?)", {Variant(VariantArray{Variant(8), Variant(10)})}), "8,10");
    snapshot.end();
    if (pg()) {
        // Both forms of the read were prepared once each, for all forty values.
        Recordset rs;
        rs.Open("select count(*) as n from pg_prepared_statements where statement like 'select id from t where %'",
                connection());
        EXPECT_LE(rs["n"].Value().asLong(), 4);
    }
}

TEST_P(BoundValuesTest, ReadsSentTogetherAnswerWithTheirOwnValues) {
    for (int id = 1; id <= 6; ++id)
        conn().Execute("insert into t (id, name) values (?, ?)", {Variant(id), Variant("Ä" + std::string(id * 300, 'k'))});
    ReadSnapshot snapshot(conn());
    std::vector<std::string> reads;
    for (int id = 1; id <= 6; ++id)
        reads.push_back("select id from t where name = '" + std::string("Ä") + std::string(id * 300, 'K') +
                        "' and id in (" + std::to_string(id) + ", 99) order by id");
    readAhead(conn(), reads);
    for (int id = 1; id <= 6; ++id) {
        Recordset rs;
        rs.Open(reads[static_cast<std::size_t>(id - 1)], connection());
        ASSERT_FALSE(rs.Eof()) << id;
        EXPECT_EQ(rs["id"].Value().asLong(), id);
    }
}

TEST_P(BoundValuesTest, OnPostgreSqlAnArrayIsOneValueWhereverItStands) {
    const std::string sql = "insert into t (id, name) select * from unnest(cast(? as integer[]), cast(? as public.citext[]))";
    const std::vector<Variant> values{Variant(VariantArray{Variant(1), Variant(2), Variant(3), Variant(4)}),
                                      Variant(VariantArray{Variant("a,\"b\""), Variant("c\\d} {e"), Variant("Grüße"),
                                                           Variant(platform::com::Null)})};
    if (!pg()) {
        EXPECT_THROW(conn().Execute(sql, values), ComError);
        return;
    }
    EXPECT_EQ(conn().Execute(sql, values), 4);
    Recordset rs;
    rs.Open("select id, name from t order by id", connection());
    std::string rows;
    for (; !rs.Eof(); rs.MoveNext())
        rows += std::to_string(rs["id"].Value().asLong()) + "=" +
                (rs["name"].Value().isNull() ? "NULL" : rs["name"].Value().asString()) + ";";
    EXPECT_EQ(rows, "1=a,\"b\";2=c\\d} {e;3=Grüße;4=NULL;");
    // An empty array is no rows.
    EXPECT_EQ(conn().Execute(sql, {Variant(VariantArray{}), Variant(VariantArray{})}), 0);
}

TEST_P(BoundValuesTest, ACallersMistakeIsTheEnginesErrorAndLeavesTheConnectionSound) {
    EXPECT_THROW(conn().Execute("insert into t (id) values (?); insert into t (id) values (?)", {Variant(1), Variant(2)}),
                 ComError);
    EXPECT_THROW(conn().Execute("insert into t (id) values (?)", {Variant(VariantArray{Variant(1)})}), ComError);
    EXPECT_THROW(conn().Execute("insert into t (id) values (?)", {Variant(1), Variant(2)}), ComError);
    EXPECT_EQ(ids("select id from t"), "");
    conn().Execute("insert into t (id) values (?)", {Variant(4)});
    EXPECT_EQ(ids("select id from t"), "4");
}

INSTANTIATE_TEST_SUITE_P(Engines, BoundValuesTest, ::testing::Values(Engine::SQLite, Engine::PostgreSQL),
                         [](const auto& info) { return std::string(engineName(info.param)); });

}  // namespace
