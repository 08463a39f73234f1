// ExecAndWait.cpp - modExecAndWait over the platform's process start.
#include "editor/foundation/ExecAndWait.h"

#include <cerrno>

#include "platform/win32/Process.h"

namespace scrivane::modExecAndWait {

int ExecAndWait(const std::vector<std::string>& argv, std::chrono::milliseconds timeLimit) {
    auto r = platform::win32::runAndWait(argv, timeLimit);
    if (r.startError != 0) return r.startError;
    if (r.timedOut) return ETIMEDOUT;
    return 0;
}

}  // namespace scrivane::modExecAndWait
