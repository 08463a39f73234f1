// LoadBalancedReadme_test.cpp - the README's recipe for two hosts over one database, its second
// block read from README.md and run by bash as it stands: the demo made in the
// test's own PostgreSQL database, the two hosts waited for until they listen, a picture uploaded
// through the first and served by the second, the first host's session unknown to the second.
// What the test changes is only what names the example's database, ports and checkout (the build's
// programs and the demo's pictures), and HOME (where "~/lb" lies); the administrator's first block
// (the server and its user) is the test server's.
#include <gtest/gtest.h>
#include <arpa/inet.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "ProgramRun.h"
#include "Visitor.h"
#include "cms/testsupport/ReadmeBlocks.h"
#include "cms/testsupport/TestDatabase.h"
#include "cms/testsupport/WholeDatabase.h"

using namespace webhost::testing;
namespace fs = std::filesystem;

namespace {

void replaceAll(std::string& text, const std::string& from, const std::string& to) {
    for (std::size_t at = 0; (at = text.find(from, at)) != std::string::npos; at += to.size()) text.replace(at, from.size(), to);
}

// Hosts the block left running (a block stopped half way does not reach its kill).
void stopHostsOf(const fs::path& home) {
    for (const auto& entry : fs::directory_iterator("/proc")) {
        const std::string pid = entry.path().filename().string();
        if (pid.find_first_not_of("0123456789") != std::string::npos) continue;
        const std::string cmdline = fileText(entry.path() / "cmdline");
        if (has(cmdline, "vorpix-web") && has(cmdline, (home / "lb").string())) ::kill(std::stoi(pid), SIGKILL);
    }
}

}  // namespace

TEST(LoadBalancedReadme, TheSecondBlockRunAsItStandsServesThePictureUploadedThroughOneHostFromTheOther) {
    if (!vorpix::testsupport::engineAvailable(platform::ado::Engine::PostgreSQL))
        GTEST_SKIP() << "no PostgreSQL server (VORPIX_PG_CONN; scripts/test starts one)";
    vorpix::testsupport::WholeDatabase db("lb");
    ASSERT_FALSE(db.connectionText().empty()) << "VORPIX_PG_CONN names no dbname= to make a database of the test's own beside";
    std::string block = vorpix::testsupport::readmeBlockAfter("Then, as the same user, in the checkout of the build");
    ASSERT_TRUE(has(block, "db='postgresql://vorpix:PASSWORD@127.0.0.1:5432/vorpix_lb'")) << block;
    replaceAll(block, "postgresql://vorpix:PASSWORD@127.0.0.1:5432/vorpix_lb", db.connectionText());
    replaceAll(block, "build/bin/", (fs::path(VORPIX_BINARY_DIR) / "bin").string() + "/");
    replaceAll(block, "webhost/demo/", std::string(VORPIX_SOURCE_DIR) + "/webhost/demo/");
    const int first = freePort(), second = freePort();
    ASSERT_NE(first, second);
    replaceAll(block, "8081", std::to_string(first));
    replaceAll(block, "8082", std::to_string(second));

    std::string pattern = "/tmp/vorpix-lb-readme-XXXXXX";
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    const fs::path home = pattern;
    fs::create_directory(home / "work");
    const Ran ran = runProgram(home / "work", {"/bin/bash", "-c", block},
                               {{"HOME", home.string()}, {"PATH", "/usr/local/bin:/usr/bin:/bin"}});
    stopHostsOf(home);
    EXPECT_EQ(ran.exitCode, 0) << ran.out << ran.err;
    // The lines' own comments: the name it was stored under, served by the other host, and 403.
    EXPECT_TRUE(has(ran.out, "lighthouse.png")) << ran.out;
    EXPECT_TRUE(has(ran.out, "200 image/png\n")) << ran.out;
    EXPECT_TRUE(has(ran.out, "403\n")) << ran.out;
    EXPECT_TRUE(fs::exists(home / "lb/web1/wwwroot/images/01/lighthouse.png"));
    EXPECT_TRUE(fs::exists(home / "lb/web2/wwwroot/images/01/lighthouse.png"));
    std::error_code ec;
    fs::remove_all(home, ec);
}
