// Interface_test.cpp - interface languages: the vocabulary editor, the list and the on/off switch,
// and the administration templates generated with the labels translated and removed again.
#include <gtest/gtest.h>

#include "cms/core/VariantTable.h"
#include "cms/sites/tests/SitesFixture.h"

using namespace vorpix;
using platform::com::Variant;
namespace fs = std::filesystem;

// Runs the administration's interface-language calls against the fixture's database and site
// folder, and checks both the returned code and what it left behind: rows, audit entries and
// generated files. A refusal and a success can return the same text, so the stored state is read
// back as well. Within a test the steps build on each other: a label saved, a folder made or a
// session value set early decides what a later call returns. The last test runs one table of
// changes twice, first without and then with the edit right, so its cases share one database too.
class InterfaceTest : public testsupport::SitesFixture {
protected:
    // UTF-16 little-endian with its byte-order mark, as the generated templates are written.
    static std::string utf16(const std::string& ascii) {
        // Each character becomes two bytes, low byte first, so "A" is 41 00. The zero high byte is
        // right for ASCII only, so expected texts must stay ASCII.
        std::string out = "\xFF\xFE";
        // The braces make a two-character string; with parentheses the character would be taken as
        // a repeat count.
        for (char c : ascii) out += std::string{c, '\0'};
        return out;
    }
};

TEST_P(InterfaceTest, SavingATextAndListingTheLanguages) {
    auto m = manager();
    // The text is trimmed before it is stored, and the advId above zero is what makes saveVocab
    // write an audit entry.
    EXPECT_EQ(m->saveVocab("de", 2801, "  Januar  ", 13), "");
    EXPECT_EQ(m->getVocab("de", 2801, 0), Variant("Januar"));
    EXPECT_EQ(m->saveVocab("de", 4711, "O'Neill \"quoted\" 日本"), "");  // a new label
    // "3" consists of digits, so it names column lang_vocab3 directly, the same column that the
    // code "de" leads to through its row.
    EXPECT_EQ(m->getVocab("3", 4711, 0), Variant("O'Neill \"quoted\" 日本"));
    // Saving the German text created the row for 4711 but filled no other language's column, so
    // the English text reads as empty.
    EXPECT_EQ(m->getVocab("en", 4711, 0), Variant(""));
    // An unknown language returns the same empty text as a success; only the unchanged text and
    // the audit count show that nothing was saved.
    EXPECT_EQ(m->saveVocab("xx", 2801, "nothing"), "");  // no such language: nothing written
    EXPECT_EQ(m->getVocab("en", 2801, 0), Variant("January"));
    EXPECT_EQ(count("select count(*) from VORPIX_AUDIT_TRAIL where description = 'Interface label 2801, language DE, has "
                    "been updated'"),
              1);
    // One entry for three saves: the second passed no advId, and the third returned before
    // reaching the audit.
    EXPECT_EQ(count("select count(*) from VORPIX_AUDIT_TRAIL"), 1);

    Variant list = m->getInterfaceLanguages();
    // One column more than the four selected; the last one holds an empty Variant, as checked
    // below. tableAt takes the column first, then the row.
    ASSERT_EQ(tableColumns(list), 5u);
    ASSERT_EQ(tableRows(list), 2u);
    EXPECT_EQ(tableAt(list, 0, 0), Variant("de"));  // by name: Deutsch first
    EXPECT_EQ(tableAt(list, 3, 1), Variant("1"));
    EXPECT_EQ(tableAt(list, 4, 1), Variant());
    // The name is trimmed before the lookup. getInterfaceName trims its code and lower-cases it as
    // well, so " DE " finds "de".
    EXPECT_EQ(m->getInterfaceId(" Deutsch "), "de");
    EXPECT_EQ(m->getInterfaceName(" DE "), "Deutsch");
    EXPECT_EQ(m->getInterfaceName("fr"), "");
    exec("delete from VORPIX_INTERFACE_LANGUAGES");
    // Without rows the list is an empty text and not a table of zero rows, so callers must test
    // for that before they index it.
    EXPECT_EQ(m->getInterfaceLanguages(), Variant(""));
}

TEST_P(InterfaceTest, SwitchingALanguageOnNeedsItsTemplatesFolder) {
    auto m = manager();
    // Enabled beforehand, so that the 0 read after the refused call can only come from that call:
    // without a folder, switching on writes 0 and returns -1.
    exec("update VORPIX_INTERFACE_LANGUAGES set lang_enabled = 1 where lang_id = 'de'");
    EXPECT_EQ(m->setInterfaceOnOff("de", 1, 13), -1);  // no folder: switched off
    EXPECT_EQ(scalar("select lang_enabled from VORPIX_INTERFACE_LANGUAGES where lang_id = 'de'"), Variant(std::int16_t(0)));
    fs::create_directories(path("vorpix/templates/de"));
    EXPECT_EQ(m->setInterfaceOnOff("de", 1, 13), 1);
    EXPECT_EQ(m->setInterfaceOnOff("de", 0, 13), 0);
    // For the default language the call returns before writing, and the 0 is just the state handed
    // back. It looks like a successful switch-off, so the row is read to tell them apart.
    EXPECT_EQ(m->setInterfaceOnOff("en", 0), 0);  // the default stays on: the state passed
    EXPECT_EQ(scalar("select lang_enabled from VORPIX_INTERFACE_LANGUAGES where lang_id = 'en'"), Variant(std::int16_t(1)));
    // Any state other than 1 takes the switch-off branch, where the default language hands the 5
    // back unchanged.
    EXPECT_EQ(m->setInterfaceOnOff("en", 5), 5);
    EXPECT_EQ(m->setInterfaceOnOff("fr", 1), 1);  // no row: the state passed, nothing written
    // The two are the enable and the disable of "de" with advId 13. The -1 result leaves the
    // action empty, and the calls for "en" and "fr" return before the audit.
    EXPECT_EQ(count("select count(*) from VORPIX_AUDIT_TRAIL where action in ('enable', 'disable')"), 2);
    application().SetValue("vorpix_install_path", Variant(""));
    // The folder for "de" still exists on disk; the empty installation path alone makes the result
    // -1.
    EXPECT_EQ(m->setInterfaceOnOff("de", 1), -1);  // no installation folder: no templates folder
}

TEST_P(InterfaceTest, GeneratingTranslatesEveryTemplateOfTheNeutralFolders) {
    exec("update VORPIX_INTERFACE_VOCAB set lang_vocab3 = N'Rock & Roll' where lang_label = 2803");
    exec("update VORPIX_INTERFACE_VOCAB set lang_vocab3 = N'l''Avril' where lang_label = 2804");
    // Covers each way a marker is filled: HTML-encoded, escaped for a script with the marker in
    // capitals, an unknown kind that yields the plain text, and a label whose English text needs
    // trimming.
    write("vorpix/templates/gen/menu.html",
          "<b><label-html-2803></b> <LABEL-JS-2804> <label-zzzz-2801>|<label-html-2597>.");
    write("vorpix/templates/gen/sub/inner.html", "<label-html-2802>");
    // Two levels below gen: templates are taken from gen and its direct subfolders, so this one
    // must not appear in the result.
    write("vorpix/templates/gen/sub/deeper/no.html", "<label-html-2802>");
    // 28a1 is not a label number. The marker stays as written, and so does the valid one after it.
    write("vorpix/templates/gen/broken.html", "<label-js-28a1> <label-html-2803>");
    // Puts the marker at position 40000, beyond the 32767 a 16-bit integer can hold.
    std::string longText(40000, 'x');
    write("vorpix/templates/gen/long.html", longText + "<label-html-2802>");

    auto m = manager();
    // Three different time-outs: the server starts at 30, so the 90 found afterwards comes from
    // the session's normal value and is not the earlier setting put back.
    session().SetValue("vorpix_scriptTimeout_long", Variant(std::int32_t(600)));
    session().SetValue("vorpix_scriptTimeout_normal", Variant(std::int32_t(90)));
    context()->server()->SetScriptTimeout(30);
    EXPECT_EQ(m->createInterface(" DE "), "");
    EXPECT_EQ(context()->server()->ScriptTimeout(), 90);  // the normal time-out back afterwards
    // "Rock & Roll" HTML-encoded with hard blanks; the apostrophe escaped for a script; January
    // empty in German: the English text; 2597 empty in German and " no title " in English.
    EXPECT_EQ(read("vorpix/templates/de/menu.html"),
              utf16("<b>Rock&nbsp;&amp;&nbsp;Roll</b> l\\'Avril January|no&nbsp;title."));
    EXPECT_EQ(read("vorpix/templates/de/sub/inner.html"), utf16("Februar"));
    EXPECT_FALSE(exists("vorpix/templates/de/sub/deeper"));
    EXPECT_EQ(read("vorpix/templates/de/broken.html"), utf16("<label-js-28a1> <label-html-2803>"));
    EXPECT_EQ(read("vorpix/templates/de/long.html"), utf16(longText + "Februar"));

    EXPECT_EQ(m->createInterface("fr"), "");  // no row: the English texts
    EXPECT_EQ(read("vorpix/templates/fr/sub/inner.html"), utf16("February"));

    // Empty, too long, dots, path separators and a wildcard: the code becomes a folder name, so
    // each of these is refused with -99.
    for (const char* code : {"", "abc", "..", "d/", "d\\", ".e", "*"}) EXPECT_EQ(m->createInterface(code), "-99") << code;
    EXPECT_FALSE(exists("vorpix/templates/..."));
    application().SetValue("vorpix_install_path", Variant(""));
    EXPECT_EQ(m->createInterface("de"), "-99");
}

TEST_P(InterfaceTest, DeletingALanguageRefusesInItsOrderAndRemovesItsFolder) {
    write("vorpix/templates/gen/a.html", "<label-html-2802>");
    auto m = manager();
    ASSERT_EQ(m->createInterface("de"), "");
    // Upper case on purpose: the language in use is recognised whatever its case.
    session().SetValue("vorpix_current_interface", Variant("DE"));
    EXPECT_EQ(m->deleteInterface("de"), "-2");
    session().SetValue("vorpix_current_interface", Variant("en"));
    EXPECT_EQ(m->deleteInterface("fr"), "-1");
    // "en" is now both in use and the default, and -2 shows that use is tested first. With "de" in
    // use, the same call gets as far as -3.
    EXPECT_EQ(m->deleteInterface("en"), "-2");
    session().SetValue("vorpix_current_interface", Variant("de"));
    EXPECT_EQ(m->deleteInterface("en"), "-3");
    session().SetValue("vorpix_current_interface", Variant("en"));
    otherAdministratorIn(kBob, "");
    EXPECT_EQ(m->deleteInterface("de"), "-4");
    EXPECT_EQ(m->deleteInterface(".."), "-99");
    otherAdministratorIn(kBob, "");
    // A login row without a sessionId no longer counts as logged in, so the call that returned -4
    // now goes through.
    exec("update VORPIX_LOGINS set sessionId = '' where loginId = 3");
    EXPECT_EQ(m->deleteInterface("de", 13), "");
    EXPECT_EQ(count("select count(*) from VORPIX_INTERFACE_LANGUAGES where lang_id = 'de'"), 0);
    // Deletion empties the language's column across the vocabulary while the label rows stay, so
    // the English text below is still found. The comparison passes over NULL as well as empty
    // cells.
    EXPECT_EQ(count("select count(*) from VORPIX_INTERFACE_VOCAB where lang_vocab3 <> ''"), 0);
    EXPECT_EQ(m->getVocab("en", 2802, 0), Variant("February"));
    EXPECT_FALSE(exists("vorpix/templates/de"));
    EXPECT_TRUE(exists("vorpix/templates/gen/a.html"));
    EXPECT_EQ(count("select count(*) from VORPIX_AUDIT_TRAIL where description = 'Interface language \"Deutsch\" has "
                    "been removed'"),
              1);
}

// Every change asks for a logged-in administrator with the edit right of its function: Bob holds
// none, and nothing changes; given the right on the function's page, the change goes through.
TEST_P(InterfaceTest, ChangesNeedTheEditRightOfTheirFunction) {
    logIn(kBob);
    auto m = manager();
    fs::create_directories(path("vorpix/templates/de"));
    struct Case {
        const char* program;
        std::function<std::string(cManager&)> change;
        const char* refused;
        const char* allowed;
    } cases[] = {
        {"vocabulary.asp", [](cManager& c) { return c.saveVocab("de", 2801, "Januar"); }, "-10", ""},
        {"interfaces.asp", [](cManager& c) { return std::to_string(c.setInterfaceOnOff("de", 0)); }, "-10", "0"},
        {"interfaces.asp", [](cManager& c) { return c.createInterface("fr"); }, "-10", ""},
        {"sites.asp", [](cManager& c) { return std::to_string(c.addSite("05", "Five", "")); }, "0", "1"},
        {"sites.asp", [](cManager& c) { return std::to_string(c.updateSite("01", "Renamed", "")); }, "0", "1"},
        {"sites.asp", [](cManager& c) { return std::to_string(c.saveWebsiteTitle("01", "en", "T")); }, "0", "1"},
        {"languages.asp", [](cManager& c) { return std::to_string(c.addLanguage("nl", "Dutch", 1)); }, "0", "1"},
        {"languages.asp", [](cManager& c) { return std::to_string(c.updateLanguage("en", "Engl.", 1)); }, "0", "1"},
        {"languages.asp", [](cManager& c) { return c.deleteLanguage("nl"); }, "-10", ""},
    };
    // "nl" does not exist yet, so the -10 for deleteLanguage also shows that the right is tested
    // before the language. Functions returning a bool report their refusal as "0".
    for (const auto& c : cases) EXPECT_EQ(c.change(*m), c.refused) << c.program;
    EXPECT_EQ(m->getVocab("de", 2801, 0), Variant(""));
    EXPECT_EQ(m->getSiteName("01"), "Test site");
    EXPECT_EQ(count("select count(*) from VORPIX_LANGUAGES"), 1);
    EXPECT_FALSE(exists("vorpix/templates/fr"));

    // Role 2 (Bob's) gets the edit right of a global function for each page.
    int advId = 50;
    for (const char* program : {"vocabulary.asp", "interfaces.asp", "sites.asp", "languages.asp"}) {
        exec("insert into VORPIX_ADVANCED (advId, advLevel, advReference, advTitle, advIcon, advProgram, advView, "
             "advEdit, advAudit) values (" + std::to_string(advId) + ", 0, '9', 3001, '', '" + program + "', 1, 1, 0)");
        // The increment belongs in this second statement: both inserts of one page must carry the
        // same advId, giving 50 to 53 for the four pages.
        exec("insert into VORPIX_ADVANCED_RIGHTS (advId, roleId, site, lang, viewAccess, editAccess) values (" +
             std::to_string(advId++) + ", 2, '', '', 1, 1)");
    }
    auto allowed = manager();
    // The order of the cases matters here: "nl" is added by an earlier case and removed by the
    // last one.
    for (const auto& c : cases) EXPECT_EQ(c.change(*allowed), c.allowed) << c.program;
}

VORPIX_DATABASE_TEST_SUITE(InterfaceTest);
