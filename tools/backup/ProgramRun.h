// ProgramRun.h - how the backup and restore programs end: a refusal's cause on standard error,
// after everything said before it, and its exit code (Refusal.h).
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace tools::backup {

// An option "--name value" of a program's command line and where its value goes.
struct Option {
    const char* name;
    std::string* value;
    bool required = false;
};

// Reads the command line: "--help" (or "-h") alone prints `usage` and answers 0; an unknown
// option, one without its value, or a required one missing prints `usage` on standard error and
// answers 2; nullopt when the program goes on.
std::optional<int> readCommandLine(int argc, char** argv, const char* usage, const std::vector<Option>& options);

// Runs `work` with the umask 077 (what it writes holds the database password and the logins)
// and answers the program's exit code, writing "<program>: <cause>" for a refusal or failure.
int runToItsEnd(const std::string& program, const std::function<void()>& work);

}  // namespace tools::backup
