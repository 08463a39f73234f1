// FileSystemObject_test.cpp - confinement with ".." and links, case fallback, errors, text files.
#include "platform/fso/FileSystemObject.h"

#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <functional>
#include <sstream>
#include <stdexcept>
#include <vector>

#include "platform/com/ComError.h"
#include "platform/com/tests/ErrorOf.h"
#include "platform/win32/testing/SmallDisk.h"

using platform::fso::FileSystemObject;
using platform::fso::IOMode;
using platform::com::test_support::errorOf;
namespace fs = std::filesystem;
using platform::com::ComError;

namespace {


// Exercises FileSystemObject and its text streams against real files: confinement to a root, names
// matched without regard to case, error numbers, copying and deleting, code pages, and failed
// writes. The Fso fixture builds a small tree for each test, and most tests open an object rooted
// there. writeBytes and readBytes go straight to the disk, so what the object stores or reads is
// checked by an independent route. Expected errors are compared as numbers through errorOf, where
// 0 stands for no error. Streams must be closed or destroyed before their file is inspected, since
// written text is stored only then.
void writeBytes(const fs::path& p, const std::string& bytes) {
    fs::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary) << bytes;
}

// Binary mode keeps CR LF and NUL bytes as they are. A file that cannot be opened gives an empty
// string, so a wrong outcome shows up as a failed comparison and not as an exception.
std::string readBytes(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// The tree has one link that stays inside the root ("inlink" to "sub") and one that leaves it
// ("link" to "outside"), and mixed-case names under "Templates" for the lookups without regard to
// case. The folder is named after the running test, so tests do not share files.
class Fso : public ::testing::Test {
protected:
    void SetUp() override {
        std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
        base_ = fs::path(VORPIX_BINARY_DIR) / "fso_test" / name;
        fs::remove_all(base_);
        root_ = base_ / "root";
        writeBytes(root_ / "a.txt", "alpha");
        writeBytes(root_ / "sub" / "b.txt", "beta");
        writeBytes(root_ / "Templates" / "Home.HTML", "<html>");
        writeBytes(base_ / "outside" / "secret.txt", "secret");
        fs::create_directory_symlink(base_ / "outside", root_ / "link");
        fs::create_directory_symlink(root_ / "sub", root_ / "inlink");
    }
    void TearDown() override {
        std::error_code ec;
        // One test makes b.txt read-only and may end before deleting it. The error code covers the
        // usual case in which the file is already gone or was never changed.
        fs::permissions(root_ / "sub" / "b.txt", fs::perms::owner_all, ec);
        fs::remove_all(base_, ec);
    }
    fs::path base_, root_;
};

}  // namespace

TEST_F(Fso, ConfinementRefusesDotDotAndLinksThatLeaveTheRoot) {
    // A relative link target counts from the folder that holds the link: "../outside" from the
    // root and "../../outside" from "sub" both arrive at the same outside folder.
    fs::create_directory_symlink("sub", root_ / "rel-in");
    fs::create_directory_symlink("../outside", root_ / "rel-out");
    fs::create_symlink("../../outside/secret.txt", root_ / "sub" / "rel-secret.txt");
    FileSystemObject fso(root_);
    struct Case {
        std::string path;
        int error;  // 0: allowed
    } cases[] = {
        {"a.txt", 0},
        {(root_ / "a.txt").string(), 0},
        {"sub\\..\\a.txt", 0},
        {"inlink/b.txt", 0},
        {"rel-in/b.txt", 0},
        {"rel-in/../a.txt", 0},
        {"rel-out/secret.txt", 70},
        {"sub/rel-secret.txt", 70},
        {"rel-out", 70},
        {"../outside/secret.txt", 70},
        {"sub/../../outside/secret.txt", 70},
        {"..\\outside\\secret.txt", 70},
        {"link/secret.txt", 70},
        {"link", 70},
        {"/etc/passwd", 70},
        {(base_ / "root2").string(), 70},  // a sibling whose name starts like the root
    };
    for (auto& c : cases) {
        // Only whether the call raises matters here, so the answer of FileExists is dropped. A
        // path that leaves the root must raise 70 and not merely answer false.
        EXPECT_EQ(errorOf([&] { fso.FileExists(c.path); }), c.error) << c.path;
        if (c.error) {
            EXPECT_EQ(errorOf([&] { fso.OpenTextFile(c.path); }), c.error) << c.path;
        }
    }
    EXPECT_EQ(fso.OpenTextFile("inlink/b.txt").ReadAll(), "beta");
    EXPECT_EQ(errorOf([&] { fso.CreateTextFile("../escaped.txt"); }), 70);
    // The refusal has to come before anything is created, so no file may appear beside the root.
    EXPECT_FALSE(fs::exists(base_ / "escaped.txt"));
    EXPECT_EQ(errorOf([&] { fso.CopyFile("a.txt", "link/copied.txt"); }), 70);
    EXPECT_EQ(errorOf([&] { fso.DeleteFolder("link"); }), 70);
    // The secret must survive the refused DeleteFolder("link"): deleting through the link would
    // have emptied the outside folder.
    EXPECT_TRUE(fs::exists(base_ / "outside" / "secret.txt"));

    std::vector<std::string> names;
    for (auto& f : fso.GetFolder(".").SubFolders()) names.push_back(f.Name());
    // The links that leave the root, "link" and "rel-out", are missing from the list, while those
    // that stay inside are listed as folders. The order ignores case: by bytes, "Templates" would
    // come first.
    EXPECT_EQ(names, (std::vector<std::string>{"inlink", "rel-in", "sub", "Templates"}));

    // Unconfined, the same object reaches everything.
    EXPECT_TRUE(FileSystemObject().FileExists((root_ / "link" / "secret.txt").string()));
}

TEST_F(Fso, ARootNamedThroughALinkConfinesToTheFolderItLeadsTo) {
    fs::create_directory_symlink(root_, base_ / "alias");
    FileSystemObject fso(base_ / "alias");
    struct Case {
        std::string path;
        int error;  // 0: a file found
    } cases[] = {
        {(base_ / "alias" / "a.txt").string(), 0},  // written as the root was given
        {(root_ / "sub" / "b.txt").string(), 0},    // written by the folder's own path
        {"sub/b.txt", 0},
        {(base_ / "alias" / "link" / "secret.txt").string(), 70},
        {"../outside/secret.txt", 70},
    };
    for (auto& c : cases) {
        // `found` stays false when the call raises, so the second check holds for refused paths
        // and demands true for the allowed ones.
        bool found = false;
        EXPECT_EQ(errorOf([&] { found = fso.FileExists(c.path); }), c.error) << c.path;
        EXPECT_EQ(found, c.error == 0) << c.path;
    }
}

TEST_F(Fso, FindsNamesWithoutRegardToCase) {
    FileSystemObject fso(root_);
    EXPECT_TRUE(fso.FileExists("templates/home.html"));
    EXPECT_TRUE(fso.FolderExists("TEMPLATES"));
    EXPECT_EQ(fso.OpenTextFile("TEMPLATES\\HOME.html").ReadAll(), "<html>");
    // Name gives the spelling on the disk, not the one that was asked for.
    EXPECT_EQ(fso.GetFile("templates/HOME.HTML").Name(), "Home.HTML");
    // Writing through another case replaces the existing file instead of adding a second one.
    auto out = fso.CreateTextFile("templates/home.html");
    out.Write("new");
    // The stream is still in scope, so without Close the new text would not yet be on the disk for
    // the read below.
    out.Close();
    EXPECT_EQ(readBytes(root_ / "Templates" / "Home.HTML"), "new");
    // A second file differing only in case would make this 2.
    EXPECT_EQ(fso.GetFolder("templates").Files().size(), 1u);
}

// One object looks up many names of a folder without regard to case while other writers change
// it: each answer is the folder as it stands at that moment, not as it was first read.
TEST_F(Fso, NamesFoundWithoutRegardToCaseFollowTheFolderAsOthersChangeIt) {
    FileSystemObject fso(root_);
    const fs::path dir = root_ / "copies";
    fs::create_directory(dir);
    // The steps run in order and build on each other: each change assumes the folder as the step
    // before left it. Where no entry matches, `found` repeats the name as asked, as in the first
    // step and after the removal.
    struct Step {
        const char* what;
        std::function<void()> change;  // by another writer, straight on the disk
        const char* asked;
        const char* found;  // the name it resolves to
    } steps[] = {
        {"nothing there", [] {}, "PAGE.html", "PAGE.html"},
        {"another writer adds it", [&] { writeBytes(dir / "Page.HTML", "1"); }, "page.html", "Page.HTML"},
        {"asked again, unchanged", [] {}, "PAGE.HTML", "Page.HTML"},
        {"renamed in another case", [&] { fs::rename(dir / "Page.HTML", dir / "pAGE.html"); }, "page.html", "pAGE.html"},
        {"a neighbour added", [&] { writeBytes(dir / "other.html", "2"); }, "PAGE.HTML", "pAGE.html"},
        {"removed", [&] { fs::remove(dir / "pAGE.html"); }, "page.HTML", "page.HTML"},
        {"the folder itself replaced", [&] {
             // The old folder is moved away and a new one takes its name, so anything remembered
             // about the old folder would give a wrong answer for the same path.
             fs::rename(dir, root_ / "old-copies");
             fs::create_directory(dir);
             writeBytes(dir / "PAGE.HTML", "3");
         }, "page.html", "PAGE.HTML"},
    };
    for (auto& s : steps) {
        s.change();
        // The asked name differs from the stored one only in case, and the result must carry the
        // stored spelling: "page.html" resolves to "Page.HTML" after the second step.
        EXPECT_EQ(fso.resolve("copies/" + std::string(s.asked)), dir / s.found) << s.what;
        // A copy of the object answers alike.
        EXPECT_EQ(FileSystemObject(fso).resolve("COPIES/" + std::string(s.asked)), dir / s.found) << s.what;
    }
}

// A path not there yet is confined by where its existing part leads.
TEST_F(Fso, AMissingPathIsConfinedByTheLinksOfItsExistingPart) {
    FileSystemObject fso(root_);
    struct Case {
        std::string path;
        int error;
    } cases[] = {
        {"sub/new/deeper/file.txt", 0},
        {"inlink/new/file.txt", 0},
        {"link/new/file.txt", 70},
        {"LINK/new.txt", 70},
        {"missing/../../outside/new.txt", 70},
    };
    // "link/new/file.txt" is refused because of "link" alone, as nothing after it exists.
    // "LINK/new.txt" is refused only if LINK is first matched to "link"; taken as a missing name,
    // it would seem to lie inside the root.
    for (auto& c : cases) EXPECT_EQ(errorOf([&] { fso.FileExists(c.path); }), c.error) << c.path;
}

TEST_F(Fso, AFileIsAPlainFileOrALinkToOne) {
    FileSystemObject fso(root_);
    fs::create_symlink(root_ / "a.txt", root_ / "a-link.txt");
    // The link itself exists but its target does not, so it counts as no file: FileExists answers
    // false and opening raises 53. A link to a folder raises 70 instead.
    fs::create_symlink(root_ / "gone.txt", root_ / "dangling.txt");
    struct Case {
        const char* path;
        bool file;
    } cases[] = {{"a.txt", true},   {"a-link.txt", true}, {"dangling.txt", false}, {"sub", false},
                 {"inlink", false}, {"inlink/b.txt", true}, {"missing.txt", false}};
    for (const auto& c : cases) EXPECT_EQ(fso.FileExists(c.path), c.file) << c.path;
    EXPECT_EQ(fso.OpenTextFile("a-link.txt").ReadAll(), "alpha");
    EXPECT_EQ(errorOf([&] { fso.OpenTextFile("dangling.txt"); }), 53);
    EXPECT_EQ(errorOf([&] { fso.OpenTextFile("inlink"); }), 70);
}

TEST_F(Fso, ReadingUnconfinedOrOnlyWhatExistsAnswersAsReadingWithinTheRoot) {
    fs::create_symlink(root_ / "gone.txt", root_ / "dangling.txt");
    writeBytes(root_ / "empty.txt", "");
    FileSystemObject confined(root_), unconfined;
    // Folds the text read or the error number into one string, so that success and failure can be
    // compared in the same way.
    auto outcome = [](const std::function<std::string()>& read) {
        try {
            return read();
        } catch (const ComError& e) {
            return "error " + std::to_string(e.number());
        }
    };
    for (const char* path : {"a.txt", "A.TXT", "templates/home.html", "sub", "missing.txt", "dangling.txt",
                             "a.txt/x", "nowhere/missing.txt", "sub/../a.txt", "empty.txt"}) {
        // The confined read is the yardstick: the table holds no expected values, and the other
        // ways of reading must agree with it.
        const std::string inRoot = outcome([&] { return confined.OpenTextFile(path).ReadAll(); });
        const std::string whole = (root_ / path).string();
        EXPECT_EQ(outcome([&] { return unconfined.OpenTextFile(whole).ReadAll(); }), inRoot) << path;
        // Reading only what exists answers as asking first and then reading.
        const std::string ifExists = confined.FileExists(path) ? inRoot : "none";
        // The confined object gets the relative path and the unconfined one the full path. "sub"
        // shows the difference from plain opening: it is a folder, so FileExists is false and the
        // answer is "none", not an error.
        for (auto* fso : {&confined, &unconfined})
            EXPECT_EQ(outcome([&] {
                          auto s = fso->OpenTextFileIfExists(fso == &confined ? std::string(path) : whole);
                          return s ? s->ReadAll() : std::string("none");
                      }),
                      ifExists)
                << path;
    }
    // The comparisons above would also pass if both objects failed alike, so one result is checked
    // against the known text.
    EXPECT_EQ(outcome([&] { return unconfined.OpenTextFile((root_ / "A.TXT").string()).ReadAll(); }), "alpha");
}

TEST_F(Fso, RaisesTheRuntimesErrors) {
    FileSystemObject fso(root_);
    EXPECT_EQ(errorOf([&] { fso.GetFile("missing.txt"); }), 53);
    EXPECT_EQ(errorOf([&] { fso.GetFolder("missing"); }), 76);
    EXPECT_EQ(errorOf([&] { fso.CreateFolder("sub"); }), 58);
    EXPECT_EQ(errorOf([&] { fso.CreateFolder("x/y"); }), 76);
    EXPECT_EQ(errorOf([&] { fso.DeleteFile("sub/*.gif"); }), 53);
    // A folder is not a file to DeleteFile, so "sub" counts as not found.
    EXPECT_EQ(errorOf([&] { fso.DeleteFile("sub"); }), 53);
    EXPECT_EQ(errorOf([&] { fso.DeleteFolder("nothing"); }), 76);
    EXPECT_EQ(errorOf([&] { fso.CopyFile("a.txt", "sub/b.txt", false); }), 58);
    EXPECT_EQ(errorOf([&] { fso.CopyFile("a.txt", "nowhere/b.txt"); }), 76);
    EXPECT_EQ(errorOf([&] { fso.MoveFile("a.txt", "sub/b.txt"); }), 58);
    EXPECT_EQ(errorOf([&] { fso.OpenTextFile("missing.txt"); }), 53);
    // The create flag makes a missing file but not its missing folder, hence 76 and not 53.
    EXPECT_EQ(errorOf([&] { fso.OpenTextFile("nowhere/missing.txt", IOMode::ForWriting, true); }), 76);
    EXPECT_EQ(errorOf([&] { fso.CreateTextFile("a.txt", false); }), 58);
    EXPECT_EQ(errorOf([&] { fso.OpenTextFile("sub"); }), 70);
    // On POSIX systems, removing a file depends on the rights to its folder, so a read-only file
    // could be unlinked. The 70 must therefore come from the object's own check, which the second
    // argument `true` lifts.
    fs::permissions(root_ / "sub" / "b.txt", fs::perms::owner_read);
    EXPECT_EQ(errorOf([&] { fso.DeleteFile("sub/b.txt"); }), 70);
    fso.DeleteFile("sub/b.txt", true);
    EXPECT_FALSE(fs::exists(root_ / "sub" / "b.txt"));
    // An empty name answers false and raises nothing.
    EXPECT_FALSE(fso.FileExists(""));
}

TEST_F(Fso, CopiesMovesAndDeletesWithPatterns) {
    FileSystemObject fso(root_);
    // The upper-case extension shows that patterns ignore case: "*.txt" must take both x.TXT and
    // y.txt, which gives the count of 2 below.
    writeBytes(root_ / "docs" / "x.TXT", "x");
    writeBytes(root_ / "docs" / "y.txt", "y");
    writeBytes(root_ / "docs" / "z.gif", "z");
    fso.CreateFolder("copies");
    fso.CopyFile("docs/*.txt", "copies/");
    EXPECT_EQ(fso.GetFolder("copies").Files().size(), 2u);
    fso.CopyFile("docs/z.gif", "copies");  // an existing folder receives the file by name
    EXPECT_TRUE(fso.FileExists("copies/z.gif"));
    fso.MoveFile("copies/z.gif", "moved.gif");
    EXPECT_FALSE(fso.FileExists("copies/z.gif"));
    EXPECT_TRUE(fso.FileExists("moved.gif"));
    fso.DeleteFile("copies/*.*");
    EXPECT_TRUE(fso.GetFolder("copies").Files().empty());
    fso.CopyFolder("docs", "docs2");
    EXPECT_EQ(readBytes(root_ / "docs2" / "y.txt"), "y");
    // A folder copied into itself would keep meeting its own copy, so it is refused.
    EXPECT_EQ(errorOf([&] { fso.CopyFolder("docs", "docs/inner"); }), 70);
    // The pattern matches both "docs" and its copy "docs2", and both must go in one call.
    fso.DeleteFolder("docs*");
    EXPECT_FALSE(fso.FolderExists("docs"));
    EXPECT_FALSE(fso.FolderExists("docs2"));
    auto f = fso.GetFile("a.txt");
    // "alpha" is five bytes long.
    EXPECT_EQ(f.Size(), 5u);
    EXPECT_GT(f.DateLastModified().serial, 40000);
    EXPECT_EQ(f.ParentFolder(), root_.generic_string());
}

TEST_F(Fso, TextFilesInCodePages) {
    FileSystemObject fso(root_);
    {
        // Close is not called: the stream stores its text when the block ends, before the bytes
        // are read. The same holds for the other blocks without Close.
        auto out = fso.CreateTextFile("t.txt");
        out.WriteLine("caf\u00E9");
        out.Write("\u65E5\U0001F600");
    }
    // WriteLine ends its line with CR LF, and the text is stored as UTF-8: two bytes for the
    // accented letter, three for the next character and four for the last.
    EXPECT_EQ(readBytes(root_ / "t.txt"), "caf\xC3\xA9\r\n\xE6\x97\xA5\xF0\x9F\x98\x80");
    {
        auto app = fso.OpenTextFile("t.txt", IOMode::ForAppending);
        // The added LF ends the second line, so the file has three lines, the last being "end".
        app.Write("\nend");
        app.Close();
    }
    auto in = fso.OpenTextFile("t.txt");
    EXPECT_EQ(in.ReadLine(), "caf\u00E9");
    // Read counts characters, not bytes: this one takes three bytes and leaves the four-byte
    // character for the next ReadLine.
    EXPECT_EQ(in.Read(1), "\u65E5");
    EXPECT_EQ(in.ReadLine(), "\U0001F600");
    EXPECT_EQ(in.Line(), 3);
    EXPECT_EQ(in.ReadLine(), "end");
    EXPECT_TRUE(in.AtEndOfStream());
    EXPECT_EQ(errorOf([&] { in.ReadLine(); }), 62);
    EXPECT_EQ(errorOf([&] { in.Write("x"); }), 54);

    writeBytes(root_ / "ansi.txt", "caf\xE9\r\n\x80");
    // In code page 1252 the byte E9 is the accented letter and 80 is the euro sign. E9 followed by
    // CR is not valid UTF-8, which is why the next read, given no code page, falls back to the
    // same result.
    EXPECT_EQ(fso.OpenTextFile("ansi.txt", IOMode::ForReading, false, 1252).ReadAll(), "caf\u00E9\r\n\u20AC");
    EXPECT_EQ(fso.OpenTextFile("ansi.txt").ReadAll(), "caf\u00E9\r\n\u20AC");  // not UTF-8: read as ANSI
    writeBytes(root_ / "bom.txt", "\xEF\xBB\xBFx");
    // The UTF-8 byte-order mark is dropped and is not part of the text.
    EXPECT_EQ(fso.OpenTextFile("bom.txt").ReadAll(), "x");
    {
        // The third argument asks for UTF-16. The file then starts with the mark FF FE, followed
        // by the letter as E9 00.
        auto u = fso.CreateTextFile("u16.txt", true, true);
        u.Write("\u00E9");
    }
    // The length is given because the last byte is NUL, which would otherwise end the string after
    // three bytes.
    EXPECT_EQ(readBytes(root_ / "u16.txt"), std::string("\xFF\xFE\xE9\x00", 4));
    EXPECT_EQ(fso.OpenTextFile("u16.txt").ReadAll(), "\u00E9");
    {
        auto w = fso.OpenTextFile("latin.txt", IOMode::ForWriting, true, 28591);
        w.Write("\u00E9\u65E5");
    }
    // Code page 28591 has the accented letter as the single byte E9 but lacks the second
    // character, which is stored as a question mark.
    EXPECT_EQ(readBytes(root_ / "latin.txt"), "\xE9?");
    // The file does not exist yet: with the create flag, opening for reading makes it and reads it
    // as empty.
    EXPECT_EQ(fso.OpenTextFile("empty.txt", IOMode::ForReading, true).ReadAll(), "");
    writeBytes(root_ / "lines.txt", "a\nb\nc");
    auto whole = fso.OpenTextFile("lines.txt");
    EXPECT_EQ(whole.ReadAll(), "a\nb\nc");
    // ReadAll moves the line number along too: "a\nb\nc" has two line ends, so 1 becomes 3.
    EXPECT_EQ(whole.Line(), 3);
    EXPECT_TRUE(whole.AtEndOfStream());
    // At the end of the file ReadAll gives an empty string, unlike ReadLine, which raises 62.
    EXPECT_EQ(whole.ReadAll(), "");
    auto rest = fso.OpenTextFile("lines.txt");
    rest.ReadLine();
    EXPECT_EQ(rest.ReadAll(), "b\nc");
    EXPECT_EQ(rest.Line(), 3);
    // A mark at the very start and a two-byte character at the far end show that a long text
    // arrives whole; substr(3) leaves out the three bytes of the mark.
    const std::string big = "\xEF\xBB\xBF" + std::string(100000, 'x') + "\xC3\xA9";
    writeBytes(root_ / "big.txt", big);
    EXPECT_EQ(fso.OpenTextFile("big.txt").ReadAll(), big.substr(3));
}

TEST_F(Fso, AnInterruptedWriteLeavesTheOldFile) {
    FileSystemObject fso(root_);
    try {
        // The stream is destroyed while the exception unwinds, and in that case its destructor
        // stores nothing, so the old text stays.
        auto out = fso.CreateTextFile("a.txt");
        out.Write("half of the new");
        throw std::runtime_error("failure while writing");
    } catch (const std::runtime_error&) {
    }
    EXPECT_EQ(readBytes(root_ / "a.txt"), "alpha");
    // Nor may a temporary file stay behind in the folder.
    for (auto& e : fs::directory_iterator(root_)) EXPECT_NE(e.path().extension(), ".tmp") << e.path();
}

TEST(FsoNames, PathNameFunctions) {
    struct Case {
        const char* path;
        const char* fileName;
        const char* baseName;
        const char* extension;
        const char* parent;
    } cases[] = {
        {"C:\\site\\wwwroot\\index.html", "index.html", "index", "html", "C:\\site\\wwwroot"},
        {"/srv/site/docs/", "docs", "docs", "", "/srv/site"},
        {"/a.tar.gz", "a.tar.gz", "a.tar", "gz", "/"},
        {"name", "name", "name", "", ""},
        {"", "", "", "", ""},
        {"dir/sub\\file.TXT", "file.TXT", "file", "TXT", "dir/sub"},
    };
    // A separator at the end is ignored, so "/srv/site/docs/" is named "docs". Only the last dot
    // splits a name: "a.tar.gz" gives "a.tar" and "gz". A file directly below "/" has "/" as its
    // parent, while a bare name has none.
    for (auto& c : cases) {
        EXPECT_EQ(FileSystemObject::GetFileName(c.path), c.fileName) << c.path;
        EXPECT_EQ(FileSystemObject::GetBaseName(c.path), c.baseName) << c.path;
        EXPECT_EQ(FileSystemObject::GetExtensionName(c.path), c.extension) << c.path;
        EXPECT_EQ(FileSystemObject::GetParentFolderName(c.path), c.parent) << c.path;
    }
    EXPECT_EQ(FileSystemObject::BuildPath("/srv/site", "a.txt"), "/srv/site/a.txt");
    // The separators on both sides of the join collapse into one.
    EXPECT_EQ(FileSystemObject::BuildPath("/srv/site/", "/a.txt"), "/srv/site/a.txt");
    // A path written with backslashes is continued with a backslash.
    EXPECT_EQ(FileSystemObject::BuildPath("C:\\site", "a.txt"), "C:\\site\\a.txt");
    EXPECT_EQ(FileSystemObject::BuildPath("", "a.txt"), "a.txt");
}

// A file that cannot be opened because the process has no descriptor left says so: it is not
// refused as if its permissions forbade it.
TEST_F(Fso, RunningOutOfDescriptorsIsSaidAsSuch) {
    FileSystemObject fso(root_);
    rlimit before{};
    ASSERT_EQ(::getrlimit(RLIMIT_NOFILE, &before), 0);
    rlimit low = before;
    // Lowering the limit to at most 4096 keeps the loop below short. Only the soft limit changes,
    // so the old value can be set again without special rights.
    low.rlim_cur = std::min<rlim_t>(before.rlim_cur, 4096);
    ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &low), 0);
    std::vector<int> held;
    // Opens /dev/null until the system refuses, which leaves no descriptor for the file asked for
    // next. The count is a stop in case the limit does not take hold.
    for (int fd; (fd = ::open("/dev/null", O_RDONLY | O_CLOEXEC)) >= 0 && held.size() < 100000;) held.push_back(fd);
    std::string text;
    int number = 0;
    // The error is only noted here. The checks wait until the descriptors are released, so that
    // reporting a failure does not itself run short of them.
    try {
        fso.OpenTextFile("a.txt");
    } catch (const ComError& e) {
        number = e.number();
        text = e.description();
    }
    for (int fd : held) ::close(fd);
    ::setrlimit(RLIMIT_NOFILE, &before);
    EXPECT_EQ(number, 67);
    // The description must carry the system's own reason, whose text for this error begins with
    // "Too many".
    EXPECT_NE(text.find("Too many"), std::string::npos) << text;
    // The shortage leaves no trace in the object: once descriptors are free, the same call
    // succeeds.
    EXPECT_EQ(fso.OpenTextFile("a.txt").ReadAll(), "alpha");
}

// A file that a full disk cannot take is refused as the runtime refuses it, "Disk full", with the
// system's reason; the file stays as it was.
TEST(FsoFullDisk, WritesAreRefusedAsDiskFull) {
    platform::win32::testing::SmallDisk disk(2);
    // Where the small disk cannot be mounted, the test is skipped with the reason and does not
    // fail.
    if (!disk.mounted()) GTEST_SKIP() << disk.why();
    FileSystemObject fso(disk.path());
    // The file has to be written before the disk is filled, as there is no room for it afterwards.
    writeBytes(disk.path() / "old.txt", "old");
    ASSERT_TRUE(disk.fill());
    // A few bytes might still fit into space that old.txt already occupies; 65536 bytes do not.
    const std::string big(64 * 1024, 'b');
    struct Case {
        const char* name;
        std::function<void()> write;
        const char* file;
        const char* after;  // what the file holds afterwards; nullptr: it is not there
    } cases[] = {
        {"a new file", [&] {
             auto out = fso.CreateTextFile("new.txt");
             out.Write(big);
             out.Close();
         }, "new.txt", nullptr},
        {"a file written anew", [&] {
             auto out = fso.OpenTextFile("old.txt", IOMode::ForWriting);
             out.Write(big);
             out.Close();
         }, "old.txt", "old"},
        {"a file appended to", [&] {
             auto out = fso.OpenTextFile("old.txt", IOMode::ForAppending);
             out.Write(big);
             out.Close();
         }, "old.txt", "old"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        try {
            c.write();
            // Reached only when no error was raised. ADD_FAILURE records this and goes on, so the
            // state of the file is still checked.
            ADD_FAILURE() << "written on a full disk";
        } catch (const ComError& e) {
            EXPECT_EQ(e.number(), 61);
            EXPECT_EQ(e.description(), "Disk full (No space left on device)");
        }
        // Existing files must keep "old", with no part of the new text added, and the new file
        // must not be there at all, not even empty.
        if (c.after) {
            EXPECT_EQ(readBytes(disk.path() / c.file), c.after);
        } else {
            EXPECT_FALSE(fs::exists(disk.path() / c.file));
        }
    }
}
