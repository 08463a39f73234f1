// CatalogBounds_test.cpp - vorpix-index over the demo installation with a hostile document in
// its documents folder: a small spreadsheet whose text unpacks without measure. The catalog's
// peak memory, read from the kernel's account of the program and all it started, stays far below
// what reading the whole of that text would take.
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>

#include <cerrno>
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
    int exitCode = -1;       // negative: killed by that signal, or never run
    long peakKilobytes = 0;  // the largest resident set of the program or anything it waited for
};

// Runs the program to its end, its standard error into `log`, and reads what it used. A child
// started from this process is told this process's own peak as its start (the kernel's account
// of a spawned child begins in its parent's memory), and the tests before may have grown it far:
// so the program runs below a small interpreter of its own, which reads the peak of its child.
Finished runMeasured(const std::vector<std::string>& argv, const fs::path& log) {
    const fs::path peak = log.string() + ".peak";
    const std::string middle =
        "import resource, subprocess, sys\n"
        "with open(sys.argv[2], 'wb') as err:\n"
        "    code = subprocess.run(sys.argv[3:], stdout=subprocess.DEVNULL, stderr=err).returncode\n"
        "with open(sys.argv[1], 'w') as out:\n"
        "    out.write('%d %d' % (code, resource.getrusage(resource.RUSAGE_CHILDREN).ru_maxrss))\n";
    std::vector<std::string> all{"/usr/bin/python3", "-c", middle, peak.string(), log.string()};
    all.insert(all.end(), argv.begin(), argv.end());
    std::vector<char*> args;
    for (const auto& a : all) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    Finished done;
    pid_t pid = 0;
    if (posix_spawn(&pid, args[0], nullptr, nullptr, args.data(), environ) != 0) return done;
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    std::ifstream in(peak);
    if (!(WIFEXITED(status) && WEXITSTATUS(status) == 0 && in >> done.exitCode >> done.peakKilobytes))
        done = Finished{};
    fs::remove(peak);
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
    ASSERT_EQ(run.exitCode, 0) << said;
    // The part of its text the catalog takes is cataloged, not its name alone.
    EXPECT_EQ(said.find("figures.xlsx"), std::string::npos) << said;
    EXPECT_GT(run.peakKilobytes, 0);
    EXPECT_LT(run.peakKilobytes, 192 * 1024) << "peak " << run.peakKilobytes / 1024 << " MB";
    fs::remove(log);
    fs::remove_all(site);
}
