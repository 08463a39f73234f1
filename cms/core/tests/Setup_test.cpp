// Setup_test.cpp - the start of the web application over the test installation, and of a visitor
// session.
#include <gtest/gtest.h>

#include "cms/core/Setup.h"
#include "cms/testsupport/TestInstallation.h"
#include "platform/com/ComError.h"
#include "platform/vb/Clock.h"
#include "platform/vb/Dates.h"

using namespace vorpix;
using platform::com::Variant;

// Runs Setup against an installation's database and checks the application and session values it
// leaves behind. The fixture turns off both automatic runs, so a test can first change table rows
// or application values, then build a Setup over the shared context and run it. Results are read
// back through app and ses. Because initSession builds on application values, the session test
// runs initApplication before it. Running either method again on the same installation makes it
// work from the values as they stand then, and several tests rely on this.
class SetupTest : public testsupport::InstallationTest {
protected:
    // The flags have to be cleared ahead of the base SetUp, because changing them afterwards could
    // no longer influence what it does.
    void SetUp() override {
        runInitApplication_ = false;
        runInitSession_ = false;
        InstallationTest::SetUp();
    }
    Variant app(const char* key) { return application().Value(key); }
    Variant ses(const char* key) { return session().Value(key); }
};

TEST_P(SetupTest, DerivedFoldersAndAddresses) {
    struct Case {
        const char* install;
        const char* images;
        const char* wantInstall;
        const char* wantImageDir;
        const char* wantImageUrl;
    } cases[] = {
        {"C:\\web\\site", "img", "C:/web/site/", "C:/web/site/wwwroot/img/", "/img/"},
        {"/srv/site/", "media/pics/", "/srv/site/", "/srv/site/wwwroot/media/pics/", "/media/pics/"},
        {"", "img", "/", "/wwwroot/img/", "/img/"},
    };
    // Both inputs are set again on each pass because initApplication writes its result back under
    // the install path's own key. Backslashes become slashes and a closing slash is added only
    // where it is absent, so "C:\web\site" is stored as "C:/web/site/". The image folder is that
    // path plus "wwwroot/" plus the image directory, while the address leaves out the install path
    // and "wwwroot".
    for (const auto& c : cases) {
        application().SetValue("vorpix_install_path", Variant(c.install));
        application().SetValue("vorpix_imgDir", Variant(c.images));
        vorpix::Setup(context()).initApplication();
        EXPECT_EQ(app("vorpix_install_path"), Variant(c.wantInstall)) << c.install;
        EXPECT_EQ(app("vorpix_image_dir"), Variant(c.wantImageDir)) << c.install;
        EXPECT_EQ(app("vorpix_image_url"), Variant(c.wantImageUrl)) << c.install;
    }
    const std::string root = "/wwwroot/";
    // From here on the values come from the last case, whose empty install path became "/". That
    // is why the template folders start right at the root, while the stylesheets sit below
    // "/wwwroot/".
    EXPECT_EQ(app("vorpix_root_path"), Variant("/wwwroot/"));
    EXPECT_EQ(app("vorpix_contentTemplates_dir"), Variant("/contentTemplates/"));
    EXPECT_EQ(app("vorpix_adminTemplates_dir"), Variant("/vorpix/templates/"));
    EXPECT_EQ(app("vorpix_baseTemplates_dir"), Variant("/baseTemplates/"));
    EXPECT_EQ(app("vorpix_stylesheets_dir"), Variant("/wwwroot/stylesheets/"));
    EXPECT_EQ(app("vorpix_docDir"), Variant("docs/"));
    EXPECT_EQ(app("vorpix_doc_url"), Variant("/docs/"));
    EXPECT_EQ(app("vorpix_system_images"), Variant("/vorpix/images/"));
    EXPECT_EQ(app("vorpix_config_lock"), Variant(""));
    EXPECT_EQ(app("vorpix_editor_styles"), Variant(true));
    EXPECT_EQ(app("vrx_website_ssl"), Variant(false));
}

TEST_P(SetupTest, CommonCharacterSetOfTheContentLanguages) {
    struct Case {
        const char* extraLanguages;  // rows added to the seed's English (utf-8)
        const char* label;
        const char* codePage;
    } cases[] = {
        {"", "utf-8", "65001"},
        {"(2, 'nl', N'Nederlands', 1, '')", "utf-8", "65001"},
        {"(2, 'nl', N'Nederlands', 2, '')", "", ""},
    };
    for (const auto& c : cases) {
        // Removes the language added by the previous pass, so that lang_id 2 is free again and
        // each case starts from English alone.
        exec("delete from VORPIX_LANGUAGES where lang <> 'en'");
        // The first case adds no row, and without this check the insert would end at "values" and
        // be invalid SQL.
        if (*c.extraLanguages)
            exec(std::string("insert into VORPIX_LANGUAGES (lang_id, lang, name, charset_id, lock) values ") +
                 c.extraLanguages);
        vorpix::Setup(context()).initApplication();
        EXPECT_EQ(app("vorpix_charset"), Variant(c.label)) << c.extraLanguages;
        EXPECT_EQ(app("vorpix_codepage"), Variant(c.codePage)) << c.extraLanguages;
    }
    // With no languages at all there is no common character set either, and the value is blank
    // instead of falling back to utf-8.
    exec("delete from VORPIX_LANGUAGES");
    vorpix::Setup(context()).initApplication();
    EXPECT_EQ(app("vorpix_charset"), Variant(""));
}

TEST_P(SetupTest, SiteWideRowsOfEveryTypeAndTheEditorFloors) {
    // Login 0 marks a site-wide row. The row of login 5 and the one with the unknown type 'Z' must
    // leave no application value behind.
    exec("insert into VORPIX_SETUP (parameter, value, dataType, loginId) values "
         "('vorpix_feeds', N'true', 'B', 0), ('vrx_half', N'1.5', 'N', 0), ('vrx_big', N'70000', 'N', 0), "
         "('vrx_other', N'x', 'Z', 0), ('vrx_mine', N'7', 'N', 5), ('vorpix_ssl', N'1', 'b', 0)");
    // Leftovers of earlier sessions are put in all three columns, as the start of the application
    // has to blank each of them for every login.
    exec("update VORPIX_LOGINS set sessionId = 'old', currentSite = '01.en', siteLock = '01.en'");
    vorpix::Setup(context()).initApplication();
    EXPECT_EQ(app("vorpix_extranet"), Variant(true));
    EXPECT_EQ(app("vorpix_feeds"), Variant(false));  // only "1" is true
    EXPECT_EQ(app("vorpix_ssl"), Variant(true));     // data types match in any case
    EXPECT_EQ(app("vorpix_email_from"), Variant("webmaster@example.com"));
    EXPECT_EQ(app("vorpix_Heraldon"), Variant(std::int16_t(1)));
    // Numbers that fit 16 bits are stored as whole numbers, so 1.5 is rounded to 2. The 70000
    // below exceeds 32767 and stays a double.
    EXPECT_EQ(app("vrx_half"), Variant(std::int16_t(2)));
    EXPECT_EQ(app("vrx_big"), Variant(70000.0));
    EXPECT_TRUE(app("vrx_other").isEmpty());
    EXPECT_TRUE(app("vrx_mine").isEmpty());
    EXPECT_EQ(app("vorpix_editor_width"), Variant(std::int16_t(580)));   // 500 is below the floor
    EXPECT_EQ(app("vorpix_editor_height"), Variant(std::int16_t(480)));  // 150 is below 200
    EXPECT_EQ(scalar("select count(*) from VORPIX_LOGINS where sessionId <> '' or currentSite <> '' or siteLock <> ''"),
              Variant(std::int32_t(0)));

    // The limit for the height is 200, but a smaller value is replaced by 480 and not raised to
    // 200. So 150 gave 480, while 300 passes the limit and is kept although it is less than 480.
    exec("update VORPIX_SETUP set value = N'300' where parameter = 'vorpix_editor_height'");
    vorpix::Setup(context()).initApplication();
    EXPECT_EQ(app("vorpix_editor_height"), Variant(std::int16_t(300)));
}

TEST_P(SetupTest, ANumberRowThatIsNoNumberStopsTheStartUpAndKeepsWhatCameBefore) {
    // Separate inserts put the faulty row between two good ones, which shows how far the reading
    // got when it stopped.
    exec("insert into VORPIX_SETUP (parameter, value, dataType, loginId) values ('vrx_before', N'1', 'B', 0)");
    exec("insert into VORPIX_SETUP (parameter, value, dataType, loginId) values ('vrx_bad', N'twelve', 'N', 0)");
    exec("insert into VORPIX_SETUP (parameter, value, dataType, loginId) values ('vrx_after', N'1', 'B', 0)");
    exec("update VORPIX_LOGINS set sessionId = 'old' where loginId = 2");
    try {
        vorpix::Setup(context()).initApplication();
        FAIL() << "no error";
    } catch (const platform::com::ComError& e) {
        EXPECT_EQ(e.number(), 40000);
        EXPECT_EQ(e.description(), "Error in function initApplication (setup) !\r\nType mismatch");
    }
    // Values set before the faulty row are not rolled back. The editor floors and the clearing of
    // the logins come after the rows, so the width stays at the stored 500 and the old session id
    // survives.
    EXPECT_EQ(app("vrx_before"), Variant(true));
    EXPECT_TRUE(app("vrx_after").isEmpty());
    EXPECT_EQ(app("vorpix_editor_width"), Variant(std::int16_t(500)));  // no floors
    EXPECT_EQ(scalar("select sessionId from VORPIX_LOGINS where loginId = 2"), Variant("old"));

    // Empty text is no number either: it raises an error and is not read as zero.
    exec("update VORPIX_SETUP set value = N'' where parameter = 'vrx_bad'");
    EXPECT_THROW(vorpix::Setup(context()).initApplication(), platform::com::ComError);
}

TEST_P(SetupTest, ASessionStartsWithItsDefaults) {
    vorpix::Setup(context()).initApplication();
    // The spaces and capitals show that the host name is trimmed and put in lower case before it
    // is stored and used in vrx_url.
    setRequest("", "  WWW.Example.COM ");
    platform::vb::ScopedClock clock(platform::vb::DateSerial(2024, 2, 29));
    vorpix::Setup(context()).initSession();
    EXPECT_EQ(ses("vorpix_username"), Variant(""));
    EXPECT_EQ(ses("vorpix_dns"), Variant("www.example.com"));
    EXPECT_EQ(ses("vorpix_oncontextmenu"), Variant("oncontextmenu=\"return false\""));
    EXPECT_EQ(ses("vrx_counter"), Variant(std::int16_t(0)));
    EXPECT_EQ(ses("vrx_loginError"), Variant(false));
    // The start date lowers the year by one and keeps month and day as they are, so 29 February
    // 2024 gives 20230229, without a move to a neighbouring day.
    EXPECT_EQ(ses("vorpix_statistics_from"), Variant("20230229"));
    EXPECT_EQ(ses("vorpix_audit_from"), Variant("20230229"));
    EXPECT_EQ(ses("vorpix_date_format"), Variant("mmddyyyy"));
    EXPECT_EQ(ses("vrx_url"), Variant("http://www.example.com"));
    EXPECT_EQ(ses("vorpix_ssl"), Variant(false));
    EXPECT_EQ(ses("vorpix_interface_language"), Variant("en"));
    EXPECT_EQ(ses("vorpix_current_interface"), Variant("en"));
    EXPECT_EQ(ses("vorpix_adminTemplates_dir"), Variant(testsupport::testInstallationFolder() + "vorpix/templates/en/"));

    // All default marks are cleared first, so that 'de' is the only default when the session
    // starts again.
    exec("update VORPIX_INTERFACE_LANGUAGES set lang_default = 0");
    exec("update VORPIX_INTERFACE_LANGUAGES set lang_default = 1 where lang_id = 'de'");
    application().SetValue("vrx_website_ssl", Variant(true));
    vorpix::Setup(context()).initSession();
    EXPECT_EQ(ses("vorpix_current_interface"), Variant("de"));
    EXPECT_EQ(ses("vrx_url"), Variant("https://www.example.com"));

    // When no interface language is marked as default, the session falls back to "en".
    exec("update VORPIX_INTERFACE_LANGUAGES set lang_default = 0");
    vorpix::Setup(context()).initSession();
    EXPECT_EQ(ses("vorpix_interface_language"), Variant("en"));
}

TEST_P(SetupTest, CreationNeedsTheDatabase) {
    application().SetValue("vorpix_odbc", Variant("sqlite:/nonexistent/folder/vorpix.db"));
    // The connection is already needed in the constructor, so the error comes before any method is
    // called. The braces matter: with parentheses the statement would declare a function named
    // context and create no Setup.
    EXPECT_THROW(vorpix::Setup{context()}, platform::com::ComError);
    // Takes the object context away for the rest of the test, leaving the default constructor none
    // to work with, which it reports as error 429.
    platform::asp::ObjectContext::Scope none(nullptr);
    try {
        vorpix::Setup s;
        FAIL();
    } catch (const platform::com::ComError& e) {
        EXPECT_EQ(e.number(), 429);
    }
}

VORPIX_DATABASE_TEST_SUITE(SetupTest);
