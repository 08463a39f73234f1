// FileStore_test.cpp - plain names from outside names, and writes that never leave their folder
// or leave half a file.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>

#include "upload/common/FileStore.h"
#include "upload/common/PlainFileName.h"
#include "upload/common/tests/TestFiles.h"

using scrivane::upload::clientFolderPart;
using scrivane::upload::joinPath;
using scrivane::upload::plainFileName;
using scrivane::upload::replaceFile;
using scrivane::upload::writeNewFile;
namespace fs = std::filesystem;
using scrivane::upload::tests::readFile;

namespace {
// Checks how outside names are reduced and how files are written into a folder, against real
// files. Each file-writing test works in a scratch folder of its own, emptied at the start, so
// counting the folder's entries shows whether a work file was left behind. The writers answer an
// empty optional on success, so EXPECT_FALSE on a call means that the file was stored.
fs::path scratch(const std::string& name) { return scrivane::upload::tests::scratchFolder("upload_files", name); }
}  // namespace

TEST(PlainFileName, KeepsOnlyAPlainNameInsideTheFolder) {
    struct Case {
        const char* in;
        const char* out;
    } cases[] = {
        {"photo.jpg", "photo.jpg"},
        {"C:\\Docs\\photo.jpg", "photo.jpg"},
        {"C:/Docs/photo.jpg", "photo.jpg"},
        {"../../etc/passwd", "passwd"},
        {"..\\..\\win.ini", "win.ini"},
        {"..", ""},
        {"...", ""},
        {".htaccess", "htaccess"},
        {" . .hidden", "hidden"},
        {"dir/", ""},
        {"a\x01" "b\x7f" "c\r\n.gif", "abc.gif"},
        {"caf\xc3\xa9.png", "caf\xc3\xa9.png"},
        {"", ""},
    };
    // The control-character case is written as split literals because a hex escape swallows
    // following hex digits: "\x01b" would be one character. The bytes of "é" lie above 127 and are
    // kept.
    for (auto& c : cases) EXPECT_EQ(plainFileName(c.in), c.out) << c.in;
    EXPECT_EQ(clientFolderPart("C:\\Docs/sub\\photo.jpg"), "C:\\Docs/sub\\");
    EXPECT_EQ(clientFolderPart("photo.jpg"), "");
}

TEST(FileStore, NewFilesAreExclusiveAndRemovedWhenTheyCannotBeWhole) {
    auto dir = scratch("new");
    EXPECT_FALSE(writeNewFile(dir.string(), "a.bin", std::string(2500, 'x')));
    EXPECT_EQ(fs::file_size(dir / "a.bin"), 2500u);
    bool taken = false;
    auto again = writeNewFile(dir.string(), "a.bin", "other", 1024, &taken);
    ASSERT_TRUE(again);
    EXPECT_TRUE(taken);
    EXPECT_EQ(again->number, 58);
    // The refused second write must leave the first file's 2500 bytes alone.
    EXPECT_EQ(fs::file_size(dir / "a.bin"), 2500u);

    // A link planted under the name is never followed.
    fs::create_symlink("/tmp/should-not-be-written", dir / "link.gif");
    // The link's target does not exist, yet the link itself occupies the name, so the write is
    // refused.
    EXPECT_TRUE(writeNewFile(dir.string(), "link.gif", "x"));
    EXPECT_FALSE(fs::exists("/tmp/should-not-be-written"));

    // These are refused as names, with 52, although some would be valid paths; "a\b" and a name
    // with a line break are refused too.
    for (const char* bad : {"../x", "a/b", "..", "", "a\\b", "..\\x", "a\nb"}) {
        auto e = writeNewFile(dir.string(), bad, "x");
        ASSERT_TRUE(e) << bad;
        EXPECT_EQ(e->number, 52) << bad;
    }
    // A missing folder is not created; it is reported as 76.
    auto missing = writeNewFile((dir / "nope").string(), "a.bin", "x");
    ASSERT_TRUE(missing);
    EXPECT_EQ(missing->number, 76);
    EXPECT_EQ(missing->description, "Path not found");
}

TEST(FileStore, ReplacementTakesThePlaceOfTheOldFileOnlyWhenWhole) {
    auto dir = scratch("replace");
    { std::ofstream(dir / "p.jpg") << "old content that is longer"; }
    EXPECT_FALSE(replaceFile(dir.string(), "p.jpg", "new"));
    EXPECT_EQ(readFile(dir / "p.jpg"), "new");
    // One entry means that the work file is gone once it has taken the old file's place.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), 1);

    // A folder that cannot be written keeps the old file as it was.
    if (geteuid() != 0) {
        // Without write permission on the folder no new entry can be made in it. Root is not bound
        // by these permission bits, hence the check above.
        fs::permissions(dir, fs::perms::owner_read | fs::perms::owner_exec);
        auto e = replaceFile(dir.string(), "p.jpg", "newer");
        // Restored before the assertion, because a failing ASSERT_TRUE leaves the test at once and
        // the folder would stay read-only for the next run.
        fs::permissions(dir, fs::perms::owner_all);
        ASSERT_TRUE(e);
        EXPECT_EQ(e->number, 70);
        EXPECT_EQ(readFile(dir / "p.jpg"), "new");
    }
    // Only the closing separator is changed; the backslashes inside the folder's path stay.
    EXPECT_EQ(joinPath("D:\\site\\images\\", "photo.jpg"), "D:\\site\\images/photo.jpg");
    EXPECT_EQ(joinPath("/srv/images", "photo.jpg"), "/srv/images/photo.jpg");
    EXPECT_EQ(joinPath("/srv/images/", "photo.jpg"), "/srv/images/photo.jpg");
}

TEST(FileStore, ANameTheFileSystemRefusesIsABadNameAndLeavesNothing) {
    auto dir = scratch("long");
    using Write = std::optional<scrivane::upload::FileError> (*)(std::string_view, std::string_view, std::string_view,
                                                                 std::size_t);
    // The lambdas give both writers one signature: writeNewFile has an extra parameter, and
    // default arguments are not part of a function pointer's type.
    const std::pair<const char*, Write> writes[] = {
        {"new", [](std::string_view d, std::string_view n, std::string_view b, std::size_t c) {
             return writeNewFile(d, n, b, c);
         }},
        {"replacing", [](std::string_view d, std::string_view n, std::string_view b, std::size_t c) {
             return replaceFile(d, n, b, c);
         }},
    };
    struct Case {
        std::string name;
        int number;  // 0: stored
    } cases[] = {
        {std::string(251, 'a') + ".gif", 0},  // 255 bytes, the longest name a file may have
        {std::string(252, 'b') + ".gif", 52},
        {std::string(296, 'c') + ".gif", 52},
    };
    for (const auto& [how, write] : writes)
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(how) + ", " + std::to_string(c.name.size()) + " bytes");
            // Emptied for every case, so that the entry count below belongs to this write alone.
            fs::remove_all(dir);
            fs::create_directories(dir);
            auto e = write(dir.string(), c.name, "GIF89a", 1024);
            EXPECT_EQ(e ? e->number : 0, c.number);
            EXPECT_EQ(e ? e->description : "", c.number ? "Bad file name or number" : "");
            EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), c.number ? 0 : 1);
            // readFile answers "" for a file it cannot open, which is what a refused name must
            // give.
            EXPECT_EQ(readFile(dir / c.name), c.number ? "" : "GIF89a");
        }
}
