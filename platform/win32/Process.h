// Process.h - starting a program with an argument vector and waiting for it, within a time limit.
//
// Programs are started directly (posix_spawnp: the first argument names the program, looked up on
// PATH), never through a shell, so no text of an argument can change what runs. The program gets
// the caller's environment, current folder and standard handles, in a process group of its own;
// when the time limit passes, the whole group is killed and reaped.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace platform::win32 {

struct ProcessResult {
    int startError = 0;     // 0 when the program started; else the system's error number (errno)
    bool timedOut = false;  // the time limit passed and the program was killed
    int exitCode = -1;      // the exit code when it ended by itself; -1 otherwise
};

// Starts argv[0] with the arguments argv[1..] and blocks until it ends or `timeLimit` passes.
// An empty argv gives startError EINVAL.
ProcessResult runAndWait(const std::vector<std::string>& argv, std::chrono::milliseconds timeLimit);
// The same for a tool whose answer is what it prints: its standard output goes to the file
// `output` (created with mode 0600, or emptied), its standard input and error are /dev/null.
ProcessResult runAndWait(const std::vector<std::string>& argv, std::chrono::milliseconds timeLimit,
                         const std::filesystem::path& output);

// Whom a program started by runAs runs as, and with what.
struct Account {
    std::string name;  // its user name (its supplementary groups are this user's)
    unsigned uid = 0;
    unsigned gid = 0;
};
struct StartAs {
    std::optional<Account> account;        // the caller's own account when not given (root may give any)
    std::vector<std::string> environment;  // its whole environment, "NAME=value" each: nothing of the caller's
    std::filesystem::path folder;          // its current folder; empty: the caller's
};

// Starts the program named by its absolute path argv[0] (no PATH lookup: what runs is never a
// matter of the caller's PATH) as `how` says, its standard handles the caller's, and blocks until
// it ends or `timeLimit` passes (then its whole group is killed). A relative argv[0] gives
// startError EINVAL; an account that cannot be taken gives the system's error as startError.
ProcessResult runAs(const std::vector<std::string>& argv, std::chrono::milliseconds timeLimit, const StartAs& how);

// What a tool run for its answer may take and leave (runAndCapture).
struct OutputBounds {
    std::size_t maxOutput = 0;          // bytes of standard output taken; more stops the program
    std::uintmax_t maxFileBytes = 0;    // no file the program writes grows past this; 0: no bound
    std::filesystem::path tempFolder;   // its TMPDIR, TMP and TEMP; empty: the caller's
};

struct CapturedRun : ProcessResult {
    std::string output;       // standard output as it came, at most maxOutput bytes
    bool outputCut = false;   // more came: the program was stopped there and killed
};

// Runs the program named by its path argv[0] (no PATH lookup) with the arguments argv[1..], its
// standard input and error on /dev/null, its standard output read here while it runs and never
// held past `bounds.maxOutput`. The program runs in a process group of its own under the file
// size limit (a write past it fails, SIGXFSZ ending a program that does not handle it); at the
// time limit, or once its output passed the bound, the whole group is killed and reaped, as is
// anything of the group still running when the program itself has ended.
CapturedRun runAndCapture(const std::vector<std::string>& argv, std::chrono::milliseconds timeLimit,
                          const OutputBounds& bounds);

}  // namespace platform::win32
