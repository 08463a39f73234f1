// CatalogBounds_test.cpp - vorpix-index over the demo installation with a hostile document in
// its documents folder: a small spreadsheet whose text unpacks without measure. The catalog's
// peak memory, read from the kernel's account of the program and all it started, stays far below
// what reading the whole of that text would take.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/search/tests/DocumentFixtures.h"
#include "platform/win32/TempFiles.h"
#include "webhost/demo/DemoInstallation.h"

namespace fs = std::filesystem;

extern char** environ;

namespace {

struct Finished {
    int status = -1;
    long peakKilobytes = 0;  // the largest resident set of the program or anything it waited for
};

// Runs the program to its end, its standard error into `log`, and reads what it used.
Finished runMeasured(const std::vector<std::string>& argv, const fs::path& log) {
    std::vector<char*> args;
    for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    Finished done;
    pid_t pid = 0;
    const int started = posix_spawn(&pid, args[0], &actions, nullptr, args.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (started != 0) return done;
    rusage usage{};
    while (::wait4(pid, &done.status, 0, &usage) < 0 && errno == EINTR) {
    }
    done.peakKilobytes = usage.ru_maxrss;
    return done;
}

}  // namespace

TEST(CatalogBounds, ASpreadsheetThatUnpacksWithoutMeasureCostsTheCatalogLittle) {
    const fs::path site = fs::temp_directory_path() / ("vorpix-catalog-bounds-" + platform::win32::randomHex(6));
    webhost::demo::prepareDemoInstallation(site);
    // A few megabytes that unpack to 256 MB of shared strings: reading them whole took the
    // catalog to twice that and more.
    const std::string workbook = platform::search::testsupport::unpackingWorkbook(std::size_t(256) << 20);
    ASSERT_LT(workbook.size(), std::size_t(8) << 20);
    std::ofstream(site / "wwwroot" / "myDocuments" / "01" / "figures.xlsx", std::ios::binary) << workbook;

    const fs::path log = site.string() + ".log";
    const Finished run = runMeasured(
        {(fs::path(VORPIX_BINARY_DIR) / "bin" / "vorpix-index").string(), "--install", site.string()}, log);
    std::ifstream in(log);
    const std::string said((std::istreambuf_iterator<char>(in)), {});
    ASSERT_TRUE(WIFEXITED(run.status) && WEXITSTATUS(run.status) == 0) << run.status << "\n" << said;
    // The part of its text the catalog takes is cataloged, not its name alone.
    EXPECT_EQ(said.find("figures.xlsx"), std::string::npos) << said;
    EXPECT_GT(run.peakKilobytes, 0);
    EXPECT_LT(run.peakKilobytes, 192 * 1024) << "peak " << run.peakKilobytes / 1024 << " MB";
    fs::remove(log);
    fs::remove_all(site);
}
