// Win32_test.cpp - settings as files, the private temporary folder, processes, file locks, the user's LCID.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/win32/FileLock.h"
#include "platform/win32/Process.h"
#include "platform/win32/Registry.h"
#include "platform/win32/TempFiles.h"
#include "platform/win32/UserLocale.h"

using platform::win32::createTempFile;
using platform::win32::defaultSettingsRoot;
using platform::win32::FileLock;
using platform::win32::LockKind;
using platform::win32::HKEY_CURRENT_USER;
using platform::win32::HKEY_LOCAL_MACHINE;
using platform::win32::languageOfLcid;
using platform::win32::lcidFromLocaleName;
using platform::win32::privateTempFolder;
using platform::win32::randomHex;
using platform::win32::Registry;
using platform::win32::runAndWait;
namespace fs = std::filesystem;

namespace {
struct TempRoot {
    fs::path path = fs::temp_directory_path() / ("win32_test_" + std::to_string(::getpid()) + "_" + randomHex(4));
    TempRoot() { fs::create_directories(path); }
    ~TempRoot() { fs::remove_all(path); }
};
}  // namespace

TEST(Registry, ValuesByKeyPathAndNameIgnoringCase) {
    TempRoot root;
    Registry reg(root.path);
    const char* key = "SOFTWARE\\Norvak\\Scrivane 3.0 Client\\aspect";
    EXPECT_FALSE(reg.queryString(HKEY_LOCAL_MACHINE, key, "showsplash"));
    ASSERT_TRUE(reg.setString(HKEY_LOCAL_MACHINE, key, "ShowSplash", "yes"));
    EXPECT_EQ(reg.queryString(HKEY_LOCAL_MACHINE, "software\\norvak\\scrivane 3.0 client\\ASPECT", "showsplash"), "yes");
    EXPECT_FALSE(reg.queryString(HKEY_CURRENT_USER, key, "ShowSplash"));  // machine and user are apart
    EXPECT_FALSE(reg.queryString(0x12345, key, "ShowSplash"));

    ASSERT_TRUE(reg.setDword(HKEY_LOCAL_MACHINE, key, "Count", 7));
    EXPECT_FALSE(reg.queryString(HKEY_LOCAL_MACHINE, key, "Count"));  // not of the text kind
    EXPECT_EQ(reg.queryDword(HKEY_LOCAL_MACHINE, key, "Count"), 7u);
    ASSERT_TRUE(reg.setString(HKEY_LOCAL_MACHINE, key, "", "default value"));
    EXPECT_EQ(reg.queryString(HKEY_LOCAL_MACHINE, key, ""), "default value");
    EXPECT_TRUE(reg.deleteValue(HKEY_LOCAL_MACHINE, key, "ShowSplash"));
    EXPECT_FALSE(reg.queryString(HKEY_LOCAL_MACHINE, key, "ShowSplash"));

    // Names never reach outside the settings root.
    ASSERT_TRUE(reg.setString(HKEY_CURRENT_USER, "..\\..\\..\\etc", "../../passwd", "x"));
    for (auto& e : fs::recursive_directory_iterator(root.path))
        EXPECT_EQ(fs::relative(e.path(), root.path).string().rfind("..", 0), std::string::npos) << e.path();
    EXPECT_EQ(reg.queryString(HKEY_CURRENT_USER, "..\\..\\..\\etc", "../../passwd"), "x");

    EXPECT_EQ(reg.GetSetting("Scrivane", "DHTMLEdit", "Registered", "0"), "0");
    EXPECT_TRUE(reg.SaveSetting("Scrivane", "DHTMLEdit", "Registered", "1"));
    EXPECT_EQ(reg.GetSetting("scrivane", "dhtmledit", "registered", "0"), "1");
}

TEST(Registry, DeleteKeyTakesItsValuesButNotKeysBelowNorTheRoot) {
    TempRoot root;
    Registry reg(root.path);
    const char* parent = "Software\\Norvak\\Scrivane 3\\Features";
    const std::string child = std::string(parent) + "\\viewas";
    ASSERT_TRUE(reg.setString(HKEY_LOCAL_MACHINE, child, "progid", "Outer.ViewAs"));
    ASSERT_TRUE(reg.setDword(HKEY_LOCAL_MACHINE, child, "Count", 2));
    ASSERT_TRUE(reg.setString(HKEY_LOCAL_MACHINE, parent, "", "kept"));
    struct Case {
        std::int32_t rootKey;
        std::string path;
        bool deleted;
    };
    const Case cases[] = {
        {HKEY_LOCAL_MACHINE, "", false},                 // the root key itself
        {HKEY_LOCAL_MACHINE, "\\", false},
        {HKEY_LOCAL_MACHINE, parent, false},             // still has a key below it
        {HKEY_CURRENT_USER, child, false},               // not under this root
        {0x12345, child, false},
        {HKEY_LOCAL_MACHINE, "SOFTWARE\\norvak\\scrivane 3\\features\\VIEWAS", true},
        {HKEY_LOCAL_MACHINE, child, false},              // gone already
        {HKEY_LOCAL_MACHINE, parent, true},              // nothing below it now
    };
    for (const Case& c : cases) EXPECT_EQ(reg.deleteKey(c.rootKey, c.path), c.deleted) << c.path;
    EXPECT_FALSE(reg.queryString(HKEY_LOCAL_MACHINE, child, "progid"));
    EXPECT_FALSE(reg.queryString(HKEY_LOCAL_MACHINE, parent, ""));
    EXPECT_TRUE(reg.setString(HKEY_LOCAL_MACHINE, "Software\\Other", "x", "y"));
    EXPECT_EQ(reg.queryString(HKEY_LOCAL_MACHINE, "Software\\Other", "x"), "y");  // the rest stays
}

// Every test program runs over a settings root of its own, never the user's.
TEST(Registry, TestsRunOverAPrivateSettingsRoot) {
    const std::filesystem::path root = platform::win32::defaultSettingsRoot();
    EXPECT_EQ(root.filename().string().rfind("vorpix-test-settings-", 0), 0u) << root;
    EXPECT_TRUE(std::filesystem::is_directory(root)) << root;
}

TEST(TempFiles, PrivatePerUserFolderWithUnpredictableNames) {
    TempRoot base;
    auto dir = privateTempFolder(base.path);
    ASSERT_TRUE(dir);
    struct stat st {};
    ASSERT_EQ(lstat(dir->c_str(), &st), 0);
    EXPECT_TRUE(S_ISDIR(st.st_mode));
    EXPECT_EQ(st.st_mode & 077, 0u);
    EXPECT_EQ(st.st_uid, geteuid());
    EXPECT_EQ(privateTempFolder(base.path), dir);  // the same folder next time

    // An open folder of ours is closed again.
    chmod(dir->c_str(), 0777);
    EXPECT_EQ(privateTempFolder(base.path), dir);
    lstat(dir->c_str(), &st);
    EXPECT_EQ(st.st_mode & 077, 0u);

    auto a = createTempFile(*dir, "scrv", ".tmp");
    auto b = createTempFile(*dir, "scrv", ".tmp");
    ASSERT_TRUE(a && b);
    EXPECT_NE(*a, *b);
    EXPECT_GE(a->filename().string().size(), std::string("scrv.tmp").size() + 16);
    lstat(a->c_str(), &st);
    EXPECT_EQ(st.st_mode & 0777, 0600u);

    // A link planted under the expected name is not used.
    TempRoot other;
    fs::path expected = other.path / ("scrivane-" + std::to_string(geteuid()));
    fs::create_directory_symlink(base.path, expected);
    auto fresh = privateTempFolder(other.path);
    ASSERT_TRUE(fresh);
    EXPECT_NE(*fresh, expected);
    lstat(fresh->c_str(), &st);
    EXPECT_TRUE(S_ISDIR(st.st_mode));
}

TEST(TempFiles, AWorkFileBesideANameOfAnyLengthCanBeMade) {
    TempRoot base;
    const std::string e = "\xC3\xA9";  // two bytes, one character
    struct Case {
        std::string name;
        bool whole;  // the whole name stays in the work file's name
    } cases[] = {
        {"photo.gif", true},
        {std::string(230, 'a'), true},
        {std::string(255, 'a'), false},
        {std::string(231, 'a') + e, false},  // a cut at 232 bytes would split the last character
    };
    for (const auto& c : cases) {
        const std::string prefix = platform::win32::workFilePrefix(c.name, 16);
        EXPECT_LE(prefix.size() + 16, 255u) << c.name;
        EXPECT_EQ(prefix.find(c.name) != std::string::npos, c.whole) << c.name;
        EXPECT_EQ(prefix.substr(0, 1) + prefix.substr(prefix.size() - 6), "..part-") << c.name;
        // Never half a character.
        for (std::size_t i = 0; i + 1 < prefix.size(); ++i)
            EXPECT_TRUE(prefix[i] != e[0] || prefix[i + 1] == e[1]) << c.name;
        EXPECT_TRUE(createTempFile(base.path, prefix, "")) << c.name;
    }
}

TEST(Process, StartsDirectlyAndKillsAtTheTimeLimit) {
    auto r = runAndWait({"sh", "-c", "exit 3"}, std::chrono::seconds(10));
    EXPECT_EQ(r.startError, 0);
    EXPECT_EQ(r.exitCode, 3);
    EXPECT_FALSE(r.timedOut);
    EXPECT_EQ(runAndWait({"/no/such/program"}, std::chrono::seconds(1)).startError, ENOENT);
    auto slow = runAndWait({"sleep", "30"}, std::chrono::milliseconds(50));
    EXPECT_TRUE(slow.timedOut);
    EXPECT_EQ(slow.exitCode, -1);
}

// A tool run for its answer: its output read no further than the bound, no file it writes past
// the file size limit, its temporary folder the one given, and nothing of its group left running.
TEST(Process, AToolsAnswerIsReadWithinItsBounds) {
    TempRoot root;
    platform::win32::OutputBounds bounds;
    bounds.maxOutput = 1u << 20;
    bounds.maxFileBytes = 1u << 20;
    bounds.tempFolder = root.path;
    const std::string folder = root.path.string();
    struct Case {
        std::vector<std::string> argv;
        std::string output;  // "*" for any (checked below)
        bool cut;
        int exitCode;
    } cases[] = {
        {{"/bin/sh", "-c", "echo \"$TMPDIR|$TMP|$TEMP\""}, folder + "|" + folder + "|" + folder + "\n", false, 0},
        {{"/usr/bin/yes"}, "*", true, -1},
        // head is stopped at the limit (SIGXFSZ); the shell says how: 128 + 25.
        {{"/bin/sh", "-c", "head -c 3000000 /dev/zero > \"$TMPDIR/big\"; echo $?"}, "153\n", false, 0},
        // What it leaves running in the background holds its output open: the answer still
        // comes when the program ends, and what it left is killed.
        {{"/bin/sh", "-c", "sleep 600 & echo started"}, "started\n", false, 0},
        {{"/bin/sh", "-c", "exit 3"}, "", false, 3},
    };
    for (const auto& c : cases) {
        const auto r = platform::win32::runAndCapture(c.argv, std::chrono::minutes(2), bounds);
        EXPECT_EQ(r.startError, 0) << c.argv.back();
        EXPECT_FALSE(r.timedOut) << c.argv.back();
        EXPECT_EQ(r.outputCut, c.cut) << c.argv.back();
        EXPECT_EQ(r.exitCode, c.exitCode) << c.argv.back();
        if (c.output == "*")
            EXPECT_EQ(r.output.size(), bounds.maxOutput);
        else
            EXPECT_EQ(r.output, c.output) << c.argv.back();
    }
    EXPECT_LE(fs::file_size(root.path / "big"), bounds.maxFileBytes);
    EXPECT_EQ(platform::win32::runAndCapture({"/no/such/program"}, std::chrono::seconds(5), bounds).startError, ENOENT);
    const auto slow = platform::win32::runAndCapture({"/bin/sleep", "600"}, std::chrono::milliseconds(50), bounds);
    EXPECT_TRUE(slow.timedOut);
    EXPECT_EQ(slow.exitCode, -1);
}

// A program started for another account: by its absolute path alone, with the environment and
// folder given and nothing of the caller's, as the account given (root only).
TEST(Process, AProgramStartedAsAnAccountGetsTheEnvironmentAndFolderGivenAlone) {
    TempRoot root;
    platform::win32::StartAs how{std::nullopt, {"PATH=/usr/bin:/bin", "ONLY=given"}, root.path};
    struct Case {
        std::vector<std::string> argv;
        int startError, exitCode;
    } cases[] = {
        {{"sh", "-c", "exit 0"}, EINVAL, -1},  // no PATH lookup: a name alone is refused
        {{"/no/such/program"}, ENOENT, -1},
        {{"/bin/sh", "-c", "test \"$ONLY\" = given && test -z \"$HOME\" && test \"$(pwd)\" = '" + root.path.string() + "'"}, 0, 0},
        {{"/bin/sh", "-c", "exit 4"}, 0, 4},
    };
    for (const auto& c : cases) {
        const auto r = platform::win32::runAs(c.argv, std::chrono::minutes(1), how);
        EXPECT_EQ(r.startError, c.startError) << c.argv.back();
        EXPECT_EQ(r.exitCode, c.exitCode) << c.argv.back();
    }
    if (::geteuid() != 0) {
        std::cout << "[ INFO ] not root: no other account to start a program as\n";
        return;
    }
    how.account = platform::win32::Account{"nobody", 65534, 65534};
    how.folder = "/";
    EXPECT_EQ(platform::win32::runAs({"/bin/sh", "-c", "test \"$(id -u):$(id -g)\" = 65534:65534"}, std::chrono::minutes(1), how).exitCode, 0);
}

TEST(FileLock, TheHoldersOfALockAreNamedByProgramAndProcess) {
    TempRoot root;
    EXPECT_EQ(FileLock::holders(root.path), std::vector<std::string>{});
    std::error_code ec;
    auto held = FileLock::tryTake(root.path, LockKind::Shared, ec);
    ASSERT_TRUE(held) << ec.message();
    const auto holders = FileLock::holders(root.path);
    ASSERT_EQ(holders.size(), 1u);
    EXPECT_NE(holders[0].find(" (process " + std::to_string(::getpid()) + ")"), std::string::npos) << holders[0];
    held->release();
    EXPECT_EQ(FileLock::holders(root.path), std::vector<std::string>{});
}

TEST(FileLock, SharedHoldsStandTogetherAndAnExclusiveOneAlone) {
    TempRoot root;
    std::ofstream(root.path / "file") << "x";
    struct Case {
        LockKind first, second;
        bool both;
    } cases[] = {{LockKind::Shared, LockKind::Shared, true},
                 {LockKind::Shared, LockKind::Exclusive, false},
                 {LockKind::Exclusive, LockKind::Shared, false},
                 {LockKind::Exclusive, LockKind::Exclusive, false}};
    for (const fs::path& path : {root.path, root.path / "file"}) {
        for (const auto& c : cases) {
            std::error_code ec;
            auto first = FileLock::tryTake(path, c.first, ec);
            ASSERT_TRUE(first) << path << ": " << ec.message();
            auto second = FileLock::tryTake(path, c.second, ec);
            EXPECT_EQ(second.has_value(), c.both) << path;
            EXPECT_FALSE(ec) << "a lock held by another is refused, not failed";
            // Let go, the lock is to be had again (also after the holder's process ends).
            first->release();
            second.reset();
            EXPECT_TRUE(FileLock::tryTake(path, LockKind::Exclusive, ec)) << path;
        }
    }
    // Nothing is made, and no link is followed.
    std::error_code ec;
    EXPECT_FALSE(FileLock::tryTake(root.path / "missing", LockKind::Shared, ec));
    EXPECT_TRUE(ec);
    EXPECT_FALSE(fs::exists(root.path / "missing"));
    fs::create_symlink(root.path, root.path / "link");
    EXPECT_FALSE(FileLock::tryTake(root.path / "link", LockKind::Shared, ec));
    EXPECT_TRUE(ec);
}

TEST(UserLocale, LcidsFromLocaleNames) {
    struct Case {
        const char* name;
        std::int32_t lcid;
    } cases[] = {{"de_DE.UTF-8", 0x0407}, {"de_CH.UTF-8", 0x0807}, {"en_US.UTF-8", 0x0409}, {"en_GB", 0x0809},
                 {"fr_CA", 0x0C0C},       {"nl", 0x0413},          {"C", 0x0409},           {"POSIX", 0x0409},
                 {"xx_YY", 0x0409},       {"pt_BR.utf8@x", 0x0416}};
    for (const auto& c : cases) EXPECT_EQ(lcidFromLocaleName(c.name), c.lcid) << c.name;
    const std::pair<std::int32_t, const char*> languages[] = {
        {0x0807, "de"}, {0x0C0A, "es"}, {0x0814, "nb"}, {0x042D, "eu"}, {0x0409, "en"}, {0x007F, ""}};
    for (const auto& [lcid, code] : languages) EXPECT_EQ(languageOfLcid(lcid), code) << lcid;
}
