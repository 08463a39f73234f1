// CommandLine_test.cpp - the container's command line: the options it gives, the lines it takes
// as malformed, and the secrets it takes only from the environment.
#include "editor/container/CommandLine.h"

#include <gtest/gtest.h>

#include <map>

using namespace scrivane::container;
using Outcome = CommandLine::Outcome;

TEST(CommandLine, SecretsComeFromTheEnvironmentNeverFromTheCommandLine) {
    struct Case {
        const char* what;
        std::vector<std::string> args;
        std::map<std::string, std::string> environment;
        Outcome outcome;
        std::string user = "", password = "", session = "", error = "";
    } cases[] = {
        {"a file alone", {"page.html"}, {}, Outcome::Run},
        {"a login with its password", {"--site", "http://h", "--user", "sa", "page.html"}, {{"SCRIVANE_PASSWORD", "demo"}},
         Outcome::Run, "sa", "demo"},
        {"a session already open", {"--site", "http://h", "--site-code", "01", "page.html"},
         {{"SCRIVANE_SESSION", "0123456789abcdef0123456789abcdef"}}, Outcome::Run, "", "", "0123456789abcdef0123456789abcdef"},
        {"a login wins over a session in the environment", {"--site", "http://h", "--user", "sa", "page.html"},
         {{"SCRIVANE_PASSWORD", "demo"}, {"SCRIVANE_SESSION", "s"}}, Outcome::Run, "sa", "demo"},
        {"a session in the environment without a site", {"page.html"}, {{"SCRIVANE_SESSION", "s"}}, Outcome::Run},
        {"the session on the command line", {"--site", "http://h", "--session", "0123456789abcdef", "page.html"},
         {{"SCRIVANE_SESSION", "s"}}, Outcome::Error, "", "", "",
         "--session is not taken on the command line, where every user of the machine can read it: give the session in the "
         "environment variable SCRIVANE_SESSION"},
        {"the session on the command line, last", {"page.html", "--session"}, {}, Outcome::Error, "", "", "",
         "--session is not taken on the command line, where every user of the machine can read it: give the session in the "
         "environment variable SCRIVANE_SESSION"},
        {"a site without a way in", {"--site", "http://h", "page.html"}, {}, Outcome::Error, "", "", "",
         "--site needs --user NAME (with the password in the environment variable SCRIVANE_PASSWORD) or the session "
         "already open there in the environment variable SCRIVANE_SESSION"},
        {"a site with an empty session", {"--site", "http://h", "page.html"}, {{"SCRIVANE_SESSION", ""}}, Outcome::Error, "",
         "", "",
         "--site needs --user NAME (with the password in the environment variable SCRIVANE_PASSWORD) or the session "
         "already open there in the environment variable SCRIVANE_SESSION"},
        {"a login without its password", {"--site", "http://h", "--user", "sa", "page.html"}, {}, Outcome::Error, "", "", "",
         "--user needs the password in the environment variable SCRIVANE_PASSWORD"},
        {"a login without a site", {"--user", "sa", "page.html"}, {{"SCRIVANE_PASSWORD", "demo"}}, Outcome::Usage},
        {"no document", {"--site", "http://h"}, {}, Outcome::Usage},
        {"two documents", {"a.html", "b.html"}, {}, Outcome::Usage},
        {"an option without its value", {"page.html", "--config"}, {}, Outcome::Usage},
        {"an unknown option", {"--password", "demo", "page.html"}, {}, Outcome::Usage},
        {"help", {"--help"}, {}, Outcome::Help},
        {"help after a document", {"page.html", "-h"}, {}, Outcome::Help},
    };
    for (const auto& c : cases) {
        const auto line = ReadCommandLine(c.args, [&](const std::string& name) -> std::optional<std::string> {
            auto it = c.environment.find(name);
            if (it == c.environment.end()) return std::nullopt;
            return it->second;
        });
        EXPECT_EQ(line.outcome, c.outcome) << c.what;
        EXPECT_EQ(line.error, c.error) << c.what;
        if (c.outcome != Outcome::Run) continue;
        EXPECT_EQ(line.options.user, c.user) << c.what;
        EXPECT_EQ(line.options.password, c.password) << c.what;
        EXPECT_EQ(line.options.session, c.session) << c.what;
    }
    EXPECT_NE(CommandLineUsage().find("SCRIVANE_SESSION"), std::string::npos);
    EXPECT_EQ(CommandLineUsage().find("--session"), std::string::npos);
}
