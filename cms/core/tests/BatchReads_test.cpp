// BatchReads_test.cpp - the key lists of a batch's "in": each key once, in the order first given;
// reads sent as one statement, each answered as if it had gone alone.
#include "cms/core/BatchReads.h"

#include <gtest/gtest.h>

#include <cmath>

#include "cms/testsupport/TestDatabase.h"
#include "platform/ado/Recordset.h"
#include "platform/ado/StatementObserver.h"
#include "platform/vb/Conversions.h"
#include "platform/vb/Strings.h"

using namespace vorpix;

TEST(BatchReads, KeyListsNameEachKeyOnceInTheOrderGiven) {
    struct Case {
        std::vector<std::string> keys;
        const char* out;
    } texts[] = {
        {{}, ""},
        {{"01.en"}, "('01.en')"},
        {{"01.en.02", "01.en", "01.en.02", "O'Brien", "01.en"}, "('01.en.02', '01.en', 'O''Brien')"},
        {{""}, "('')"},
    };
    for (const auto& c : texts) EXPECT_EQ(sqlTextList(c.keys), c.out);
    // A list longer than a handful, its repeats anywhere in it.
    std::vector<std::string> many;
    std::string want;
    for (int i = 0; i < 30; ++i) {
        many.push_back("k'" + std::to_string(i % 12));
        if (i < 12) want += (want.empty() ? "('k''" : ", 'k''") + std::to_string(i) + "'";
    }
    EXPECT_EQ(sqlTextList(many), want + ")");
    struct Ids {
        std::vector<double> ids;
        const char* out;
    } ids[] = {
        {{}, ""},
        {{3, 1, 3, 2.5, 1}, "(3, 1, 2.5)"},
        {{NAN, INFINITY}, ""},  // no number to name
        {{7, NAN}, "(7)"},
    };
    for (const auto& c : ids) EXPECT_EQ(sqlIdList(c.ids), c.out);
    std::vector<double> manyIds;
    std::string wantIds;
    for (int i = 0; i < 30; ++i) {
        manyIds.push_back(i % 12 + 0.5);
        if (i < 12) wantIds += (wantIds.empty() ? "(" : ", ") + std::to_string(i) + ".5";
    }
    EXPECT_EQ(sqlIdList(manyIds), wantIds + ")");
    EXPECT_EQ(anyOf("select a from t where ", {"x = 1", "y = 2"}),
              "select a from t where x = 1 union select a from t where y = 2");
    EXPECT_EQ(anyOf("select a from t where ", {}), "");
}

namespace {

class FoldedReadsTest : public testsupport::DatabaseTest {
protected:
    // A read's answer as its member sees it: each column's name, and each value with its type.
    static std::string answer(const std::shared_ptr<platform::ado::Connection>& connection, const std::string& sql) {
        platform::ado::Recordset rs;
        rs.Open(sql, connection);
        std::string out;
        for (std::size_t c = 0; c < rs.FieldCount(); ++c) out += platform::vb::LCase(rs.Fields(c).Name()) + " ";
        for (; !rs.Eof(); rs.MoveNext()) {
            out += "\n";
            for (std::size_t c = 0; c < rs.FieldCount(); ++c) {
                const auto& v = rs.Fields(c).Value();
                out += std::to_string(static_cast<int>(v.type())) + ":" + (v.isNull() ? "null" : platform::vb::TextOf(v)) + " ";
            }
        }
        return out;
    }
};

TEST_P(FoldedReadsTest, EachReadIsAnsweredAsIfItHadGoneAlone) {
    conn().Execute("create table fold_a (id integer, name varchar(40), note text)");
    conn().Execute("create table fold_b (id integer, name varchar(40), amount smallint)");
    const std::string longText(5000, 'x');
    conn().Execute("insert into fold_a (id, name, note) values (1, 'one', null), (2, 'zwei \xc3\xbc', '" + longText +
                   "'), (3, null, 'three')");
    conn().Execute("insert into fold_b (id, name, amount) values (7, 'seven', 70), (8, 'eight', null)");
    // Of two tables, a name both have, a read without rows, ordered and limited ones.
    const std::vector<FoldedRead> reads = {
        {"select id, name from fold_a where id < 3 order by id desc", {"id", "name"}},
        {"select note from fold_a where id = 99", {"note"}},
        {"select amount, name from fold_b order by id", {"amount", "name"}},
        {"select note, id from fold_a where id >= 2 order by id limit 1", {"note", "id"}},
    };
    std::vector<std::string> alone;
    for (const auto& r : reads) alone.push_back(answer(connection(), r.sql));
    const std::string folded = foldedReads(reads);
    int asked = 0;
    bool counting = false;
    platform::ado::ScopedStatementObserver count([&](const platform::ado::StatementEvent&) { asked += counting; });
    auto observed = db().connect();  // opened under the observer
    platform::ado::ReadSnapshot snapshot(*observed);
    keepFoldedReads(*observed, folded, reads);
    counting = true;
    for (std::size_t i = 0; i < reads.size(); ++i) EXPECT_EQ(answer(observed, reads[i].sql), alone[i]) << reads[i].sql;
    // On SQLite (no round trips to save, and a value's type taken from the column it came from)
    // each read is asked alone.
    EXPECT_EQ(asked, engine() == platform::ado::Engine::PostgreSQL ? 0 : static_cast<int>(reads.size()));
}

}  // namespace

VORPIX_DATABASE_TEST_SUITE(FoldedReadsTest);
