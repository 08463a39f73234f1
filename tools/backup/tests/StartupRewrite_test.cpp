// StartupRewrite_test.cpp - a start-up file's values set in place: the key's every value line,
// found as the file's readers find it, its indentation and line end kept, every other line as it
// was; a key it lacks added after the last value line; a value it cannot hold refused.
#include <gtest/gtest.h>

#include "tools/backup/Refusal.h"
#include "tools/backup/StartupRewrite.h"

namespace tools::backup {
namespace {

TEST(StartupRewrite, TheKeysLinesAreSetInPlaceAndEveryOtherLineKept) {
    struct Case {
        const char* what;
        std::string text, expected;
    } cases[] = {
        {"tabs and CR LF kept",
         "<script>\r\nSub Application_OnStart\r\n\tApplication(\"vorpix_odbc\") = \"sqlite:/srv/site/vorpix.db\"\r\nEnd Sub\r\n",
         "<script>\r\nSub Application_OnStart\r\n\tApplication(\"vorpix_odbc\") = \"sqlite:vorpix.db\"\r\nEnd Sub\r\n"},
        {"the key in other letters, a bare path, a comment after it",
         "  application(\"VORPIX_ODBC\") = \"/srv/site/vorpix.db\" ' the database\n",
         "  Application(\"VORPIX_ODBC\") = \"sqlite:vorpix.db\"\n"},
        {"every line of the key",
         "Application(\"vorpix_odbc\") = \"a.db\"\nApplication(\"vorpix_odbc\") = \"b.db\"\n",
         "Application(\"vorpix_odbc\") = \"sqlite:vorpix.db\"\nApplication(\"vorpix_odbc\") = \"sqlite:vorpix.db\"\n"},
        {"a key it lacks, after the last value line",
         "Sub Application_OnStart\nApplication(\"vorpix_frames\") = \"false\"\nEnd Sub\n",
         "Sub Application_OnStart\nApplication(\"vorpix_frames\") = \"false\"\nApplication(\"vorpix_odbc\") = \"sqlite:vorpix.db\"\nEnd Sub\n"},
        {"not a value line: left", "' Application(\"vorpix_odbc\") = \"old.db\"\n",
         "' Application(\"vorpix_odbc\") = \"old.db\"\nApplication(\"vorpix_odbc\") = \"sqlite:vorpix.db\"\n"},
    };
    for (const auto& c : cases) EXPECT_EQ(rewriteStartupText(c.text, {{"vorpix_odbc", "sqlite:vorpix.db"}}), c.expected) << c.what;
    EXPECT_THROW(rewriteStartupText("", {{"vorpix_odbc", "a\"b"}}), Refusal);
    EXPECT_THROW(rewriteStartupText("", {{"vorpix_odbc", "End Sub"}}), Refusal);
}

}  // namespace
}  // namespace tools::backup
