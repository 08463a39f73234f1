// CopyForms_test.cpp - each value form through a real copy of a small table on both engines, into
// an installation the wizard's run made.
#include <gtest/gtest.h>

#include "platform/ado/Recordset.h"
#include "tools/upgrade/CopyTables.h"
#include "tools/upgrade/UpgradeRun.h"
#include "tools/upgrade/tests/OldInstallation.h"

using namespace tools::upgrade;
using namespace tools::upgrade::testing;
using platform::ado::Engine;

namespace {

// Steps count from 1 in the order of copyTables(), so the table at index 0 is step 1. An unknown
// name gives 0, which is no step of a run.
int stepOf(const std::string& table) {
    const auto& tables = copyTables();
    for (std::size_t i = 0; i < tables.size(); ++i)
        if (tables[i].table == table) return static_cast<int>(i) + 1;
    return 0;
}

// The rows of a query, columns joined by "|", rows by ";".
std::string rows(const std::shared_ptr<platform::ado::Connection>& conn, const std::string& sql) {
    platform::ado::Recordset rs;
    rs.Open(sql, conn);
    std::string out;
    for (; !rs.Eof(); rs.MoveNext()) {
        if (!out.empty()) out += ";";
        // The rows (3, 12) and (4, 12) come out as "3|12;4|12".
        for (std::size_t i = 0; i < rs.FieldCount(); ++i) out += (i ? "|" : "") + shown(rs.Fields(i).Value());
    }
    return out;
}

// The parameter is the engine of both databases, so a copy here stays within one engine.
class CopyFormsTest : public ::testing::TestWithParam<Engine> {};

}  // namespace

// The cases share one pair of databases and build on each other, so their order matters: "t empty
// source" removes the row that "t" put in and expects the target emptied as well, and "s NULL"
// changes user 12, whom "s" inserted.
TEST_P(CopyFormsTest, EachFormOnASmallTable) {
    if (!vorpix::testsupport::engineAvailable(GetParam())) GTEST_SKIP() << "no PostgreSQL server";
    Site source(GetParam(), "vorpix_3_0");
    NewInstallation target(GetParam());
    // The source now has "function" where the target keeps "functie", so the "s" case passes only
    // if the users copy reads the one name and writes the other.
    source.conn->Execute("alter table VORPIX_USERS rename column functie to function");
    // The expected values show what the copy changes on the way: charset_id 3 arrives as the
    // constant 16, a NULL publisher as 0 because its column holds numbers, a NULL fax as empty
    // text, while a NULL publishingDate stays NULL through the date pass.
    struct Case {
        const char* form;
        const char* table;
        const char* sourceRows;  // statements on the 3.0 database
        // An empty query marks a case whose step must fail.
        const char* targetQuery;
        const char* expected;    // the query's rows, or the step's message when it fails
    } cases[] = {
        {"n", "VORPIX_GROUPS_USERS", "insert into VORPIX_GROUPS_USERS (groupId, userId) values (3, 12)",
         "select groupId, userId from VORPIX_GROUPS_USERS", "3|12"},
        {"n NULL", "VORPIX_SETUP", "insert into VORPIX_SETUP (parameter, value, dataType, loginId) values ('a', 'b', 'T', NULL)",
         "", "VORPIX_SETUP : Invalid use of Null"},
        {"t", "VORPIX_MIMETYPES", "insert into VORPIX_MIMETYPES (filetype, mimetype) values ('it''s', NULL)",
         "select filetype, mimetype from VORPIX_MIMETYPES", "it's|"},
        {"t empty source", "VORPIX_MIMETYPES", "delete from VORPIX_MIMETYPES", "select count(*) from VORPIX_MIMETYPES", "0"},
        {"u", "VORPIX_SEARCH_LOG",
         "insert into VORPIX_SEARCH_LOG (search_pageId, search_word, search_count) values (42, 'l''art \xC3\xBC\xE2\x82\xAC', 3)",
         "select search_pageId, search_word, search_count from VORPIX_SEARCH_LOG", "42|l'art \xC3\xBC\xE2\x82\xAC|3"},
        {"t login id", "VORPIX_PAGES_LIVE",
         "insert into VORPIX_PAGES_LIVE (pageId, orderId, baseTemplate, template, stylesheet, application, "
         "app_system_folder, previous, Next, up, author, publisher, breadcrumb, dynMenu, loginPage, Title) values "
         "(5, 1, 0, 0, 0, 0, 0, 0, 0, 0, 12, NULL, 1, 0, 0, 'Owner''s page');"
         "update VORPIX_PAGES_LIVE set authoringDate = '2024-03-04 05:06:07' where pageId = 5",
         "select pageId, author, publisher, Title, authoringDate, publishingDate from VORPIX_PAGES_LIVE",
         "5|12|0|Owner's page|2024-03-04 05:06:07|NULL"},
        {"constant", "VORPIX_LANGUAGES",
         "insert into VORPIX_LANGUAGES (lang_id, lang, name, charset_id, lock) values (3, 'de', 'Deutsch', 3, '')",
         "select lang_id, lang, name, charset_id, lock from VORPIX_LANGUAGES", "3|de|Deutsch|16|"},
        {"s", "VORPIX_USERS",
         "insert into VORPIX_USERS (userId, username, password, lastname, firstname, company, function, address, "
         "zipcode, city, country, phone, fax, mobile, email, description, validFrom, validTo, lock) values "
         "(12, 'o''neil', '', '', '', '', 'Chef', '', '', '', '', '', '', '', '', '', '', '', '')",
         "select userId, username, password, functie, fax from VORPIX_USERS", "12|o'neil||Chef|"},
        {"s NULL", "VORPIX_USERS", "update VORPIX_USERS set fax = NULL, company = NULL",
         "select userId, username, company, fax from VORPIX_USERS", "12|o'neil||"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.form) + " " + c.table);
        // The text may hold several statements; the VORPIX_PAGES_LIVE case inserts its row and
        // then sets the date in one call.
        source.conn->Execute(c.sourceRows);
        // Each case needs its own run, since runStep never clears upgradeFailed and the failure of
        // "n NULL" would otherwise stand in the cases after it. The connections are set directly,
        // without checkInstallations, and closeAll is not called, so they stay open for the next
        // case.
        UpgradeRun run;
        run.sourceConnection = source.conn;
        run.targetConnection = target.conn;
        // This is the whole step, not the bare copy: for VORPIX_USERS it includes the password
        // pass, and the expected row shows that an empty password is still empty after it.
        run.runStep(stepOf(c.table));
        if (*c.targetQuery) {
            EXPECT_FALSE(run.upgradeFailed) << run.upgradeError;
            EXPECT_EQ(rows(target.conn, c.targetQuery), c.expected);
        } else {
            EXPECT_TRUE(run.upgradeFailed);
            // The message carries the table's name before the error's description, as runStep
            // joins them with " : ".
            EXPECT_EQ(run.upgradeError, c.expected);
        }
    }
}

// Each engine is a test of its own, so a missing PostgreSQL server skips that one and leaves the
// SQLite one running.
INSTANTIATE_TEST_SUITE_P(Engines, CopyFormsTest, ::testing::Values(Engine::SQLite, Engine::PostgreSQL),
                         vorpix::testsupport::engineParamName);
