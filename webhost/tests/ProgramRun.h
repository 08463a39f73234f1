// ProgramRun.h - a program started by a test as a user starts it from a shell, run to its end.
#pragma once

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

namespace webhost::testing {

struct Ran {
    int exitCode = -1;  // -1: killed at the time limit, or ended by a signal
    std::string out, err;
};

// Runs argv in `folder` with the variables `env` set (an empty value unsets one), without a
// shell, for at most a minute (then its whole process group is killed); its output goes through
// files beside the folder.
Ran runProgram(const std::filesystem::path& folder, const std::vector<std::string>& argv,
               const std::vector<std::pair<std::string, std::string>>& env = {});

// A system account of its own for a test run as root (an ordinary user, as a service runs as),
// removed with the object; empty name when it could not be made (or the test is not root).
class ThrowawayUser {
public:
    ThrowawayUser();
    ~ThrowawayUser();
    ThrowawayUser(const ThrowawayUser&) = delete;
    ThrowawayUser& operator=(const ThrowawayUser&) = delete;
    const std::string& name() const { return name_; }
    // argv run as this account (runuser -u NAME -- argv...).
    std::vector<std::string> as(std::vector<std::string> argv) const;
    // Why this account cannot run `program` (a folder above it it may not pass through, as below
    // a folder of mode 0700), or empty when it can.
    std::string cannotRun(const std::filesystem::path& program) const;

private:
    std::string name_;
};

// A port of 127.0.0.1 that is free now (for a program told its port on its command line).
int freePort();

// The bytes of a file; empty when it cannot be read.
std::string fileText(const std::filesystem::path& path);

}  // namespace webhost::testing
