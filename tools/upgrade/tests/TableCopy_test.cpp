// TableCopy_test.cpp - the value forms, the statements of the worked rows and the descriptors
// against the schema.
#include <gtest/gtest.h>

#include <map>

#include "cms/core/Schema.h"
#include "platform/com/NoCase.h"
#include "platform/com/ComError.h"
#include "tools/upgrade/CopyTables.h"

using namespace tools::upgrade;
using platform::com::ComError;
using platform::com::Variant;

// Checks the table copy without opening a database, from the smallest piece to the whole: the SQL
// text of single values, complete insert statements, and the list of descriptors the statements
// are made from. Rows are handed in as plain maps behind a lookup function, which stands where a
// recordset's fields would be. The first two tests compare exact text, so a change in spacing,
// column order or quoting fails them. The last one ties the descriptors to the schema and has to
// be kept in step when a table is added.
TEST(TableCopy, ValueForms) {
    const Variant null(platform::com::Null);
    struct Case {
        ValueForm form;
        Variant value;
        bool numberColumn;
        const char* text;  // nullptr: raises
        // Compared only when text is nullptr; the cases use 94 for a NULL that form n refuses and
        // 13 for a text that is no number.
        int error = 0;
    } cases[] = {
        {ValueForm::n, Variant(std::int32_t{-12}), false, "-12"},
        {ValueForm::n, Variant(std::int16_t{1}), false, "1"},
        {ValueForm::n, Variant(2.5), false, "2.5"},
        {ValueForm::n, null, false, nullptr, 94},
        // Outside input: a text that is no number never stands bare in the statement.
        {ValueForm::n, Variant("1); delete from VORPIX_LOGINS; --"), false, nullptr, 13},
        {ValueForm::t, Variant("O'Brien"), false, "'O''Brien'"},
        {ValueForm::t, Variant("''"), false, "''''''"},
        {ValueForm::t, Variant(" padded "), false, "' padded '"},
        {ValueForm::t, null, false, "''"},
        {ValueForm::u, Variant("O'Brien \xC3\xA9"), false, "N'O''Brien \xC3\xA9'"},
        {ValueForm::u, null, false, "N''"},
        {ValueForm::s, Variant("O'Brien"), false, "'O''Brien'"},
        {ValueForm::s, Variant(""), false, "''"},
        {ValueForm::s, null, false, "''"},  // a visitor text left NULL does not stop the copy
        // A quoted login id or count bound for a number column goes as the number it holds.
        {ValueForm::t, Variant("12"), true, "12"},
        {ValueForm::t, Variant(std::int32_t{12}), true, "12"},
        {ValueForm::t, null, true, "0"},
        {ValueForm::t, Variant("abc"), true, nullptr, 13},
        {ValueForm::u, Variant(" 3 "), true, "3"},
    };
    for (const Case& c : cases) {
        // The letters are picked by the enum's numeric value, so they must follow the order of
        // ValueForm. They only label a failure.
        SCOPED_TRACE(std::string("form ") + "ntusd"[static_cast<int>(c.form)] + " " + c.value.typeName());
        if (c.text) {
            EXPECT_EQ(valueText(c.form, c.value, c.numberColumn), c.text);
        } else {
            // Caught by hand because the error number is checked as well as the type.
            try {
                valueText(c.form, c.value, c.numberColumn);
                // Reached only when valueText returned normally; without it a missing error would
                // pass unnoticed.
                ADD_FAILURE() << "no error";
            } catch (const ComError& e) {
                EXPECT_EQ(e.number(), c.error);
            }
        }
    }
}

// Each case gives an old row and the exact statement it must become. The VORPIX_LANGUAGES row has
// no charset_id, yet the statement holds 16: that column is a constant and must not be looked up.
// In VORPIX_USERGROUPS the NULL lock becomes '' and the apostrophe in "Partners' area" is doubled,
// while nf_id is found although the descriptor spells it nf_Id.
TEST(TableCopy, StatementsOfWorkedRows) {
    using Fields = std::map<std::string, Variant>;
    const Variant null(platform::com::Null);
    struct Case {
        const char* table;
        Fields fields;
        const char* statement;
    } cases[] = {
        {"VORPIX_ADVANCED_RIGHTS",
         {{"advId", std::int32_t{7}}, {"roleId", std::int32_t{2}}, {"site", "01"}, {"lang", "en"},
          {"viewAccess", std::int32_t{1}}, {"editAccess", std::int32_t{0}}},
         "insert into VORPIX_ADVANCED_RIGHTS (advId, roleId, site, lang, viewAccess, editAccess) values "
         "(7,2,'01','en',1,0)"},
        {"VORPIX_LANGUAGES",
         {{"lang_id", std::int32_t{3}}, {"lang", "de"}, {"name", "Deutsch"}, {"lock", ""}},
         "insert into VORPIX_LANGUAGES (lang_id, lang, name, charset_id, lock) values (3,'de',N'Deutsch',16,'')"},
        {"VORPIX_USERGROUPS",
         {{"groupId", std::int32_t{3}}, {"name", "Members"}, {"description", "Partners' area"},
          {"entryPage", std::int32_t{12}}, {"exitPage", std::int32_t{-1}}, {"lock", null}},
         "insert into VORPIX_USERGROUPS (groupId, name, description, entryPage, exitPage, lock) values "
         "(3,N'Members',N'Partners'' area',12,-1,'')"},
        {"VORPIX_SETUP",
         {{"parameter", "vorpix_Heraldon"}, {"value", "1"}, {"dataType", "N"}, {"loginId", std::int32_t{0}}},
         "insert into VORPIX_SETUP (parameter, value, dataType, loginId) values ('vorpix_Heraldon',N'1','N',0)"},
        {"VORPIX_SEARCH_LOG",
         {{"search_pageId", std::int32_t{42}}, {"search_word", "l'art"}, {"search_count", std::int32_t{3}}},
         "insert into VORPIX_SEARCH_LOG (search_pageId, search_word, search_count) values (42,N'l''art',3)"},
        {"VORPIX_NEWSFLASH_CATEGORIES_LIVE",
         {{"nf_id", std::int32_t{5}}, {"msgB_id", std::int32_t{17}}},
         "insert into VORPIX_NEWSFLASH_CATEGORIES_LIVE (nf_Id, msgB_id) values (5,17)"},
        {"VORPIX_ROLES_LOGINS",
         {{"roleId", std::int32_t{2}}, {"loginId", std::int32_t{12}}},
         "insert into VORPIX_ROLES_LOGINS (roleId, loginId) values (2,12)"},
    };
    for (const Case& c : cases) {
        const TableCopy* copy = copyTableNamed(c.table);
        // Stops the test here, as copy is dereferenced below.
        ASSERT_NE(copy, nullptr) << c.table;
        // Field names are matched without regard to letter case, as the recordset does.
        auto field = [&](const std::string& name) {
            for (const auto& [key, value] : c.fields)
                if (platform::com::iequals(key, name)) return value;
            // A descriptor that asks for a column the row lacks ends the test with this error and
            // the column's name, instead of putting an empty value into the statement.
            throw ComError(3265, "Item cannot be found in the collection: " + name);
        };
        EXPECT_EQ(insertStatement(*copy, field), c.statement);
    }
    // The date columns stay out of the statement; the date pass brings them.
    const TableCopy& logins = *copyTableNamed("VORPIX_LOGINS");
    // The text "1" serves every column of the table, number or text, so no row has to be spelled
    // out.
    const std::string statement = insertStatement(logins, [](const std::string&) { return Variant("1"); });
    // The search is case-sensitive and covers the whole statement, so a column with Date anywhere
    // in its name would be found.
    EXPECT_EQ(statement.find("Date"), std::string::npos);
    EXPECT_EQ(logins.dateKey, "loginId");
}

// Walks the descriptors once, checking each against its neighbour and against the schema.
TEST(TableCopy, DescriptorsNameTablesAndColumnsOfTheSchemaInStepOrder) {
    const auto& tables = copyTables();
    // A fixed count, so a table dropped from or added to the copy has to be acknowledged here.
    ASSERT_EQ(tables.size(), 54u);
    for (std::size_t i = 0; i < tables.size(); ++i) {
        if (i > 0) {
            // Strictly ascending names rule out duplicates as well as disorder.
            // ServedAfterUpgrade_test.cpp leans on this order when it stops a run at
            // VORPIX_USERGROUPS and expects the earlier tables to be copied.
            EXPECT_LT(tables[i - 1].table, tables[i].table);
        }
        const vorpix::SchemaTable* schema = vorpix::Schema::table(tables[i].table);
        // Fatal on purpose: the column and identity checks below go through this pointer.
        ASSERT_NE(schema, nullptr) << tables[i].table;
        // Only the new name is checked; the source name may differ, as function does from functie
        // in VORPIX_USERS.
        for (const CopyColumn& c : tables[i].columns)
            EXPECT_NE(schema->column(c.name), nullptr) << tables[i].table << "." << c.name;
        // A table copied with its identity values has an identity column, and the others none.
        EXPECT_EQ(schema->identityColumn() != nullptr, tables[i].identityInsert) << tables[i].table;
    }
}
