// GlobalAsa_test.cpp - the start-up file's value lines, read the way the web host, the mailing job
// and the upgrade program read them.
#include <gtest/gtest.h>

#include <fstream>

#include "cms/core/GlobalAsa.h"
#include "platform/com/ComError.h"

using namespace vorpix;
using platform::com::Variant;

// A plain VBScript assignment is read by parseStartupLine into a key and a typed value. Spaces and
// the case of the word Application don't matter, a doubled quote stands for one, and a backslash
// before the closing quote escapes nothing. An unquoted True or False becomes a boolean. An
// unquoted 42 fits 16 bits and gives an int16, while 70000 is above 32767 and gives an int32. An
// empty text is a value, but an empty key, an expression or a variable on the right makes the line
// no value line.
TEST(GlobalAsa, ValueLines) {
    struct Case {
        const char* line;
        const char* key;  // nullptr: not a value line
        Variant value;
    } cases[] = {
        {R"(Application("vorpix_odbc") = "sqlite:/srv/x.db")", "vorpix_odbc", Variant("sqlite:/srv/x.db")},
        {R"(  application ( "vorpix_install_path" )="C:\web\site\")", "vorpix_install_path", Variant("C:\\web\\site\\")},
        {"\tAPPLICATION(\"k\") = \"\"\r", "k", Variant("")},
        {R"(Application("k") = "say ""hi""")", "k", Variant("say \"hi\"")},
        {R"(Application("k") = "v" ' the value)", "k", Variant("v")},
        {R"(Application("k") = "v" REM note)", "k", Variant("v")},
        {R"(Application("vorpix_frames") = False)", "vorpix_frames", Variant(false)},
        {R"(Application("vorpix_frames") = true)", "vorpix_frames", Variant(true)},
        {R"(Application("n") = 42)", "n", Variant(std::int16_t(42))},
        {R"(Application("n") = 70000)", "n", Variant(std::int32_t(70000))},
        {R"(Application("pw") = "a'b=c")", "pw", Variant("a'b=c")},
        {R"(' Application("k") = "v")", nullptr, {}},
        {R"(Application("k") = "unterminated)", nullptr, {}},
        {R"(Application("k") = "v" & "w")", nullptr, {}},
        {R"(Application("") = "v")", nullptr, {}},
        {R"(Application("k") = someVariable)", nullptr, {}},
        {R"(Session("k") = "v")", nullptr, {}},
        {"Sub Application_OnStart", nullptr, {}},
        {"", nullptr, {}},
    };
    for (const auto& c : cases) {
        auto got = parseStartupLine(c.line);
        // The rejected rows leave the loop here, since there is no result to look into below.
        if (!c.key) {
            EXPECT_FALSE(got.has_value()) << c.line;
            continue;
        }
        ASSERT_TRUE(got.has_value()) << c.line;
        EXPECT_EQ(got->key, c.key) << c.line;
        EXPECT_EQ(got->value, c.value) << c.line;
    }
}

// Lines that assign no value are passed over, here the byte order mark with its script tag, the
// Sub lines and the calls on the Setup object. Both spellings of vorpix_odbc stay in the list as
// entries of their own, and the lookup settles between them: the later line wins, so the answer is
// "second".
TEST(GlobalAsa, WholeFileInOrderAndLookupIgnoresCase) {
    std::string text =
        "\xEF\xBB\xBF<SCRIPT LANGUAGE=VBScript RUNAT=Server>\r\n"
        "Sub Application_OnStart\r\n"
        "  Application(\"vorpix_dll\") = \"vorpix_3_1\"\r\n"
        "  Application(\"vorpix_odbc\") = \"first\"\r\n"
        "  Application(\"VORPIX_ODBC\") = \"second\"\r\n"
        "  Set s = Server.CreateObject(\"vorpix_3_1.Setup\")\r\n"
        "  s.initApplication\r\n"
        "End Sub\r\n"
        "</SCRIPT>";
    auto settings = parseGlobalAsa(text);
    // This has to stop the test when it fails, because the next check reads the first entry. The
    // three are vorpix_dll and the two vorpix_odbc lines.
    ASSERT_EQ(settings.size(), 3u);
    EXPECT_EQ(settings[0].key, "vorpix_dll");
    EXPECT_EQ(startupValue(settings, "Vorpix_Odbc"), Variant("second"));
    // A key that was not set gives an empty Variant and no error. It is also not mistaken for
    // vorpix_odbc, which it merely begins with.
    EXPECT_TRUE(startupValue(settings, "vorpix_odbc_user").isEmpty());
}

// With the ApplicationOnStart scope, lines count between the opening of that Sub and its End Sub,
// so "before", "after" and "session" are left out. The Sub is recognised in any case and with a
// comment behind it, and a later block adds to the first.
TEST(GlobalAsa, ApplicationStartEventAlone) {
    std::string text =
        "Application(\"vorpix_odbc\") = \"before\"\n"
        "sub APPLICATION_ONSTART\n"
        "  Application ( \"vorpix_odbc_user\" ) = \"two words\"\n"
        "\t\tApplication(\"vorpix_odbc\") = \"inside\"\n"
        "End Sub\n"
        "Application(\"vorpix_odbc_password\") = \"after\"\n"
        "Sub Session_OnStart\n"
        "  Application(\"vorpix_odbc_password\") = \"session\"\n"
        "End Sub\n"
        "Sub Application_OnStart ' a second block counts too\n"
        "  Application(\"vorpix_frames\") = \"true\"\n"
        "End Sub\n";
    auto block = parseGlobalAsa(text, StartupScope::ApplicationOnStart);
    EXPECT_EQ(startupValue(block, "vorpix_odbc"), Variant("inside"));
    EXPECT_EQ(startupValue(block, "vorpix_odbc_user"), Variant("two words"));
    EXPECT_TRUE(startupValue(block, "vorpix_odbc_password").isEmpty());
    // Quoted, the word stays a text; the boolean comes from the unquoted form.
    EXPECT_EQ(startupValue(block, "vorpix_frames"), Variant("true"));
    auto whole = parseGlobalAsa(text);
    // Without a scope the whole text is read, and "session" replaces "after" because it stands
    // further down.
    EXPECT_EQ(startupValue(whole, "vorpix_odbc_password"), Variant("session"));
}

TEST(GlobalAsa, ReadsTheSharedTestInstallationAndRefusesAMissingFile) {
    auto settings = readGlobalAsa(std::string(VORPIX_SOURCE_DIR) + "/testdata/global.asa");
    EXPECT_EQ(startupValue(settings, "vorpix_dll"), Variant("vorpix_3_1"));
    EXPECT_FALSE(startupValue(settings, "vorpix_odbc").isEmpty());
    try {
        readGlobalAsa("/nonexistent/global.asa");
        FAIL();
    } catch (const platform::com::ComError& e) {
        // 53 is the Visual Basic number for a file not found.
        EXPECT_EQ(e.number(), 53);
    }
}

// The check runs on settings already parsed and returns an empty text when there is nothing to
// report. A key that is absent passes, but one set to "" is reported. In the row with tripled
// quotes the parsed value itself holds quotes, so the message shows them doubled: its own pair
// around the value's pair.
TEST(GlobalAsa, AYesNoValueThatCannotBeReadIsNamedWithItsValueAndWhatItMayBe) {
    struct Case {
        const char* line;
        const char* said;  // empty: readable
    } cases[] = {
        {R"(Application("vorpix_frames") = "true")", ""},
        {R"(Application("vorpix_frames") = "FALSE")", ""},
        {R"(Application("vorpix_frames") = False)", ""},
        {R"(Application("vorpix_frames") = "0")", ""},
        {R"(Application("vorpix_dll") = "vorpix_3_1")", ""},  // not set: nothing to read
        {R"(Application("vorpix_frames") = "yes")",
         R"(vorpix_frames is "yes", which is no yes/no value: it may be "true" or "false")"},
        {R"(Application("vorpix_frames") = """true""")", R"(vorpix_frames is ""true"", which is no yes/no value)"},
        {R"(Application("vorpix_frames") = "")", R"(vorpix_frames is "", which is no yes/no value)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        const std::string said = unreadableStartupValues(parseGlobalAsa(c.line));
        // The empty expectation needs its own branch, since a search for an empty text succeeds in
        // any message.
        if (std::string(c.said).empty()) {
            EXPECT_EQ(said, "");
        } else {
            EXPECT_NE(said.find(c.said), std::string::npos) << said;
        }
    }
}

// This check takes the raw text, because parsing drops a line it can't use without a word. Lines
// are counted from 1 and quoted without their indentation. Quotes inside comments are ignored, a
// colon inside a text does not split a statement, and reading Application("k") is no assignment.
// The byte order mark is a separate literal before "Application", as the A would otherwise be
// taken as another hex digit of the escape.
TEST(GlobalAsa, ALineNoReaderReadsIsNamedWithItsNumberAndWhatItMayBe) {
    struct Case {
        const char* text;
        const char* said;  // empty: every line read or passed over
    } cases[] = {
        {"<SCRIPT LANGUAGE=\"VBScript\" RUNAT=\"Server\">\r\n' a comment's \"quote\r\nREM it's \"open\r\n\r\n"
         "Sub Application_OnStart\r\n\tApplication(\"k\") = \"v\" ' note \"open\r\n\tApplication.Lock\r\n"
         "\tSet s = Server.CreateObject(\"vorpix_3_1.Setup\")\r\n\ts.initApplication\r\nEnd Sub\r\n</SCRIPT>\r\n",
         ""},
        {"Sub Application_OnStart\n\tApplication(\"vorpix_dll\") = \"vorpix_3_1\"\n\tApplication(\"vorpix_frames\") = \"true\nEnd Sub\n",
         "line 3, Application(\"vorpix_frames\") = \"true, holds a text without its closing quote"},
        {"\xEF\xBB\xBF" "Application(\"a\") = \"b\"\r\nApplication(\"k\") = \"v\" & \"w\"\r\n",
         "line 2, Application(\"k\") = \"v\" & \"w\", is no value line: it may be Application(\"key\") = \"value\""},
        {"Application (\"k\") = someVariable\n", "line 1, Application (\"k\") = someVariable, is no value line"},
        {"Application(\"k\" = \"v\"\n", "line 1, Application(\"k\" = \"v\", is no value line"},
        // One value a line: a second statement would be passed over.
        {"Application(\"a\") = \"b\" : Application(\"c\") = \"d\"\n", "line 1, Application(\"a\") = \"b\" : Application"},
        {"x = 1 : Application(\"k\") = \"v\"\n", "line 1, x = 1 : Application(\"k\") = \"v\", is no value line"},
        {"y = Application(\"k\") : x = \"a:b\" ' Application(\"k\") = 1\n", ""},
        {"Sub Session_OnStart\n  Session(\"k\") = \"v\n", "line 2, Session(\"k\") = \"v, holds a text without its closing quote"},
        {"Application(\"k\") = \"v\"\nApplication(\"k\") = \"w\n", "line 2,"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const std::string said = unreadableStartupLine(c.text);
        if (std::string(c.said).empty()) {
            EXPECT_EQ(said, "");
        } else {
            // Searching backwards from position 0 can match at the start alone, so the message
            // must begin with the expected words.
            EXPECT_EQ(said.rfind(c.said, 0), 0u) << said;
        }
    }
    // The files installations really hold read whole.
    for (const char* file : {"/testdata/global.asa", "/tools/setup/files/frames/wwwroot/global.asa",
                             "/tools/setup/files/noFrames/wwwroot/global.asa", "/webhost/tests/data/site/global.asa"}) {
        // The text is fetched without parsing, so a bad line shows up here as a message to
        // compare; readGlobalAsa would throw instead.
        EXPECT_EQ(unreadableStartupLine(readStartupText(std::string(VORPIX_SOURCE_DIR) + file)), "") << file;
    }
}

TEST(GlobalAsa, AFileWithALineThatCannotBeReadIsRefusedByItsReader) {
    const std::string path = std::string(::testing::TempDir()) + "/unreadable-global.asa";
    // The stream is a temporary, so the file is flushed and closed at the end of this statement,
    // before it is read back.
    std::ofstream(path, std::ios::binary) << "Sub Application_OnStart\n\tApplication(\"vorpix_frames\") = \"true\nEnd Sub\n";
    try {
        readGlobalAsa(path);
        FAIL();
    } catch (const platform::com::ComError& e) {
        EXPECT_EQ(e.number(), kUnreadableStartupLine);
        // The path travels in the error's source and the line number in its description, so a
        // caller needs both to point to the place.
        EXPECT_EQ(e.source(), path);
        EXPECT_EQ(e.description().rfind("line 2, ", 0), 0u) << e.description();
    }
    std::remove(path.c_str());
}
