// Process.h - starting a program with an argument vector and waiting for it, within a time limit.
//
// Programs are started directly (posix_spawnp: the first argument names the program, looked up on
// PATH), never through a shell, so no text of an argument can change what runs. The program gets
// the caller's environment, current folder and standard handles, in a process group of its own;
// when the time limit passes, the whole group is killed and reaped.
#pragma once

#include <chrono>
#include <filesystem>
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

}  // namespace platform::win32
