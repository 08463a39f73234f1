// DatabaseSettings_test.cpp - the database's settings read from their one home: the data source,
// its login and the wait of vorpix_odbc_timeout, whose text is a whole number of seconds or refused.
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "cms/core/DatabaseSettings.h"
#include "platform/com/ComError.h"

using namespace std::chrono_literals;

namespace {
vorpix::SettingText from(std::map<std::string, std::string> values) {
    return [values](std::string_view key) {
        auto it = values.find(std::string(key));
        return it == values.end() ? std::string() : it->second;
    };
}
}  // namespace

TEST(DatabaseSettings, TheDataSourceItsLoginAndItsWaitComeFromTheirKeys) {
    const auto source = vorpix::dataSourceFrom(from({{"vorpix_odbc", "host=db dbname=site"},
                                                     {"vorpix_odbc_user", "web"},
                                                     {"vorpix_odbc_password", "pw"},
                                                     {"vorpix_odbc_timeout", " 12 "}}));
    EXPECT_EQ(source.text, "host=db dbname=site");
    EXPECT_EQ(source.user, "web");
    EXPECT_EQ(source.password, "pw");
    EXPECT_EQ(source.waits.connect, 12s);
    EXPECT_EQ(source.waits.statement, platform::ado::DatabaseWaits::kDefaultStatement);
    // A frozen host's transaction ends on the server before a save behind it stops waiting.
    EXPECT_EQ(source.waits.idleInTransaction, 24s);
    EXPECT_EQ(source.waits.lock, 36s);
}

TEST(DatabaseSettings, ATimeoutIsAWholeNumberOfSecondsInItsRangeOrRefusedNamingTheSetting) {
    struct Case {
        const char* text;
        std::chrono::seconds wait;  // 0: refused
    } cases[] = {
        {"", platform::ado::DatabaseWaits::kDefaultConnect}, {"2", 2s}, {"600", 600s}, {"1", 0s}, {"0", 0s},
        {"601", 0s}, {"-5", 0s}, {"5.5", 0s}, {"five", 0s}, {"5s", 0s},
    };
    for (const auto& c : cases) {
        const auto read = [&] { return vorpix::dataSourceFrom(from({{"vorpix_odbc", "sqlite:x.db"}, {"vorpix_odbc_timeout", c.text}})); };
        if (c.wait == 0s) {
            try {
                read();
                ADD_FAILURE() << c.text << " was taken";
            } catch (const platform::com::ComError& e) {
                EXPECT_NE(e.description().find("vorpix_odbc_timeout"), std::string::npos) << e.description();
            }
        } else {
            EXPECT_EQ(read().waits.connect, c.wait) << c.text;
        }
    }
}
