// CommandLine_test.cpp - the container's command line: the options it gives, the lines it takes
// as malformed, and the secrets it takes only from the environment.
#include "editor/container/CommandLine.h"

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <map>

using namespace scrivane::container;
using Outcome = CommandLine::Outcome;

// Each row pairs an argument list with a made-up environment, so the real variables of the process
// running the test play no part. The outcome and the error text are compared for every row, the
// login fields only for a row that expects Run.
TEST(CommandLine, SecretsComeFromTheEnvironmentNeverFromTheCommandLine) {
    struct Case {
        const char* what;
        std::vector<std::string> args;
        std::map<std::string, std::string> environment;
        Outcome outcome;
        // The defaults let a row stop at its last interesting field, but an omitted field is still
        // an expectation on a Run row: the session given without a site must come out as an empty
        // session, although the row's environment holds "s".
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
        // An unset name gives nullopt and a name set to nothing gives an empty string. The row
        // with an empty SCRIVANE_SESSION needs that difference, and expects the same refusal as
        // when the variable is absent.
        const auto line = ReadCommandLine(c.args, [&](const std::string& name) -> std::optional<std::string> {
            auto it = c.environment.find(name);
            if (it == c.environment.end()) return std::nullopt;
            return it->second;
        });
        EXPECT_EQ(line.outcome, c.outcome) << c.what;
        // The whole message is compared, so rewording one in the parser means changing its rows
        // too; Help, Usage and Run rows expect an empty error.
        EXPECT_EQ(line.error, c.error) << c.what;
        if (c.outcome != Outcome::Run) continue;
        EXPECT_EQ(line.options.user, c.user) << c.what;
        EXPECT_EQ(line.options.password, c.password) << c.what;
        EXPECT_EQ(line.options.session, c.session) << c.what;
    }
    // The help text must name the variable that takes the session but never show the refused
    // option, not even as the start of a longer option name.
    EXPECT_NE(CommandLineUsage().find("SCRIVANE_SESSION"), std::string::npos);
    EXPECT_EQ(CommandLineUsage().find("--session"), std::string::npos);
}

// The secrets are read once and leave the environment: a process started afterwards (as the web
// engine's are) sees neither, while the command line still reads them and every other name.
TEST(CommandLine, TheSecretsLeaveTheEnvironmentBeforeAnyProcessStarts) {
    ::setenv("SCRIVANE_PASSWORD", "pass-of-the-site", 1);
    ::setenv("SCRIVANE_SESSION", "0123456789abcdef0123456789abcdef", 1);
    ::setenv("SCRIVANE_TEST_OTHER", "kept", 1);
    // getenv returns a pointer into the environment's own storage, so it is taken before the call:
    // afterwards the name can no longer be looked up, and only this pointer still reaches the old
    // bytes.
    char* before = std::getenv("SCRIVANE_PASSWORD");
    const Environment environment = TakeProcessEnvironment();
    EXPECT_EQ(std::getenv("SCRIVANE_PASSWORD"), nullptr);
    EXPECT_EQ(std::getenv("SCRIVANE_SESSION"), nullptr);
    EXPECT_EQ(std::string(before), "") << "the value's bytes are wiped where they stood";
    // The returned lookup answers from what it kept, since getenv has just shown both names gone.
    EXPECT_EQ(environment("SCRIVANE_PASSWORD"), std::optional<std::string>("pass-of-the-site"));
    EXPECT_EQ(environment("SCRIVANE_SESSION"), std::optional<std::string>("0123456789abcdef0123456789abcdef"));
    EXPECT_EQ(environment("SCRIVANE_TEST_OTHER"), std::optional<std::string>("kept"));
    EXPECT_EQ(environment("SCRIVANE_TEST_NONE"), std::nullopt);

    // What a child process inherits.
    int out[2];
    ASSERT_EQ(::pipe(out), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    // The shell gets the environment as it now stands. "${NAME-none}" prints none only for an
    // unset name, so a variable merely emptied would show as a blank. If execl fails, _exit ends
    // the copy without running the test program's exit handlers, and the empty output fails the
    // comparison below.
    if (child == 0) {
        ::dup2(out[1], 1);
        ::execl("/bin/sh", "sh", "-c", "echo \"${SCRIVANE_PASSWORD-none}|${SCRIVANE_SESSION-none}|$SCRIVANE_TEST_OTHER\"",
                static_cast<char*>(nullptr));
        ::_exit(127);
    }
    ::close(out[1]);
    std::string seen;
    char buffer[256];
    // The read ends at zero only when no writer is left, which is why the parent closes its own
    // write end first. The buffer has no terminator, so exactly n bytes are appended.
    for (ssize_t n; (n = ::read(out[0], buffer, sizeof buffer)) > 0;) seen.append(buffer, static_cast<std::size_t>(n));
    ::close(out[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    EXPECT_EQ(seen, "none|none|kept\n");

    // The password was already asked for above, so this also shows that the lookup can answer the
    // same name again.
    const auto line = ReadCommandLine({"--site", "http://h", "--user", "sa", "page.html"}, environment);
    EXPECT_EQ(line.outcome, Outcome::Run);
    EXPECT_EQ(line.options.password, "pass-of-the-site");
    ::unsetenv("SCRIVANE_TEST_OTHER");
}
