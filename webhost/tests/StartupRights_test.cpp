// StartupRights_test.cpp - a host whose account may not read its installation or write its
// database, as a service account meets a site that the wizard (or a copy) made as root: the first
// line says whose the file or folder is, its mode, whom the host runs as and what to do, and once
// that is done the host starts.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <pwd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>

#include "ProgramRun.h"
#include "ServerProcess.h"

using namespace webhost::testing;
namespace fs = std::filesystem;

namespace {

const fs::path fixture = fs::path(VORPIX_TEST_DATA) / "site";

// A folder below /tmp that every account may pass through, removed afterwards.
struct OpenFolder {
    fs::path path;
    OpenFolder() {
        std::string pattern = "/tmp/vorpix-rights-XXXXXX";
        if (::mkdtemp(pattern.data())) path = pattern;
        fs::permissions(path, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec | fs::perms::others_read |
                                  fs::perms::others_exec);
    }
    ~OpenFolder() {
        std::error_code ec;
        fs::remove_all(path, ec);
    }
};

// A port that something holds, so that a host that got through its start stops at its bind (4).
struct HeldPort {
    int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    int port = 0;
    HeldPort() {
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
        ::listen(fd, 1);
        socklen_t n = sizeof a;
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &n);
        port = ntohs(a.sin_port);
    }
    ~HeldPort() { ::close(fd); }
};

std::string me() {
    const passwd* pw = ::getpwuid(::geteuid());
    return pw ? pw->pw_name : std::to_string(::geteuid());
}

// As root, the host runs as a service account of its own.
class StartupRights : public ::testing::Test {
protected:
    void SetUp() override {
        if (root) {
            ASSERT_FALSE(service.name().empty()) << "useradd made no account";
            if (const std::string why = service.cannotRun(VORPIX_WEB_PROGRAM); !why.empty()) GTEST_SKIP() << why;
        }
        account = root ? service.name() : me();
    }
    const bool root = ::geteuid() == 0;
    ThrowawayUser service;
    std::string account;
};

}  // namespace

TEST_F(StartupRights, WhatTheHostsAccountMayNotReadIsNamedWithItsOwnerModeAndTheRemedy) {
    // Root reads any file: as root the host runs as a service account of its own; as an ordinary
    // user, over a file that even its owner may not read.
    struct Case {
        const char* what;
        fs::perms asa, folder;  // the modes of global.asa and of the installation folder
        std::string said;       // what follows "cannot start the installation: " (DIR: the folder)
        std::string remedy;     // the command that mends it (DIR: the folder)
    } cases[] = {
        {"the start-up file", root ? fs::perms::owner_read | fs::perms::owner_write : fs::perms::none, fs::perms::owner_all |
             fs::perms::group_read | fs::perms::group_exec | fs::perms::others_read | fs::perms::others_exec,
         "the start-up file DIR/global.asa cannot be read: Permission denied (the file belongs to " +
             std::string(root ? "root" : account) + " with mode " + (root ? "0600" : "0000") + ", and vorpix-web runs as " +
             account + "): " +
             (root ? "the account that serves an installation must own its folder; as root: chown -R " + account + " DIR"
                   : "give its owner the right to read it: chmod u+r DIR/global.asa"),
         root ? "chown -R " + account + " DIR" : "chmod u+r DIR/global.asa"},
        {"the installation folder", fs::perms::owner_read | fs::perms::owner_write,
         root ? fs::perms::owner_all : fs::perms::owner_read | fs::perms::owner_write,
         "cannot enter the installation folder DIR: Permission denied (the folder belongs to " + std::string(root ? "root" : account) +
             " with mode " + (root ? "0700" : "0600") + ", and vorpix-web runs as " + account + "): " +
             (root ? "the account that serves an installation must own its folder; as root: chown -R " + account + " DIR"
                   : "give its owner the right to enter it: chmod u+rwx DIR"),
         root ? "chown -R " + account + " DIR" : "chmod u+rwx DIR"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        OpenFolder open;
        const fs::path dir = open.path / "site";
        {
            TempInstall install(fixture);
            fs::copy(install.path(), dir, fs::copy_options::recursive);
        }
        const auto replaced = [&](std::string text) {
            for (std::size_t at; (at = text.find("DIR")) != std::string::npos;) text.replace(at, 3, dir.string());
            return text;
        };
        fs::permissions(dir / "global.asa", c.asa);
        fs::permissions(dir, c.folder);
        HeldPort held;
        const std::vector<std::string> host{VORPIX_WEB_PROGRAM, "--install", dir.string(), "--listen",
                                            "127.0.0.1:" + std::to_string(held.port)};
        const Ran refused = runProgram(open.path, root ? service.as(host) : host);
        EXPECT_EQ(refused.exitCode, 3) << refused.err;
        EXPECT_EQ(refused.err, "vorpix-web: cannot start the installation: " + replaced(c.said) + "\n");

        // Done as it says, the host gets through its start (to the port that is taken).
        const std::string remedy = replaced(c.remedy);
        const Ran mended = runProgram(open.path, {"/bin/sh", "-c", remedy});
        ASSERT_EQ(mended.exitCode, 0) << remedy << mended.err;
        const Ran started = runProgram(open.path, root ? service.as(host) : host);
        EXPECT_EQ(started.exitCode, 4) << started.err;
        EXPECT_NE(started.err.find("cannot listen on 127.0.0.1:" + std::to_string(held.port)), std::string::npos) << started.err;
        fs::permissions(dir, fs::perms::owner_all, fs::perm_options::add);
    }
}

TEST_F(StartupRights, ADatabaseFileTheHostsAccountMayNotWriteIsNamedWithItsOwnerModeAndTheRemedy) {
    OpenFolder open;
    const fs::path dir = open.path / "site";
    {
        TempInstall install(fixture);
        fs::copy(install.path(), dir, fs::copy_options::recursive);
    }
    // As root: the folder the service's, the database left root's (a restore or copy made as
    // root); as an ordinary user: a database file its owner may only read.
    if (root) {
        ASSERT_EQ(runProgram(open.path, {"/bin/chown", "-R", account + ":", dir.string()}).exitCode, 0);
    }
    for (const char* f : {"vorpix.db", "vorpix-audit.db"}) {
        if (!fs::exists(dir / f)) continue;
        if (root) {
            ASSERT_EQ(runProgram(open.path, {"/bin/chown", "root:root", (dir / f).string()}).exitCode, 0);
        }
        fs::permissions(dir / f, root ? fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read | fs::perms::others_read
                                      : fs::perms::owner_read);
    }
    HeldPort held;
    const std::vector<std::string> host{VORPIX_WEB_PROGRAM, "--install", dir.string(), "--listen", "127.0.0.1:" + std::to_string(held.port)};
    const Ran refused = runProgram(open.path, root ? service.as(host) : host);
    EXPECT_EQ(refused.exitCode, 3) << refused.err;
    const std::string db = (dir / "vorpix.db").string();
    const std::string remedy = root ? "chown -R " + account + " " + dir.string() : "chmod u+rw " + db;
    EXPECT_EQ(refused.err, "vorpix-web: cannot start the installation: the database file " + db +
                               " cannot be written: Permission denied (the file belongs to " + (root ? "root" : account) +
                               " with mode " + (root ? "0644" : "0400") + ", and vorpix-web runs as " + account + "): " +
                               (root ? "the account that serves an installation must own its folder; as root: "
                                     : "give its owner the right to write it: ") +
                               remedy + "\n");
    // Done as it says (the file of the tables kept apart alike), the host gets through its start.
    const Ran mended = runProgram(open.path, {"/bin/sh", "-c", remedy + (root ? "" : " " + (dir / "vorpix-audit.db").string())});
    ASSERT_EQ(mended.exitCode, 0) << remedy << mended.err;
    const Ran started = runProgram(open.path, root ? service.as(host) : host);
    EXPECT_EQ(started.exitCode, 4) << started.err;
}
