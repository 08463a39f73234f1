// Refusal.h - why the backup and restore programs stop, with the exit code that tells it.
//
// Every refusal names its cause and, where there is one, what mends it; it is raised before
// anything the program cannot put back has been changed, so the site stays as it was.
#pragma once

#include <stdexcept>
#include <string>

namespace tools::backup {

enum class ExitCode : int {
    Done = 0,
    CommandLine = 2,
    Installation = 3,  // the installation, its start-up file or its database cannot be read
    BackupUnfit = 4,   // the backup is missing, incomplete or of a format no step reads
    InUse = 5,         // a host or a program holds the installation
    Failed = 6,        // a step failed; what was there stays
    IndexFailed = 7,   // restored, but the search catalog was not rebuilt
};

class Refusal : public std::runtime_error {
public:
    Refusal(ExitCode code, const std::string& why) : std::runtime_error(why), code_(code) {}
    ExitCode code() const { return code_; }

private:
    ExitCode code_;
};

}  // namespace tools::backup
