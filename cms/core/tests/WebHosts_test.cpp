// WebHosts_test.cpp - several hosts over one database: a host's start, its heartbeat and its stop
// release only what is its own or what a dead host left; a living host's logins stay.
#include <gtest/gtest.h>
#include "cms/core/Setup.h"
#include "cms/core/WebHosts.h"
#include "cms/testsupport/TestInstallation.h"
#include "platform/asp/Application.h"
#include "platform/vb/Clock.h"
#include "platform/vb/Conversions.h"
#include "platform/vb/Dates.h"
#include "platform/win32/ProcessMark.h"

using namespace vorpix;
using platform::com::Variant;
namespace hosts = vorpix::hosts;

namespace {

class WebHostsTest : public testsupport::InstallationTest {
protected:
    void SetUp() override {
        runInitApplication_ = false;
        runInitSession_ = false;
        InstallationTest::SetUp();
        if (IsSkipped()) return;
        clock_ = std::make_unique<platform::vb::ScopedClock>(
            platform::com::DateValue{platform::vb::DateSerial(2024, 3, 5).serial + platform::vb::TimeSerial(10, 0, 0).serial});
    }
    void TearDown() override {
        clock_.reset();
        InstallationTest::TearDown();
    }
    // Another host's web application over the same database.
    std::shared_ptr<platform::asp::MemoryApplication> otherHost() {
        auto app = std::make_shared<platform::asp::MemoryApplication>();
        app->SetValue("vorpix_install_path", Variant("/srv/other/"));
        return app;
    }
    // Login `loginId` holds the web session `sessionId`, working in website 01.en, moving in it;
    // logins above the seed's three are made.
    void loggedIn(int loginId, const std::string& sessionId) {
        if (loginId > 3 && platform::vb::CLng(scalar("select count(*) from VORPIX_LOGINS where loginId = " +
                                                     std::to_string(loginId))) == 0)
            exec("set identity_insert VORPIX_LOGINS on; insert into VORPIX_LOGINS (loginId, username, password, Name, "
                 "job, email, Heraldon, validFrom, validTo, sessionId, ipAddress, time, currentSite, siteLock, lock) "
                 "values (" + std::to_string(loginId) + ", N'login" + std::to_string(loginId) +
                 "', N'', N'', N'', N'', 0, '', '', '', '', '', '', '', ''); set identity_insert VORPIX_LOGINS off");
        exec("update VORPIX_LOGINS set sessionId = '" + sessionId + "', currentSite = '01.en', siteLock = '01.en' "
             "where loginId = " + std::to_string(loginId));
    }
    std::string sessionOf(int loginId) {
        return platform::vb::TextOf(scalar("select sessionId from VORPIX_LOGINS where loginId = " + std::to_string(loginId)));
    }
    std::string siteLockOf(int loginId) {
        return platform::vb::TextOf(scalar("select siteLock from VORPIX_LOGINS where loginId = " + std::to_string(loginId)));
    }
    long hostRows() { return platform::vb::CLng(scalar("select count(*) from VORPIX_HOSTS")); }
    // A host row as another host's start left it: its key, its process and when it was last heard of.
    void hostRow(const std::string& key, const std::string& process, const std::string& seen) {
        exec("insert into VORPIX_HOSTS (hostKey, process, computerName, installPath, started, seen) values ('" + key +
             "', '" + process + "', N'elsewhere', N'/srv/x/', '2024-03-05 09:00:00', '" + seen + "')");
    }
    void sessionRow(const std::string& key, const std::string& sessionId) {
        exec("insert into VORPIX_HOST_SESSIONS (hostKey, sessionId, made) values ('" + key + "', '" + sessionId +
             "', '2024-03-05 09:00:00')");
    }
    void advance(double seconds) { clock_->advanceSeconds(seconds); }
    std::unique_ptr<platform::vb::ScopedClock> clock_;
};

// The mark of a process of this machine that has ended: its id is used by a later process now
// (this one), which started at another time.
std::string endedProcessMark() { return platform::win32::currentProcessMark() + "0"; }

}  // namespace

TEST_P(WebHostsTest, AStartReleasesWhatDeadHostsLeftAndNothingOfALivingOne) {
    // A living host of this machine, whose administrator (Ann) works in 01.en.
    auto living = otherHost();
    hosts::start(*living, conn());
    loggedIn(2, "LIVING-SESSION");
    hosts::recordSession(*living, conn(), "LIVING-SESSION");
    // A host of another machine, heard of a minute ago, and one silent for ten minutes.
    hostRow("far-alive", "other-machine/boot/pid:[1]/77/123", "2024-03-05 09:59:00");
    hostRow("far-silent", "other-machine/boot/pid:[1]/78/123", "2024-03-05 09:50:00");
    // A host of this machine whose process has ended (killed with -9: it never stopped).
    hostRow("here-killed", endedProcessMark(), "2024-03-05 09:59:59");
    struct Login {
        int loginId;
        const char* session;
        const char* hostKey;  // "" when no host recorded the session
        bool stays;
    } logins[] = {{3, "FAR-ALIVE-SESSION", "far-alive", true},
                  {4, "FAR-SILENT-SESSION", "far-silent", false},
                  {5, "KILLED-SESSION", "here-killed", false},
                  {1, "UNRECORDED-SESSION", "", false}};
    for (const auto& l : logins) {
        loggedIn(l.loginId, l.session);
        if (*l.hostKey) sessionRow(l.hostKey, l.session);
    }

    // This host starts: the library's own start-up, as every host runs it.
    vorpix::Setup(context()).initApplication();
    EXPECT_EQ(sessionOf(2), "LIVING-SESSION");
    EXPECT_EQ(siteLockOf(2), "01.en");
    for (const auto& l : logins) {
        EXPECT_EQ(sessionOf(l.loginId), l.stays ? l.session : "") << l.session;
        EXPECT_EQ(siteLockOf(l.loginId), l.stays ? "01.en" : "") << l.session;
    }
    // The dead hosts' rows went with what they left; the living ones and this one stay.
    EXPECT_EQ(hostRows(), 3);
    EXPECT_EQ(platform::vb::CLng(scalar("select count(*) from VORPIX_HOST_SESSIONS where hostKey in ('far-silent', "
                                        "'here-killed')")),
              0);
    EXPECT_FALSE(platform::vb::TextOf(application().Value(hosts::kHostKey)).empty());
}

TEST_P(WebHostsTest, ASilentHostIsDeadOnceItsHeartbeatIsLongOverdue) {
    vorpix::Setup(context()).initApplication();
    auto other = otherHost();
    hosts::start(*other, conn());
    loggedIn(3, "OTHER-SESSION");
    hosts::recordSession(*other, conn(), "OTHER-SESSION");
    // Both hosts keep on; the other one falls silent after four minutes (frozen, or its machine
    // gone), while this one goes on saying it is alive.
    for (int minute = 1; minute <= 9; ++minute) {
        advance(60);
        hosts::keep(application(), conn());
        if (minute <= 4) hosts::keep(*other, conn());
        // Silent for five minutes or less, it is taken for alive; after that its login goes.
        EXPECT_EQ(sessionOf(3), minute < 10 - 1 ? "OTHER-SESSION" : "") << "minute " << minute;
    }
    EXPECT_EQ(hostRows(), 1);
    // Heard of again, the other host's row comes back; what was released stays released.
    hosts::keep(*other, conn());
    EXPECT_EQ(hostRows(), 2);
    EXPECT_EQ(sessionOf(3), "");
}

TEST_P(WebHostsTest, AStopReleasesOnlyItsOwnLogins) {
    vorpix::Setup(context()).initApplication();
    auto other = otherHost();
    hosts::start(*other, conn());
    loggedIn(2, "MINE");
    hosts::recordSession(application(), conn(), "MINE");
    loggedIn(3, "THEIRS");
    hosts::recordSession(*other, conn(), "THEIRS");
    vorpix::Setup(context()).endApplication();
    EXPECT_EQ(sessionOf(2), "");
    EXPECT_EQ(siteLockOf(2), "");
    EXPECT_EQ(sessionOf(3), "THEIRS");
    EXPECT_EQ(hostRows(), 1);
    // A stopped host records nothing more, and its keeping does nothing.
    hosts::recordSession(application(), conn(), "LATER");
    hosts::keep(application(), conn());
    EXPECT_EQ(platform::vb::CLng(scalar("select count(*) from VORPIX_HOST_SESSIONS where sessionId = 'LATER'")), 0);
    EXPECT_EQ(hostRows(), 1);
}

VORPIX_DATABASE_TEST_SUITE(WebHostsTest);
