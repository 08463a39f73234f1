// Process.cpp - posix_spawnp, a polling wait and a kill of the process group at the time limit.
#include "platform/win32/Process.h"

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char** environ;

namespace platform::win32 {

namespace {

ProcessResult run(const std::vector<std::string>& argv, std::chrono::milliseconds timeLimit,
                  const posix_spawn_file_actions_t* actions) {
    ProcessResult result;
    if (argv.empty() || argv[0].empty()) {
        result.startError = EINVAL;
        return result;
    }
    std::vector<char*> args;
    for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);

    posix_spawnattr_t attr;
    posix_spawnattr_init(&attr);
    posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETPGROUP);
    posix_spawnattr_setpgroup(&attr, 0);
    pid_t pid = 0;
    int rc = posix_spawnp(&pid, args[0], actions, &attr, args.data(), environ);
    posix_spawnattr_destroy(&attr);
    if (rc != 0) {
        result.startError = rc;
        return result;
    }

    using clock = std::chrono::steady_clock;
    const auto deadline = clock::now() + timeLimit;
    auto pause = std::chrono::milliseconds(1);
    for (;;) {
        int status = 0;
        pid_t done = waitpid(pid, &status, WNOHANG);
        if (done == pid) {
            if (WIFEXITED(status)) result.exitCode = WEXITSTATUS(status);
            return result;
        }
        if (done < 0 && errno != EINTR) return result;
        auto now = clock::now();
        if (now >= deadline) break;
        std::this_thread::sleep_for(std::min<clock::duration>(pause, deadline - now));
        if (pause < std::chrono::milliseconds(50)) pause *= 2;
    }
    result.timedOut = true;
    kill(-pid, SIGKILL);
    kill(pid, SIGKILL);
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    return result;
}

}  // namespace

ProcessResult runAndWait(const std::vector<std::string>& argv, std::chrono::milliseconds timeLimit) {
    return run(argv, timeLimit, nullptr);
}

ProcessResult runAndWait(const std::vector<std::string>& argv, std::chrono::milliseconds timeLimit,
                         const std::filesystem::path& output) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    ProcessResult result = run(argv, timeLimit, &actions);
    posix_spawn_file_actions_destroy(&actions);
    return result;
}

}  // namespace platform::win32
