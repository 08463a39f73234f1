// ToolConnection_test.cpp - the connection text handed to the server's own programs never holds
// the password, which is taken apart (the login given apart winning) and escaped for the file.
#include <gtest/gtest.h>

#include "platform/ado/ToolConnection.h"
#include "platform/com/ComError.h"

namespace {

using platform::ado::DataSource;

TEST(ToolConnection, ThePasswordIsTakenOutOfTheTextAndTheLoginGivenApartWins) {
    struct Case {
        DataSource source;
        std::vector<std::string> in;   // pairs the text holds
        std::string password;          // the password taken apart
        std::string secret;            // never in the text
    } cases[] = {
        {{"postgresql://vorpix:se%3Acret@db.example.org:5433/site", "", "", {}},
         {"host='db.example.org'", "port='5433'", "dbname='site'", "user='vorpix'", "connect_timeout=5"},
         "se:cret",
         "cret"},
        {{"host=127.0.0.1 dbname=vorpix user=one password='a b'", "other", "pw2", {}},
         {"host='127.0.0.1'", "dbname='vorpix'", "user='other'"},
         "pw2",
         "a b"},
        {{"host=127.0.0.1 dbname=it\\'s connect_timeout=9", "", "", {}}, {"dbname='it\\'s'", "connect_timeout='9'"}, "", "password"},
    };
    for (const auto& c : cases) {
        const auto tool = platform::ado::toolConnection(c.source);
        for (const auto& pair : c.in) EXPECT_NE(tool.conninfo.find(pair), std::string::npos) << tool.conninfo << " lacks " << pair;
        EXPECT_EQ(tool.conninfo.find(c.secret), std::string::npos) << tool.conninfo;
        EXPECT_EQ(tool.conninfo.find("password"), std::string::npos) << tool.conninfo;
        EXPECT_EQ(tool.password, c.password);
    }
    EXPECT_THROW(platform::ado::toolConnection({"sqlite:vorpix.db", "", "", {}}), platform::com::ComError);
}

TEST(ToolConnection, APasswordFileLineEscapesWhatTheFormatReserves) {
    EXPECT_EQ(platform::ado::passwordFileLine("plain"), "*:*:*:*:plain\n");
    EXPECT_EQ(platform::ado::passwordFileLine("a:b\\c"), "*:*:*:*:a\\:b\\\\c\n");
}

}  // namespace
