// WorkFile_test.cpp - a file under its name whole or not at all, and the sweep of what a killed
// writer left.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>
#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <thread>

#include "platform/win32/TempFiles.h"
#include "platform/win32/WorkFile.h"
#include "platform/win32/testing/SmallDisk.h"

namespace fs = std::filesystem;
using platform::win32::Naming;

namespace {

fs::path scratch(const char* name) {
    fs::path dir = fs::temp_directory_path() / ("vorpix-workfile-" + std::to_string(::getpid())) / name;
    fs::remove_all(dir);
    fs::create_directories(dir);
    return dir;
}

std::string read(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), {});
}

std::size_t entries(const fs::path& dir) {
    return static_cast<std::size_t>(std::distance(fs::directory_iterator(dir), fs::directory_iterator()));
}

int writeText(int fd, const std::string& text) {
    return ::write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size()) ? 0 : errno;
}

}  // namespace

TEST(WorkFile, TheNameAppearsOnlyOnAWholeFile) {
    const auto dir = scratch("whole");
    struct Case {
        const char* what;
        bool before;  // a file has the name already
        Naming naming;
        int fillFails;  // errno the writing meets, or 0
        int answer;
        const char* after;  // the name's content afterwards ("" none)
    } cases[] = {
        {"new", false, Naming::Exclusive, 0, 0, "new"},
        {"taken", true, Naming::Exclusive, 0, EEXIST, "old"},
        {"replaced", true, Naming::Replace, 0, 0, "new"},
        {"new, writing fails", false, Naming::Exclusive, ENOSPC, ENOSPC, ""},
        {"replacing, writing fails", true, Naming::Replace, ENOSPC, ENOSPC, "old"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove_all(dir);
        fs::create_directories(dir);
        if (c.before) std::ofstream(dir / "a.png") << "old";
        const int answer = platform::win32::writeWholeFile(dir / "a.png", c.naming, [&](int fd) {
            // Half written when the failure comes: nothing of it may show.
            writeText(fd, "ne");
            return c.fillFails ? c.fillFails : writeText(fd, "w");
        });
        EXPECT_EQ(answer, c.answer);
        EXPECT_EQ(fs::exists(dir / "a.png") ? read(dir / "a.png") : "", c.after);
        EXPECT_EQ(entries(dir), *c.after ? 1u : 0u) << "no work file stays";
    }
    // A link under the name is taken as a name, never followed.
    fs::create_symlink(dir / "elsewhere", dir / "link.png");
    EXPECT_EQ(platform::win32::writeWholeFile(dir / "link.png", Naming::Exclusive, [](int fd) { return writeText(fd, "x"); }),
              EEXIST);
    EXPECT_FALSE(fs::exists(dir / "elsewhere"));
    // A copy, whole, under its name.
    std::ofstream(dir / "source.bin", std::ios::binary) << std::string(200000, 'q');
    EXPECT_EQ(platform::win32::copyWholeFile(dir / "source.bin", dir / "copy.bin", Naming::Exclusive), 0);
    EXPECT_EQ(read(dir / "copy.bin"), std::string(200000, 'q'));
    EXPECT_EQ(platform::win32::copyWholeFile(dir / "missing.bin", dir / "none.bin", Naming::Replace), ENOENT);
    EXPECT_FALSE(fs::exists(dir / "none.bin"));
}

// Files written as a batch, flushed once: each appears whole or not at all, a failure costs only
// its own file, and a batch given up leaves nothing.
TEST(WorkFile, ABatchNamesEachWholeFileAndOnlyThoseThatCouldBeWritten) {
    const auto dir = scratch("batch");
    std::ofstream(dir / "taken.html") << "old";
    std::ofstream(dir / "replaced.html") << "old";
    struct Case {
        fs::path target;
        Naming naming;
        int answer;
        const char* after;  // the name's content afterwards ("" none)
    } cases[] = {
        {dir / "one.html", Naming::Replace, 0, "bytes of one.html"},
        {dir / "replaced.html", Naming::Replace, 0, "bytes of replaced.html"},
        {dir / "taken.html", Naming::Exclusive, EEXIST, "old"},
        {dir / "no-such-folder" / "x.html", Naming::Replace, ENOENT, ""},
        {dir / "two.html", Naming::Exclusive, 0, "bytes of two.html"},
    };
    std::vector<int> answers;
    {
        platform::win32::WorkFileBatch replacing(Naming::Replace), exclusive(Naming::Exclusive);
        std::vector<std::pair<platform::win32::WorkFileBatch*, std::size_t>> added;
        for (const auto& c : cases) {
            auto& batch = c.naming == Naming::Replace ? replacing : exclusive;
            added.emplace_back(&batch, batch.add(c.target, "bytes of " + c.target.filename().string()));
        }
        // Nothing has its name before the commit.
        EXPECT_FALSE(fs::exists(dir / "one.html"));
        EXPECT_EQ(read(dir / "replaced.html"), "old");
        const auto r = replacing.commit(), e = exclusive.commit();
        for (const auto& [batch, at] : added) answers.push_back((batch == &replacing ? r : e).at(at));
    }
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(cases[i].target.string());
        EXPECT_EQ(answers[i], cases[i].answer);
        EXPECT_EQ(fs::exists(cases[i].target) ? read(cases[i].target) : "", cases[i].after);
    }
    EXPECT_EQ(entries(dir), 4u) << "no work file stays";

    // Given up before its commit: no name taken, no work file left.
    {
        platform::win32::WorkFileBatch batch(Naming::Replace);
        batch.add(dir / "never.html", "x");
        batch.add(dir / "one.html", "y");
    }
    EXPECT_FALSE(fs::exists(dir / "never.html"));
    EXPECT_EQ(read(dir / "one.html"), "bytes of one.html");
    EXPECT_EQ(entries(dir), 4u);
}

TEST(WorkFile, TheSweepRemovesWhatAKilledWriterLeftAndNothingElse) {
    const auto dir = scratch("sweep");
    fs::create_directories(dir / "sub");
    for (const char* name : {".big.png.part-aB3dE9", "sub/.x.gif.part-000000"}) std::ofstream(dir / name) << "partial";
    for (const char* name : {"big.png", ".hidden", ".a.part-short", ".b.part-toolong1", "sub/.c.part-ab!def", "part-abcdef"})
        std::ofstream(dir / name) << "kept";
    // A link is never swept through, nor the file it names.
    fs::create_directories(dir / "../outside");
    std::ofstream(dir / "../outside/.y.png.part-abcdef") << "not ours";
    fs::create_directory_symlink(dir / "../outside", dir / "linked");
    EXPECT_EQ(platform::win32::removeWorkFiles(dir), 2u);
    EXPECT_FALSE(fs::exists(dir / ".big.png.part-aB3dE9"));
    EXPECT_FALSE(fs::exists(dir / "sub/.x.gif.part-000000"));
    for (const char* name : {"big.png", ".hidden", ".a.part-short", ".b.part-toolong1", "sub/.c.part-ab!def", "part-abcdef"})
        EXPECT_TRUE(fs::exists(dir / name)) << name;
    EXPECT_TRUE(fs::exists(dir / "../outside/.y.png.part-abcdef"));
}

// Two writers of one file at once (two processes following the same due work): each one's work
// file is its own, a sweep by either leaves the other's alone, and both take the name.
TEST(WorkFile, ASweepLeavesTheWorkFileOfAWriterStillWriting) {
    const auto dir = scratch("busy");
    std::mutex mutex;
    std::condition_variable changed;
    bool writing = false, swept = false;
    int answer = -1;
    std::thread writer([&] {
        answer = platform::win32::writeWholeFile(dir / "page.html", Naming::Replace, [&](int fd) {
            std::unique_lock lock(mutex);
            writing = true;
            changed.notify_all();
            changed.wait(lock, [&] { return swept; });
            return writeText(fd, "first");
        });
    });
    {
        std::unique_lock lock(mutex);
        changed.wait(lock, [&] { return writing; });
    }
    ASSERT_EQ(entries(dir), 1u);
    const fs::path busy = fs::directory_iterator(dir)->path();
    EXPECT_TRUE(platform::win32::isWorkFileName(busy.filename().string()));
    // The other writer, and its sweeps, meanwhile.
    EXPECT_EQ(platform::win32::writeWholeFile(dir / "page.html", Naming::Replace, "second"), 0);
    EXPECT_EQ(platform::win32::removeWorkFiles(dir), 0u);
    EXPECT_FALSE(platform::win32::removeLeftWorkFile(busy));
    EXPECT_TRUE(fs::exists(busy));
    {
        std::lock_guard lock(mutex);
        swept = true;
    }
    changed.notify_all();
    writer.join();
    EXPECT_EQ(answer, 0);
    EXPECT_EQ(read(dir / "page.html"), "first");
    EXPECT_EQ(entries(dir), 1u);
    // What no writer holds any more is swept, and a file that is gone is no failure.
    std::ofstream(dir / ".page.html.part-aB3dE9") << "left by a killed writer";
    EXPECT_TRUE(platform::win32::removeLeftWorkFile(dir / ".page.html.part-aB3dE9"));
    EXPECT_FALSE(fs::exists(dir / ".page.html.part-aB3dE9"));
    EXPECT_TRUE(platform::win32::removeLeftWorkFile(dir / ".page.html.part-aB3dE9"));
}

TEST(WorkFile, AWorkFileNamesItsTarget) {
    struct Case { const char* name; const char* target; };
    for (const Case& c : std::initializer_list<Case>{{".big.png.part-aB3dE9", "big.png"},
                                                     {"..hidden.part-000000", ".hidden"},
                                                     {".a.part-b.part-abcdef", "a.part-b"},
                                                     {"big.png", ""},
                                                     {".a.part-short", ""},
                                                     {".c.part-ab!def", ""}})
        EXPECT_EQ(platform::win32::workFileTarget(c.name), c.target) << c.name;
    // Written for a real target, the work file names it.
    EXPECT_EQ(platform::win32::workFileTarget(platform::win32::workFilePrefix("01.en.02.html", 6) + "Zz09aa"), "01.en.02.html");
}

// A disk that fills up is told as ENOSPC, as the system says it, also when the disk took part of
// the bytes first; nothing is left under the name or beside it.
TEST(WorkFile, AFullDiskIsToldAsSuchAlsoAfterAPartWasTaken) {
    platform::win32::testing::SmallDisk disk(1);
    if (!disk.mounted()) GTEST_SKIP() << disk.why();
    struct Case {
        const char* name;
        bool fullFirst;     // no room at all; else room for a part of the bytes
        std::size_t bytes;
    } cases[] = {
        {"no room at all", true, 100},
        {"room for a part", false, 3 * 1024 * 1024},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.fullFirst) {
            ASSERT_TRUE(disk.fill());
        }
        const fs::path target = disk.path() / "mark";
        EXPECT_EQ(platform::win32::writeWholeFile(target, Naming::Replace, std::string(c.bytes, 'm')), ENOSPC);
        EXPECT_FALSE(fs::exists(target));
        disk.empty();
        EXPECT_EQ(entries(disk.path()), 0u);
    }
}
