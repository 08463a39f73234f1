// ProgramRun.h - how the backup and restore programs end: a refusal's cause on standard error,
// after everything said before it, and its exit code (Refusal.h).
#pragma once

#include <functional>
#include <string>

namespace tools::backup {

// Runs `work` with the umask 077 (what it writes holds the database password and the logins)
// and answers the program's exit code, writing "<program>: <cause>" for a refusal or failure.
int runToItsEnd(const std::string& program, const std::function<void()>& work);

}  // namespace tools::backup
