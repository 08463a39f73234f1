// DocumentFile_test.cpp - document files read and written whole: the file's permissions kept, a
// link written through, a folder or a missing folder refused with the file as it was, a folder
// that admits no new file with a file that may be written, a document of the longest name saved,
// and reads of what is no file (a pipe, a device) or too large refused at once.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "editor/foundation/DocumentFile.h"

namespace scrivane {
namespace {

namespace fs = std::filesystem;
using modDocumentFile::ReadDocumentFile;
using modDocumentFile::WriteDocumentFile;

struct Folder {
    fs::path path = fs::temp_directory_path() / ("scrivane-docfile-" + std::to_string(::getpid()));
    Folder() {
        fs::remove_all(path);
        fs::create_directories(path);
    }
    ~Folder() {
        std::error_code ec;
        fs::permissions(path, fs::perms::owner_all, ec);
        fs::remove_all(path, ec);
    }
    fs::path put(const std::string& name, const std::string& text, mode_t mode = 0644) const {
        std::ofstream(path / name, std::ios::binary) << text;
        ::chmod((path / name).c_str(), mode);
        return path / name;
    }
    // Everything in the folder but the names given: no file is left behind by a write.
    std::size_t entries() const { return static_cast<std::size_t>(std::distance(fs::directory_iterator(path), {})); }
};

std::string Read(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

mode_t Mode(const fs::path& file) {
    struct stat info {};
    ::stat(file.c_str(), &info);
    return info.st_mode & 07777;
}

TEST(DocumentFile, WrittenWholeWithItsPermissionsAndThroughLinks) {
    const struct {
        const char* name;
        mode_t mode;
        bool link;      // the path written is a link to the file
        bool dangling;  // the link leads to a file not yet made
    } cases[] = {
        {"plain", 0644, false, false},
        {"private", 0600, false, false},
        {"group", 0664, false, false},
        {"linked", 0640, true, false},
        {"dangling", 0, true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Folder f;
        fs::path file = f.path / "page.html";
        if (!c.dangling) file = f.put("page.html", "<p>old</p>", c.mode);
        fs::path written = file;
        if (c.link) {
            written = f.path / "link.html";
            fs::create_symlink("page.html", written);
        }
        std::string error;
        ASSERT_TRUE(WriteDocumentFile(written.string(), "<p>new</p>", error)) << error;
        EXPECT_EQ(Read(file), "<p>new</p>");
        if (!c.dangling) {
            EXPECT_EQ(Mode(file), c.mode);
        }
        if (c.link) {
            EXPECT_TRUE(fs::is_symlink(written));
            EXPECT_EQ(fs::read_symlink(written), "page.html");
        }
        EXPECT_EQ(f.entries(), c.link ? 2u : 1u);
    }
}

TEST(DocumentFile, WhatCannotBeWrittenLeavesTheFileAsItWas) {
    Folder f;
    const fs::path file = f.put("page.html", "<p>old</p>");
    fs::create_directories(f.path / "folder.html");
    const struct {
        fs::path target;
        const char* reason;
    } cases[] = {
        {f.path / "folder.html", "folder"},
        {f.path / "no" / "such.html", "No such file"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.target);
        std::string error;
        EXPECT_FALSE(WriteDocumentFile(c.target.string(), "<p>new</p>", error));
        EXPECT_NE(error.find(c.reason), std::string::npos) << error;
    }
    EXPECT_EQ(Read(file), "<p>old</p>");
    EXPECT_TRUE(fs::is_directory(f.path / "folder.html"));
    EXPECT_FALSE(fs::exists(f.path / "no"));
    EXPECT_EQ(f.entries(), 2u);
}

// A folder the user may not add files to: a file the user may write is rewritten in place, one
// the user may not write stays as it was. Root may write everywhere, so the writes run as an
// unprivileged user in a child process there.
TEST(DocumentFile, AFolderThatAdmitsNoNewFile) {
    Folder f;
    const fs::path open = f.put("open.html", "<p>old</p>", 0666);
    const fs::path shut = f.put("shut.html", "<p>old</p>", 0644);
    const bool root = ::geteuid() == 0;
    if (!root) ::chmod(shut.c_str(), 0444);
    ::chmod(f.path.c_str(), 0755 & ~(root ? 0 : 0200));
    // The unprivileged user passes through this run's own temporary folders to reach the files.
    if (root)
        for (fs::path p = f.path.parent_path(); p.has_relative_path(); p = p.parent_path()) {
            struct stat info {};
            if (::stat(p.c_str(), &info) == 0 && !(info.st_mode & S_IXOTH)) ::chmod(p.c_str(), (info.st_mode & 07777) | S_IXOTH);
        }
    auto write = [&](const fs::path& file) {
        const pid_t child = ::fork();
        if (child == 0) {
            if (root && (::setgid(65534) != 0 || ::setuid(65534) != 0)) ::_exit(3);
            std::string error;
            const bool written = WriteDocumentFile(file.string(), "<p>new</p>", error);
            if (!written) std::fprintf(stderr, "%s: %s\n", file.c_str(), error.c_str());
            ::_exit(written ? 0 : 1);
        }
        int status = 0;
        ::waitpid(child, &status, 0);
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    };
    EXPECT_EQ(write(open), 0);
    EXPECT_EQ(Read(open), "<p>new</p>");
    EXPECT_EQ(Mode(open), 0666u);
    EXPECT_EQ(write(shut), 1);
    EXPECT_EQ(Read(shut), "<p>old</p>");
    EXPECT_EQ(f.entries(), 2u);
}

// Whatever the document's name, up to the longest a file may have, the work file beside it has a
// name the folder takes, and nothing is left of it.
TEST(DocumentFile, ADocumentOfTheLongestNameIsSaved) {
    for (std::size_t length : {10u, 237u, 238u, 240u, 250u, 255u}) {
        SCOPED_TRACE(length);
        Folder f;
        const std::string name = std::string(length - 5, 'n') + ".html";
        const fs::path file = f.put(name, "<p>old</p>");
        std::string error;
        ASSERT_TRUE(WriteDocumentFile(file.string(), "<p>new</p>", error)) << error;
        EXPECT_EQ(Read(file), "<p>new</p>");
        EXPECT_EQ(f.entries(), 1u);
    }
    // A name of characters of several bytes is shortened between characters, never inside one.
    Folder f;
    std::string name;
    while (name.size() + 2 <= 250) name += "\xC3\xA9";
    const fs::path file = f.put(name + ".html", "<p>old</p>");
    std::string error;
    ASSERT_TRUE(WriteDocumentFile(file.string(), "<p>neu</p>", error)) << error;
    EXPECT_EQ(Read(file), "<p>neu</p>");
    EXPECT_EQ(f.entries(), 1u);
}

TEST(DocumentFile, ReadWholeOrNotAtAll) {
    Folder f;
    const fs::path file = f.put("page.html", std::string("<p>\0bytes</p>", 13));
    fs::create_directories(f.path / "folder.html");
    ASSERT_EQ(::mkfifo((f.path / "pipe.html").c_str(), 0600), 0);
    // Larger than the editor takes; sparse, so it costs no room on the disk.
    const fs::path huge = f.put("huge.html", "");
    fs::resize_file(huge, (std::uintmax_t(64) << 20) + 1);
    const struct {
        fs::path path;
        bool read;
        const char* reason;
    } cases[] = {
        {file, true, ""},
        {f.path / "folder.html", false, "folder"},
        {f.path / "missing.html", false, "No such file"},
        {f.path / "pipe.html", false, "it is a named pipe, not a file"},
        {"/dev/zero", false, "it is a device, not a file"},
        {huge, false, "it is larger than the 67108864 bytes that are read of a file"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        std::string bytes = "kept", error;
        EXPECT_EQ(ReadDocumentFile(c.path.string(), bytes, error), c.read);
        if (c.read) {
            EXPECT_EQ(bytes, std::string("<p>\0bytes</p>", 13));
        } else {
            EXPECT_EQ(bytes, "kept");
            EXPECT_NE(error.find(c.reason), std::string::npos) << error;
        }
    }
}

// A save keeps the file's line breaks, whatever the editor's text breaks its lines with; a new
// file gets LF. The text typed into a preformatted block keeps its lines, in the file's breaks.
TEST(DocumentFile, ASaveKeepsTheFilesLineBreaks) {
    Folder f;
    const std::string text = "<html>\r\n<body><pre>one\ntwo\r\nthree\rfour</pre>\r\n</body>\r\n</html>\r\n";
    const struct {
        const char* how;
        const char* before;  // null: no file yet
        std::string saved;
    } cases[] = {
        {"LF", "<p>old</p>\n<p>lines</p>\n", "<html>\n<body><pre>one\ntwo\nthree\rfour</pre>\n</body>\n</html>\n"},
        {"CR LF", "<p>old</p>\r\n<p>lines</p>\n",
         "<html>\r\n<body><pre>one\r\ntwo\r\nthree\rfour</pre>\r\n</body>\r\n</html>\r\n"},
        {"no line break", "<p>old</p>", "<html>\n<body><pre>one\ntwo\nthree\rfour</pre>\n</body>\n</html>\n"},
        {"a new file", nullptr, "<html>\n<body><pre>one\ntwo\nthree\rfour</pre>\n</body>\n</html>\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.how);
        const fs::path file = f.path / "page.html";
        fs::remove(file);
        if (c.before) f.put("page.html", c.before);
        std::string error;
        ASSERT_TRUE(modDocumentFile::SaveDocumentFile(file.string(), text, error)) << error;
        EXPECT_EQ(Read(file), c.saved);
    }
}

// A text written back without a line break at its end (an XML document) ends with one where the
// file's last line had one, in the file's kind; a file without keeps none, a new file gets none.
TEST(DocumentFile, ASaveKeepsTheFilesLastLineBreak) {
    Folder f;
    const std::string text = "<?xml version=\"1.0\"?>\r\n<a>x</a>";
    const struct {
        const char* before;  // null: no file yet
        std::string saved;
    } cases[] = {
        {"<a/>\n", "<?xml version=\"1.0\"?>\n<a>x</a>\n"},
        {"<?xml version=\"1.0\"?>\r\n<a/>\r\n", "<?xml version=\"1.0\"?>\r\n<a>x</a>\r\n"},
        {"<?xml version=\"1.0\"?>\n<a/>", "<?xml version=\"1.0\"?>\n<a>x</a>"},
        {nullptr, "<?xml version=\"1.0\"?>\n<a>x</a>"},
    };
    for (const auto& c : cases) {
        const fs::path file = f.path / "doc.xml";
        fs::remove(file);
        if (c.before) f.put("doc.xml", c.before);
        std::string error;
        ASSERT_TRUE(modDocumentFile::SaveDocumentFile(file.string(), text, error)) << error;
        EXPECT_EQ(Read(file), c.saved) << (c.before ? c.before : "a new file");
    }
}

}  // namespace
}  // namespace scrivane
