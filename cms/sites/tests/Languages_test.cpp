// Languages_test.cpp - content languages: adding, changing and deleting them with their folders
// and the shared character set, the character set getters and lists.
#include <gtest/gtest.h>

#include "cms/core/VariantTable.h"
#include "cms/sites/tests/SitesFixture.h"

using namespace vorpix;
using platform::com::Variant;
namespace fs = std::filesystem;

// Checks how content languages are added, changed and deleted together with their folders, their
// rows in other tables and the application-wide character set. That shared label and code page are
// filled only while the languages agree on one character set, and are empty otherwise. Several
// tests put the marker text "untouched" in the shared label: if it survives a call, no refresh
// took place. The steps of a test depend on the state left by the earlier ones.
class LanguagesTest : public testsupport::SitesFixture {
protected:
    Variant charset() { return application().Value("vorpix_charset"); }
    Variant codepage() { return application().Value("vorpix_codepage"); }
};

TEST_P(LanguagesTest, AddingAndDeletingALanguageKeepTheSharedCharacterSetInStep) {
    auto m = manager();
    ASSERT_EQ(charset(), Variant("utf-8"));
    write("wwwroot/docs/01/keep.pdf", "%PDF");
    // Character set 2 differs from the 1 of "en", so the languages no longer share a label and
    // both application values become empty.
    ASSERT_TRUE(m->addLanguage(" NL ", " Nederlands ", 2, 13));
    EXPECT_EQ(m->getLanguageName("nl"), "Nederlands");
    EXPECT_EQ(m->getLanguageId("nederlands"), "nl");
    EXPECT_EQ(charset(), Variant(""));
    EXPECT_EQ(codepage(), Variant(""));
    // The folder of "en" is expected as well, although only "nl" was added: adding a language also
    // sets up the folders of the existing one.
    for (const char* folder : {"baseTemplates/01/nl", "contentTemplates/01/nl", "wwwroot/stylesheets/01/nl/admin.css",
                               "baseTemplates/01/en", "wwwroot/docs/01"})
        EXPECT_TRUE(exists(folder)) << folder;

    EXPECT_TRUE(m->updateLanguage("nl", "Dutch", 1));  // the same label now: utf-8 again
    EXPECT_EQ(charset(), Variant("utf-8"));
    EXPECT_EQ(codepage(), Variant("65001"));
    EXPECT_TRUE(m->updateLanguage("nl", "Nederlands", 2));
    // The languages now use sets 1 and 2, so a refresh would write an empty label. The marker text
    // survives only if a change of name alone skips the refresh.
    application().SetValue("vorpix_charset", Variant("untouched"));
    EXPECT_TRUE(m->updateLanguage("nl", "Dutch", 2));  // only the name: no refresh
    EXPECT_EQ(charset(), Variant("untouched"));

    // Here the language folder lies above the site folder, the reverse of the template folders,
    // and the whole search/html/nl has to go.
    fs::create_directories(path("search/html/nl/01"));
    exec("insert into VORPIX_TEMPLATES (tpl_site, tpl_lang, tpl_name, tpl_filename, tpl_system, lock) values "
         "('01', 'nl', N'T', N't.html', 0, '')");
    exec("insert into VORPIX_SITES_LANGUAGES (site, lang, title, lock) values ('01', 'nl', N'W', '')");
    EXPECT_EQ(m->deleteLanguage(" NL ", 13), "");
    EXPECT_EQ(count("select count(*) from VORPIX_LANGUAGES where lang = 'nl'"), 0);
    EXPECT_EQ(count("select count(*) from VORPIX_TEMPLATES where tpl_lang = 'nl'"), 0);
    EXPECT_EQ(count("select count(*) from VORPIX_SITES_LANGUAGES where lang = 'nl'"), 0);
    // Guards against deleting too much: the four templates of "en" remain.
    EXPECT_EQ(count("select count(*) from VORPIX_TEMPLATES where tpl_lang = 'en'"), 4);
    // The label still held "untouched" before the deletion, so this value proves that
    // deleteLanguage refreshes it.
    EXPECT_EQ(charset(), Variant("utf-8"));
    for (const char* folder : {"baseTemplates/01/nl", "contentTemplates/01/nl", "wwwroot/stylesheets/01/nl",
                               "search/html/nl"})
        EXPECT_FALSE(exists(folder)) << folder;
    // Documents are kept per site and not per language, so deleting a language leaves them alone.
    EXPECT_TRUE(exists("wwwroot/docs/01/keep.pdf"));
    EXPECT_TRUE(exists("baseTemplates/01/en"));
    EXPECT_EQ(count("select count(*) from VORPIX_AUDIT_TRAIL where description = 'Language \"Dutch\" has been removed'"),
              1);
}

TEST_P(LanguagesTest, BadLanguagesAreRefusedWithoutTouchingAnything) {
    auto m = manager();
    application().SetValue("vorpix_charset", Variant("untouched"));
    // Each case breaks one rule: the code must be two letters, the name must not be blank, and the
    // character set must not be 0.
    struct Case {
        const char* code;
        const char* name;
        std::int16_t charset;
    } cases[] = {{"abc", "Other", 1}, {"d1", "Other", 1}, {"d.", "Other", 1}, {"..", "Other", 1},
                 {"de", " ", 1},      {"de", "Deutsch", 0}, {"é1", "Other", 1}};
    for (const auto& c : cases) EXPECT_FALSE(m->addLanguage(c.code, c.name, c.charset)) << c.code;
    // These refusals come before the refresh, unlike the duplicates below, which are refused only
    // after the input has passed.
    EXPECT_EQ(charset(), Variant("untouched"));
    // A name or a code in use: nothing added, the settings refreshed all the same.
    EXPECT_FALSE(m->addLanguage("de", "english", 1));
    EXPECT_EQ(charset(), Variant("utf-8"));
    EXPECT_FALSE(m->addLanguage("EN", "Other", 2));
    EXPECT_EQ(count("select count(*) from VORPIX_LANGUAGES"), 1);
    // A refused language must not leave folders behind, not even when the settings were refreshed.
    EXPECT_FALSE(exists("baseTemplates/01"));
    EXPECT_FALSE(m->updateLanguage("fr", "French", 1));
    EXPECT_FALSE(m->updateLanguage("en", "", 1));
}

TEST_P(LanguagesTest, DeletingALanguageRefusesInItsOrder) {
    exec("insert into VORPIX_LANGUAGES (lang, name, charset_id, lock) values ('de', N'Deutsch', 1, '')");
    auto m = manager();
    // The other administrator's place is a site and a language joined by a dot. "01.DE" blocks
    // "de" despite the capitals, while "01.fr" below blocks neither language.
    otherAdministratorIn(kAnn, "01.DE");
    EXPECT_EQ(m->deleteLanguage("de"), "-2");
    otherAdministratorIn(kAnn, "01.fr");
    EXPECT_EQ(m->deleteLanguage("en"), "-3");
    // Leaves "de" as the only language, and the last one cannot be deleted: -4.
    exec("delete from VORPIX_LANGUAGES where lang = 'en'");
    EXPECT_EQ(m->deleteLanguage("de"), "-4");
    EXPECT_EQ(m->deleteLanguage("d"), "-99");
    logIn(kAnn);
    // "de" is still the last language, so -10 in place of -4 shows that the right is tested first.
    EXPECT_EQ(manager()->deleteLanguage("de"), "-10");
    EXPECT_EQ(count("select count(*) from VORPIX_LANGUAGES"), 1);
}

TEST_P(LanguagesTest, CharacterSetsOfALanguageAndTheLists) {
    // Character set 9 has no row in VORPIX_CHARSETS. The id getter still returns the stored 9,
    // while name, label and code page come back empty; an unknown language gives -1.
    exec("insert into VORPIX_LANGUAGES (lang, name, charset_id, lock) values ('xx', N'Lost', 9, '')");
    auto m = manager();
    struct Case {
        const char* lang;
        std::int16_t id;
        const char* name;
        const char* label;
        const char* codepage;
    } cases[] = {{" EN ", 1, "Unicode (UTF-8)", "utf-8", "65001"},
                 {"xx", 9, "", "", ""},  // no character set row
                 {"fr", -1, "", "", ""}};
    for (const auto& c : cases) {
        EXPECT_EQ(m->getCharsetID(c.lang), c.id) << c.lang;
        EXPECT_EQ(m->getCharsetName(c.lang), c.name) << c.lang;
        EXPECT_EQ(m->getCharsetLabel(c.lang), c.label) << c.lang;
        EXPECT_EQ(m->getCharsetCodepage(c.lang), c.codepage) << c.lang;
    }
    Variant languages = m->getLanguages();
    ASSERT_EQ(tableRows(languages), 1u);  // the language without a character set is left out
    ASSERT_EQ(tableColumns(languages), 6u);
    EXPECT_EQ(tableAt(languages, 3, 0), Variant("utf-8"));

    Variant byName = m->getCharsets();
    ASSERT_EQ(tableColumns(byName), 5u);
    EXPECT_EQ(tableAt(byName, 1, 0), Variant("Unicode (UTF-8)"));
    // The argument selects the sort order: 3 sorts by code page, and 0 below by id, which puts id
    // 2 in the second row.
    EXPECT_EQ(tableAt(m->getCharsets(3), 2, 0), Variant("windows-1252"));  // 1252 before 65001
    EXPECT_EQ(tableAt(m->getCharsets(0), 0, 1), Variant(std::int16_t(2)));
    try {
        m->getCharsets(4);
        // Reached only if no exception came; an unknown sort order must raise an error and not
        // fall back to a default order.
        FAIL();
    } catch (const platform::com::ComError& e) {
        // rfind with position 0 matches at the start only, so this checks the prefix and leaves
        // the rest of the message open.
        EXPECT_EQ(e.description().rfind("Error in function getCharsets  !\r\n", 0), 0u);
    }
    exec("delete from VORPIX_CHARSETS");
    EXPECT_EQ(m->getCharsets(), Variant(""));
    // The language rows are still there, but a language is listed only together with its character
    // set, so the list is empty.
    EXPECT_EQ(m->getLanguages(), Variant(""));
}

VORPIX_DATABASE_TEST_SUITE(LanguagesTest);
