// Program_test.cpp - Heraldon run as cron runs it: in a jobs folder, against the demo
// installation (mails into the pickup folder), and the exit codes of the runs that cannot start.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/ado/Connection.h"
#include "platform/mail/testsupport/SmtpTestServer.h"
#include "tools/mailing/NotificationMail.h"

namespace fs = std::filesystem;
using platform::mail::testing::decodeQuotedPrintable;
using platform::mail::testing::messageBody;
using platform::mail::testing::messageHeader;
using platform::mail::testing::SmtpTestServer;

namespace {

const fs::path kBin = fs::path(VORPIX_BINARY_DIR) / "bin";

struct Ran {
    int exitCode = -1;
    std::string stderrText;
    std::string stdoutText;
};

// Runs the program with that argument vector in `folder`, without a shell; its standard output
// goes through a file beside the folder.
Ran run(const fs::path& folder, std::vector<std::string> args) {
    int pipeFds[2];
    EXPECT_EQ(::pipe(pipeFds), 0);
    const fs::path out = folder.string() + ".stdout";
    pid_t pid = ::fork();
    if (pid == 0) {
        ::dup2(pipeFds[1], 2);
        int file = ::open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        ::dup2(file, 1);
        ::close(pipeFds[0]);
        if (::chdir(folder.c_str()) != 0) ::_exit(127);
        std::vector<char*> argv;
        for (auto& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        ::execv(argv[0], argv.data());
        ::_exit(127);
    }
    ::close(pipeFds[1]);
    Ran ran;
    char buffer[4096];
    for (ssize_t n; (n = ::read(pipeFds[0], buffer, sizeof buffer)) > 0;) ran.stderrText.append(buffer, n);
    ::close(pipeFds[0]);
    int status = 0;
    ::waitpid(pid, &status, 0);
    ran.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    std::ifstream in(out, std::ios::binary);
    ran.stdoutText.assign(std::istreambuf_iterator<char>(in), {});
    fs::remove(out);
    return ran;
}

Ran heraldon(const fs::path& folder) { return run(folder, {(kBin / "Heraldon").string()}); }

class TempFolder {
public:
    TempFolder() {
        std::string pattern = (fs::temp_directory_path() / "heraldon-run-XXXXXX").string();
        path_ = mkdtemp(pattern.data());
        fs::create_directories(path_ / "vorpix/jobs");
    }
    ~TempFolder() { fs::remove_all(path_); }
    const fs::path& path() const { return path_; }
    fs::path jobs() const { return path_ / "vorpix/jobs"; }

private:
    fs::path path_;
};

std::string startupFile(const std::string& dataSource) {
    return "<SCRIPT LANGUAGE=VBScript RUNAT=Server>\r\nSub Application_OnStart\r\n"
           "\tApplication(\"vorpix_odbc\") = \"" + dataSource + "\"\r\n"
           "\tApplication(\"vorpix_odbc_user\") = \"vorpix\"\r\n"
           "\tApplication(\"vorpix_odbc_password\") = \"pw-Secret-9\"\r\n"
           "End Sub\r\n</SCRIPT>\r\n";
}

int unusedPort() {
    SmtpTestServer probe;  // a port that was free a moment ago, closed again
    return probe.port();
}

}  // namespace

TEST(Heraldon, RunsThatCannotStart) {
    struct Case {
        const char* name;
        std::function<void(const fs::path&)> prepare;  // given the installation folder
        int exitCode;
        const char* says;
    } cases[] = {
        {"no start-up file", [](const fs::path&) {}, 2, "no start-up file"},
        {"a start-up file of garbage",
         [](const fs::path& p) { std::ofstream(p / "global.asa", std::ios::binary) << std::string("\x00\xff\xfe\x01z\x00", 6); },
         2, "names no data source"},
        {"a start-up file that is a folder", [](const fs::path& p) { fs::create_directory(p / "global.asa"); }, 2,
         "cannot be used"},
        {"a SQLite database that is not there",
         [](const fs::path& p) { std::ofstream(p / "global.asa") << startupFile("sqlite:missing.db"); }, 3,
         "database cannot be opened"},
        {"a PostgreSQL server that is not there",
         [](const fs::path& p) {
             std::ofstream(p / "global.asa")
                 << startupFile("host=127.0.0.1 port=" + std::to_string(unusedPort()) + " dbname=vorpix connect_timeout=5");
         },
         3, "database cannot be opened"},
        {"a start-up file that names another installation's database (a copy of its original's)",
         [](const fs::path& p) {
             fs::create_directories(p / "original");
             std::ofstream(p / "original/global.asa") << startupFile("sqlite:vorpix.db");
             std::ofstream(p / "global.asa") << startupFile("sqlite:" + (p / "original/vorpix.db").string());
         },
         2, "that vorpix_odbc names lies in another installation"},
    };
    for (const auto& c : cases) {
        TempFolder t;
        c.prepare(t.path());
        auto ran = heraldon(t.jobs());
        EXPECT_EQ(ran.exitCode, c.exitCode) << c.name << ": " << ran.stderrText;
        EXPECT_NE(ran.stderrText.find(c.says), std::string::npos) << c.name << ": " << ran.stderrText;
        EXPECT_EQ(ran.stderrText.find("pw-Secret-9"), std::string::npos) << c.name;
        EXPECT_FALSE(fs::exists(t.path() / "missing.db")) << "a run never makes a database";
    }
    TempFolder t;
    EXPECT_EQ(run(t.jobs(), {(kBin / "Heraldon").string(), "--now"}).exitCode, 64);
    // Asked for help, it says how it is run and runs nothing.
    for (const char* ask : {"--help", "-h"}) {
        const Ran help = run(t.jobs(), {(kBin / "Heraldon").string(), ask});
        EXPECT_EQ(help.exitCode, 0) << ask;
        EXPECT_EQ(help.stdoutText.rfind("usage: cd <installation>/vorpix/jobs && Heraldon\nThe Vorpix mailing job", 0), 0u)
            << help.stdoutText;
        EXPECT_EQ(help.stderrText, "");
    }
}

TEST(Heraldon, MailsTheDemoInstallationsAdministratorIntoThePickupFolder) {
    TempFolder t;
    const fs::path demo = t.path() / "demo";
    auto made = run(t.path(), {(kBin / "vorpix-demo").string(), demo.string()});
    ASSERT_EQ(made.exitCode, 0) << made.stderrText;
    // The installation comes with its jobs folder, its mail settings and a sender: the job runs as
    // it is, and with notifications off it mails nobody.
    ASSERT_TRUE(fs::is_directory(demo / "vorpix/jobs"));
    auto off = heraldon(demo / "vorpix/jobs");
    EXPECT_EQ(off.exitCode, 0) << off.stderrText;
    EXPECT_EQ(off.stdoutText.rfind("Heraldon: no mails: notifications are off (the VORPIX_SETUP row vorpix_Heraldon is 0;", 0), 0u)
        << off.stdoutText;
    EXPECT_EQ(std::count(off.stdoutText.begin(), off.stdoutText.end(), '\n'), 1) << "one line";
    EXPECT_FALSE(fs::exists(demo / "mail/pickup"));
    {
        // The flagged pages only: none is flagged in a new installation.
        platform::ado::Connection c;
        c.Open("sqlite:" + (demo / "vorpix.db").string());
        c.Execute("update VORPIX_SETUP set value = N'2' where parameter = 'vorpix_Heraldon' and loginId = 0");
        c.Execute("update VORPIX_LOGINS set email = N'sa@demo.example' where username = N'sa'");
    }
    auto none = heraldon(demo / "vorpix/jobs");
    EXPECT_EQ(none.stdoutText, "Heraldon: no mails: no page waits for approval or publishing\n");
    {
        // What an administrator chooses: notifications on and the super administrator's address.
        // The mail texts are the interface vocabulary the installation came with.
        platform::ado::Connection c;
        c.Open("sqlite:" + (demo / "vorpix.db").string());
        c.Execute("update VORPIX_SETUP set value = N'1' where parameter = 'vorpix_Heraldon' and loginId = 0");
        c.Execute("update VORPIX_LOGINS set email = N'sa@demo.example', Heraldon = 1 where username = N'sa'");
    }
    auto ran = heraldon(demo / "vorpix/jobs");
    EXPECT_EQ(ran.exitCode, 0) << ran.stderrText;
    EXPECT_EQ(ran.stderrText, "");
    EXPECT_EQ(ran.stdoutText, "Heraldon: 1 notification mail sent into the pickup folder " +
                                  (fs::canonical(demo) / "mail/pickup").string() + "\n");

    std::vector<std::string> mails;
    for (const auto& entry : fs::directory_iterator(demo / "mail/pickup")) {
        EXPECT_EQ(entry.path().extension(), ".eml");
        std::ifstream in(entry.path(), std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        mails.push_back(text.str());
    }
    ASSERT_EQ(mails.size(), 1u);
    EXPECT_EQ(messageHeader(mails[0], "To"), "sa@demo.example");
    EXPECT_EQ(messageHeader(mails[0], "From"), "vorpix@localhost");
    EXPECT_EQ(messageHeader(mails[0], "Subject"), "Vorpix notification");
    // The demo's one page never published, "Draft" (01.en.08, id 10), waits for approval; every
    // text of the database in the mail is written as character references.
    const std::string body = decodeQuotedPrintable(messageBody(mails[0]));
    EXPECT_NE(body.find("<span class=\"title\">" + tools::mailing::encodeText("Pages waiting for approval") +
                        "</span><br><span class=\"item\">" + tools::mailing::encodeText("Draft") +
                        "&nbsp;<span class=\"light\">-&nbsp;" + tools::mailing::encodeText("01.en.08") + "&nbsp;(10)"),
              std::string::npos)
        << body;
    EXPECT_NE(body.find("<span class=\"title\">&#80;&#97;&#103;&#101;&#115;&#32;"), std::string::npos) << body;

    // The flags are cleared by a run; a second run reports the same digest again.
    EXPECT_EQ(heraldon(demo / "vorpix/jobs").exitCode, 0);
    EXPECT_EQ(std::distance(fs::directory_iterator(demo / "mail/pickup"), fs::directory_iterator()), 2);
}
