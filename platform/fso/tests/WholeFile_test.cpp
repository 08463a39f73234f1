// WholeFile_test.cpp - the read of a file a user names: a regular file whole or by its start,
// and a folder, a pipe no program writes to, a device without end, a socket, a missing file and
// a file past the bound each refused at once with what it is.
#include "platform/fso/WholeFile.h"

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;
using namespace platform::fso;

namespace {

// The folder is named by the process id alone, so a second Scratch alive in the same process would
// empty the first one's folder. Each test holds just one, gone before the next test begins.
struct Scratch {
    fs::path path = fs::temp_directory_path() / ("vorpix-whole-file-" + std::to_string(::getpid()));
    Scratch() {
        fs::remove_all(path);
        fs::create_directories(path);
    }
    ~Scratch() { fs::remove_all(path); }
    std::string put(const std::string& name, const std::string& text) const {
        // Binary mode keeps the bytes as given. The unnamed stream is closed at the end of this
        // statement, so the file is complete when its path is returned.
        std::ofstream(path / name, std::ios::binary) << text;
        return (path / name).string();
    }
};

}  // namespace

TEST(WholeFile, OnlyARegularFileWithinTheBoundIsRead) {
    Scratch s;
    // The length is given because a plain literal would end at the zero byte: 3 + 1 + 5 + 4 = 13
    // bytes.
    const std::string page = s.put("page.html", std::string("<p>\0bytes</p>", 13));
    const std::string big = s.put("big.html", std::string(1000, 'b'));
    const std::string pipe = (s.path / "pipe").string();
    // Nothing ever opens the pipe for writing. An ordinary blocking open for reading would wait
    // for a writer, so a wrong order of checks would show as a test that hangs.
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    // A socket bound in the folder, its file left there.
    const std::string socket = (s.path / "socket").string();
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // sun_path is a small array of fixed size; snprintf stays within it and ends the text with a
    // zero.
    std::snprintf(address.sun_path, sizeof address.sun_path, "%s", socket.c_str());
    ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    fs::create_symlink(page, s.path / "link.html");
    struct Case {
        const char* what;
        std::string path;
        // The bound is inclusive: the file of 1000 bytes is read with 1000 here and refused with
        // 999.
        std::uint64_t largest;
        bool read;
        // Just the beginning of the expected error, and unused for a case that is read.
        std::string says;
    } cases[] = {
        {"a file", page, kLargestEditable, true, ""},
        {"a file of any size", page, kAnySize, true, ""},
        {"a link to a file", (s.path / "link.html").string(), kLargestEditable, true, ""},
        {"a file at the bound", big, 1000, true, ""},
        {"a file past the bound", big, 999, false, "it is larger than the 999 bytes that are read of a file"},
        {"a file of /proc, which says it is empty", "/proc/self/status", kLargestEditable, true, ""},
        {"a file of /proc past the bound", "/proc/self/status", 10, false, "it is larger than the 10 bytes"},
        {"a folder", s.path.string(), kLargestEditable, false, "it is a folder"},
        {"a pipe nobody writes to", pipe, kLargestEditable, false, "it is a named pipe, not a file"},
        {"a device without end", "/dev/zero", kAnySize, false, "it is a device, not a file"},
        {"a socket", socket, kLargestEditable, false, "it is a socket, not a file"},
        {"a missing file", (s.path / "missing.html").string(), kLargestEditable, false, "No such file or directory"},
    };
    for (const auto& c : cases) {
        // A marker no file here contains, which shows whether the call touched its output: a read
        // must replace it, a refusal must leave it.
        std::string bytes = "kept", error;
        EXPECT_EQ(ReadWholeFile(c.path, bytes, error, c.largest), c.read) << c.what << ": " << error;
        if (c.read) {
            // The text of /proc/self/status differs from run to run, so the table asks only that
            // something was read; exact bytes are compared after the loop.
            EXPECT_NE(bytes, "kept") << c.what;
            EXPECT_EQ(error, "") << c.what;
        } else {
            EXPECT_EQ(bytes, "kept") << c.what;
            // rfind from position 0 can match only at the start, so this is a "begins with" test.
            EXPECT_EQ(error.rfind(c.says, 0), 0u) << c.what << ": " << error;
        }
    }
    std::string bytes, error;
    // Called without a bound, so this also covers the default argument.
    ASSERT_TRUE(ReadWholeFile(page, bytes, error));
    EXPECT_EQ(bytes, std::string("<p>\0bytes</p>", 13));
    ::close(fd);
}

TEST(WholeFile, TheStartOfAFileAndNothingOfWhatIsNoFile) {
    Scratch s;
    const std::string page = s.put("page.html", "0123456789");
    // A count past the end is no error: 100 asked of 10 bytes gives those 10. /dev/zero could
    // supply its 4 bytes and is refused all the same, with the output left as it was.
    struct Case {
        std::string path;
        std::size_t count;
        bool read;
        std::string bytes;
    } cases[] = {
        {page, 4, true, "0123"},
        {page, 10, true, "0123456789"},
        {page, 100, true, "0123456789"},
        {"/dev/zero", 4, false, "kept"},
        {s.path.string(), 4, false, "kept"},
    };
    for (const auto& c : cases) {
        std::string bytes = "kept", error;
        EXPECT_EQ(ReadFileStart(c.path, c.count, bytes, error), c.read) << c.path << ": " << error;
        EXPECT_EQ(bytes, c.bytes) << c.path;
    }
}
