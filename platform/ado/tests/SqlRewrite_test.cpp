// SqlRewrite_test.cpp - the literal-aware adjustments of the system's SQL for each engine.
#include <gtest/gtest.h>

#include <string>
#include <thread>

#include "platform/ado/SqlRewrite.h"

using platform::ado::Engine;
using platform::ado::detail::adjustedQuery;
using platform::ado::detail::HashedText;
using platform::ado::detail::oneQuery;
using platform::ado::detail::textHash;
using platform::ado::detail::analyseSelect;
using platform::ado::detail::isPlainName;
using platform::ado::detail::rewrite;
using platform::ado::detail::SelectShape;
using platform::ado::detail::Statement;
using platform::ado::detail::withCondition;
using platform::ado::detail::withRowKey;

namespace {
// For texts that must give exactly one statement. EXPECT_EQ records a failure and goes on, so the
// empty check keeps st[0] from being read when there is none.
std::string one(std::string_view sql, Engine e = Engine::PostgreSQL) {
    auto st = rewrite(sql, e);
    EXPECT_EQ(st.size(), 1u) << sql;
    return st.empty() ? "" : st[0].text;
}
}  // namespace

// Pairs of input and expected text, where a case guards one decision of the scan: whether an N is
// a literal's prefix, whether a plus joins text, and where a literal, quoted name or comment ends.
// In "b.fld_id like a.fld_id + '%'" the plus touches a literal and becomes ||, while "a + b" has
// no literal beside it and stays.
TEST(SqlRewrite, AdjustsOutsideLiteralsOnly) {
    struct Case {
        const char* in;
        const char* out;
    } cases[] = {
        {"select * from t where a = N'x'", "select * from t where a = 'x'"},
        {"update t set a=n'Editor''s choice'", "update t set a='Editor''s choice'"},
        // N' inside a literal, a doubled apostrophe before N
        {"select 'it''s N''x' from t", "select 'it''s N''x' from t"},
        {"select N'a N''b'' c' from t", "select 'a N''b'' c' from t"},
        {"select 'N''abc', N'' from t", "select 'N''abc', '' from t"},
        // an N ending a word or a literal's text starts nothing; one after a number does
        {"  select x from t where lang = 'en' and nodeId = '01.en'\r\n", "select x from t where lang = 'en' and nodeId = '01.en'"},
        {"select x from t where a = 'an' and b = N'y'", "select x from t where a = 'an' and b = 'y'"},
        {"select 1N'x'", "select 1'x'"},
        {"select x from t where a = 1 and N'y' = b", "select x from t where a = 1 and 'y' = b"},
        // concatenation next to a text literal; addition elsewhere
        {"b.fld_id like a.fld_id + '%'", "b.fld_id like a.fld_id || '%'"},
        {"select site + '.' + lang from t", "select site || '.' || lang from t"},
        {"select N'[' +title+ N']' from t", "select '[' ||title|| ']' from t"},
        {"select orderId + 1, a + b from t", "select orderId + 1, a + b from t"},
        {"update t set hits = hits + 1 where nodeId = '01.en'", "update t set hits = hits + 1 where nodeId = '01.en'"},
        {"select a +\r\n 'x', b+\tn'y', 'z'\n+c from t", "select a ||\r\n 'x', b||\t'y', 'z'\n||c from t"},
        {"select 'a+b', 'x' from t", "select 'a+b', 'x' from t"},
        // comments and quoted names pass untouched
        {"select 1 -- N'x' + 'y'\n from t", "select 1 -- N'x' + 'y'\n from t"},
        {"select /* GetDate() + N'x' */ 1", "select /* GetDate() + N'x' */ 1"},
        {"select \"a+N'b'\" from t", "select \"a+N'b'\" from t"},
        // a word ending in N is no Unicode prefix
        {"select 'x' from t where TN = 'y'", "select 'x' from t where TN = 'y'"},
        // backslashes are ordinary characters in literals
        {"select 'a\\' + 'b' from t", "select 'a\\' || 'b' from t"},
        // an unterminated literal is left for the engine to refuse
        {"select 'abc", "select 'abc"},
    };
    // Both engines must give the same text, so a rewrite that differs between them, such as
    // GetDate(), has no place in this table.
    for (const auto& c : cases) {
        EXPECT_EQ(one(c.in, Engine::SQLite), c.out) << c.in;
        EXPECT_EQ(one(c.in, Engine::PostgreSQL), c.out) << c.in;
    }
}

TEST(SqlRewrite, GetDateBecomesTheEnginesLocalTime) {
    // The same words appear twice in this input, once as a call and once inside a literal, and the
    // literal must come through unchanged.
    EXPECT_EQ(one("update t set d = GetDate() where x = 'GetDate()'", Engine::SQLite),
              "update t set d = datetime('now','localtime') where x = 'GetDate()'");
    // The call is recognised in lower case and with spaces before and inside its parentheses.
    EXPECT_EQ(one("update t set d = getdate ( )", Engine::PostgreSQL),
              "update t set d = CAST(statement_timestamp() AS timestamp(3))");
    // Without parentheses the word is an ordinary column name and stays.
    EXPECT_EQ(one("select getdate from t"), "select getdate from t");
}

// Numbers start at 1 and count the question marks that stand outside literals, quoted names and
// comments. The last case has four marks, but the one after "x =" is the sole placeholder, so it
// becomes ?1 or $1. Its trailing newline is dropped as well.
TEST(SqlRewrite, TheCallersPlaceholdersAreNumberedAsTheEngineWritesThem) {
    struct Case {
        const char* in;
        const char* sqlite;
        const char* postgres;
    } cases[] = {
        {"select a from t where b = ? and c in (?)", "select a from t where b = ?1 and c in (?2)",
         "select a from t where b = $1 and c in ($2)"},
        {"insert into t (a, b) values (?,N'?')", "insert into t (a, b) values (?1,'?')", "insert into t (a, b) values ($1,'?')"},
        {"select '?', \"?\" from t where x = ? -- ?\n", "select '?', \"?\" from t where x = ?1 -- ?",
         "select '?', \"?\" from t where x = $1 -- ?"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(one(c.in, Engine::SQLite), c.sqlite) << c.in;
        EXPECT_EQ(one(c.in, Engine::PostgreSQL), c.postgres) << c.in;
    }
}

// oneQuery is the reference that adjustedQuery must match, both in its text and in whether there
// is an answer at all. The list therefore mixes plain reads with a text of two statements, an
// identity_insert switch and a blank.
TEST(SqlRewrite, AQueryAdjustedOnceAnswersAsAdjustedAnew) {
    // Each text asked twice on each engine, the same text on the other engine in between.
    const char* texts[] = {"select * from t where a = N'x'", "select d from t where d < GetDate()",
                           "  select a + 'x' from t ", "select 1; select 2", "set identity_insert t on", " ", "select 1"};
    // The second round asks for texts that were already asked in the first, so an answer kept from
    // then is compared too.
    for (int round = 0; round < 2; ++round)
        for (const char* text : texts)
            for (Engine e : {Engine::SQLite, Engine::PostgreSQL}) {
                auto expected = oneQuery(text, e);
                auto kept = adjustedQuery(HashedText(text), e);
                // A null pointer must go with an empty optional. This is an ASSERT because the
                // comparison below dereferences expected after testing kept alone.
                ASSERT_EQ(kept != nullptr, expected.has_value()) << text;
                if (kept) {
                    EXPECT_EQ(*kept, *expected) << text;
                }
            }
}

// The first loop asks 2000 different texts and the second asks 40 more twice each. Each engine
// gets a new thread, so texts asked by other tests on the main thread play no part, and the join
// at once means one such thread runs at a time.
TEST(SqlRewrite, TheTextsOfThePagesAskedNowAreKeptHoweverManyCameBefore) {
    // Views spread over a site's pages: far more texts than a thread keeps, each asked once. The
    // texts asked now are still kept (answered again by the same adjusted text), and each answer
    // is the text's own.
    for (Engine e : {Engine::SQLite, Engine::PostgreSQL})
        std::thread([e] {
            for (int page = 0; page < 2000; ++page) {
                const std::string text = "select title from pages where pageId = " + std::to_string(page) + " and x = N'y'";
                // Both results are dereferenced unchecked, which holds as long as the text is a
                // single query.
                EXPECT_EQ(*adjustedQuery(HashedText(text), e), *oneQuery(text, e));
            }
            // Page numbers from 5000 cannot repeat a text of the first loop, which ends at 1999.
            for (int page = 5000; page < 5040; ++page) {
                const std::string text = "select title from pages where pageId = " + std::to_string(page);
                const auto first = adjustedQuery(HashedText(text), e);
                const auto again = adjustedQuery(HashedText(text), e);
                // This compares the returned pointers, not the texts: the second answer must be
                // the very object the first one gave.
                EXPECT_EQ(first, again) << text;
                // The text has no N prefix, placeholder or GetDate, so its adjusted form is the
                // text itself.
                EXPECT_EQ(*again, text);
            }
        }).join();
}

TEST(SqlRewrite, EveryByteOfATextReachesItsHash) {
    // Texts of every length up to a few steps of the hash, each byte changed in turn (the last
    // bytes of a text are read apart from its whole steps).
    for (std::size_t n = 0; n <= 70; ++n) {
        std::string text(n, 'a');
        // Letters a to w repeat every 23 bytes, so byte 25 is 'c' again. Neighbouring bytes
        // differ, and the replacement characters below never occur in the text.
        for (std::size_t i = 0; i < n; ++i) text[i] = static_cast<char>('a' + i % 23);
        const std::size_t hash = textHash(text);
        // A longer text with the same beginning must hash differently, at n = 0 too, where the
        // empty text is set against a single space.
        EXPECT_NE(textHash(text + ' '), hash) << n;
        for (std::size_t i = 0; i < n; ++i)
            for (char other : {'\0', 'Z', '\xff'}) {
                // One byte is changed in a copy, so each comparison differs from the original at
                // position i alone. A '\0' is an ordinary byte here because std::string carries
                // its own length.
                std::string changed = text;
                if (changed[i] == other) continue;
                changed[i] = other;
                EXPECT_NE(textHash(changed), hash) << n << " at " << i;
            }
    }
    // Ties the hash that HashedText stores to the function checked above.
    EXPECT_EQ(HashedText("select 1").hash, textHash("select 1"));
}

TEST(SqlRewrite, SplitsStatementsAtTopLevelSemicolons) {
    // The semicolons inside the three literals split nothing. The empty piece between "; ;" and
    // the closing comment give no statement, so two remain, trimmed of the space around them.
    auto st = rewrite("insert into t values ('a;b', N';'); ;  delete from t where x = ';' ;\n-- done\n", Engine::SQLite);
    // An ASSERT, since the lines below index the vector by this count.
    ASSERT_EQ(st.size(), 2u);
    EXPECT_EQ(st[0].text, "insert into t values ('a;b', ';')");
    EXPECT_EQ(st[1].text, "delete from t where x = ';'");
    EXPECT_TRUE(rewrite("  ; -- nothing\n", Engine::SQLite).empty());
}

// The switch is matched in either case and yields its table name as written, with the dbo. prefix
// kept, and a flag for on or off. The insert between the two switches stays an ordinary statement,
// in its place in the order.
TEST(SqlRewrite, IdentityInsertIsAStatementOfItsOwn) {
    auto st = rewrite("set identity_insert VORPIX_ROLES on; insert into VORPIX_ROLES (roleId) values (5);"
                      "SET IDENTITY_INSERT dbo.VORPIX_ROLES OFF",
                      Engine::PostgreSQL);
    ASSERT_EQ(st.size(), 3u);
    EXPECT_EQ(st[0].kind, Statement::Kind::IdentityInsert);
    EXPECT_EQ(st[0].table, "VORPIX_ROLES");
    EXPECT_TRUE(st[0].on);
    EXPECT_EQ(st[1].kind, Statement::Kind::Sql);
    EXPECT_EQ(st[2].kind, Statement::Kind::IdentityInsert);
    EXPECT_EQ(st[2].table, "dbo.VORPIX_ROLES");
    EXPECT_FALSE(st[2].on);
    // Not the statement form: passed on for the engine to judge.
    auto odd = rewrite("set identity_insert 'x' on", Engine::PostgreSQL);
    ASSERT_EQ(odd.size(), 1u);
    EXPECT_EQ(odd[0].kind, Statement::Kind::Sql);
}

// A read is keyed when it draws its rows from one named table. The qualifier is the alias if there
// is one, with or without "as", and otherwise the table name. A join inside a where subquery does
// not matter, whereas a join or comma in the outer from, grouping, distinct, a derived table or a
// union rules the read out.
TEST(SqlRewrite, AnalysesSingleTableReads) {
    struct Case {
        const char* sql;
        bool keyed;
        const char* table;
        const char* qualifier;
        const char* list;
    } cases[] = {
        {"select * from VORPIX_PAGES_DESIGN where pageId = 5", true, "VORPIX_PAGES_DESIGN", "VORPIX_PAGES_DESIGN", "*"},
        {"SELECT a.Title, a.nodeId FROM VORPIX_PAGES_DESIGN a WHERE a.pageId = 1", true, "VORPIX_PAGES_DESIGN", "a",
         "a.Title, a.nodeId"},
        {"select x from t as y order by x", true, "t", "y", "x"},
        {"select hits from VORPIX_LOGGING", true, "VORPIX_LOGGING", "VORPIX_LOGGING", "hits"},
        {"select * from t where id in (select id from u join v on u.a = v.a)", true, "t", "t", "*"},
        {"select * from a, b", false, "", "", ""},
        {"select * from a join b on a.x = b.x", false, "", "", ""},
        {"select * from a inner join b on a.x = b.x", false, "", "", ""},
        {"select count(*) from t group by x", false, "", "", ""},
        {"select distinct x from t", false, "", "", ""},
        {"select x from (select 1 as x) s", false, "", "", ""},
        {"select 1 union select 2", false, "", "", ""},
        {"update t set x = 1", false, "", "", ""},
    };
    for (const auto& c : cases) {
        SelectShape s = analyseSelect(c.sql);
        EXPECT_EQ(s.keyed, c.keyed) << c.sql;
        // The other fields are compared for keyed reads alone; the empty strings in the remaining
        // rows are fillers.
        if (!c.keyed) continue;
        EXPECT_EQ(s.table, c.table) << c.sql;
        EXPECT_EQ(s.qualifier, c.qualifier) << c.sql;
        EXPECT_EQ(s.selectList, c.list) << c.sql;
    }
    std::string sql = "select * from t x where a = 'from'";
    // The key goes at the end of the select list, before the real from, and is qualified by the
    // alias x. The word 'from' in the literal must not be taken for the clause.
    EXPECT_EQ(withRowKey(sql, analyseSelect(sql), "rowid"), "select *, x.rowid AS vorpix_rowid from t x where a = 'from'");
}

// The accepted names have at most one dot, with a name on both sides of it. A leading digit, a
// space, an apostrophe, a semicolon or an empty part refuses the name.
TEST(SqlRewrite, PlainNames) {
    for (const char* ok : {"VORPIX_PAGES_DESIGN", "dbo.t1", "_x"}) EXPECT_TRUE(isPlainName(ok)) << ok;
    for (const char* bad : {"", "t;drop", "t t", "1t", "a..b", "t'", ".t", "t."}) EXPECT_FALSE(isPlainName(bad)) << bad;
}

// The old condition is put in parentheses because "and" binds tighter than "or": without them "b =
// 2 OR d = 3 and c" would also touch rows with b = 2 that fail c. A where inside a subquery or
// literal is not the statement's own. The added text goes before a returning clause and before a
// trailing line comment, which would otherwise swallow it.
TEST(SqlRewrite, AConditionJoinsAnUpdateOrADeletionsOwn) {
    struct Case {
        const char* in;
        const char* out;  // "" for none
    } cases[] = {
        {"update t set a = 1 where b = 2", "update t set a = 1 where (b = 2) and c"},
        {"UPDATE t SET a = 1 WHERE b = 2 OR d = 3", "UPDATE t SET a = 1 WHERE (b = 2 OR d = 3) and c"},
        {"delete from t where b = 'where x' and d in (select d from u where e = 1)",
         "delete from t where (b = 'where x' and d in (select d from u where e = 1)) and c"},
        {"update t set a = (select max(b) from u where u.k = t.k)", "update t set a = (select max(b) from u where u.k = t.k) where c"},
        {"delete from t", "delete from t where c"},
        {"update t set a = $1 where k = $2 returning a", "update t set a = $1 where (k = $2) and c returning a"},
        {"update t set a = 1 returning a", "update t set a = 1 where c returning a"},
        {"update t set a = 1 where b = 2 -- why\n", "update t set a = 1 where (b = 2) and c -- why\n"},
        {"update t set a = 1 where b = 2 -- or\n or d = 3", "update t set a = 1 where (b = 2 -- or\n or d = 3) and c"},
        {"update t set a = 1 where current of k", ""},
        {"update t set a = 1 where", ""},
        {"update t set a = 1; delete from t", ""},
        {"insert into t (a) values (1)", ""},
        {"select a from t where b = 1", ""},
        {"with x as (select 1) update t set a = 1", ""},
    };
    // Each asked again, and with another condition in between: the same answer, made for it.
    for (int round = 0; round < 2; ++round)
        for (const auto& k : cases) {
            auto out = withCondition(k.in, "c");
            // value_or turns a refusal into "", the table's mark for no result.
            EXPECT_EQ(out.value_or(""), k.out) << k.in;
            std::string other = k.out;
            // Derives the second expectation from the first by replacing the last " c", so "delete
            // from t where c" becomes "delete from t where e = 1". Refused texts stay "".
            if (auto at = other.rfind(" c"); at != std::string::npos && *k.out) other.replace(at, 2, " e = 1");
            EXPECT_EQ(withCondition(k.in, "e = 1").value_or(""), other) << k.in;
        }
}
