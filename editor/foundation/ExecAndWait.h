// ExecAndWait.h - modExecAndWait: starting a program and waiting for it to end.
//
// The program and its arguments are given as a vector and started directly, never through a
// shell, so no argument text (a path with blanks or quotes, say) can change what runs. The wait
// has a time limit: a program that has not ended by then is killed.
#pragma once

#include <chrono>
#include <string>
#include <vector>

namespace scrivane::modExecAndWait {

inline constexpr std::chrono::milliseconds kDefaultTimeLimit{60'000};

// 0 once the program has ended (whatever its exit code); the system's error number at once when it
// cannot be started; ETIMEDOUT when it had to be killed at the time limit.
int ExecAndWait(const std::vector<std::string>& argv, std::chrono::milliseconds timeLimit = kDefaultTimeLimit);

}  // namespace scrivane::modExecAndWait
