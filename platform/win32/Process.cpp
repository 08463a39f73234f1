// Process.cpp - posix_spawnp, a polling wait and a kill of the process group at the time limit;
// for a tool's answer read through a pipe, fork and exec with the child's limits set in between.
#include "platform/win32/Process.h"

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <grp.h>
#include <poll.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char** environ;

namespace platform::win32 {

namespace {

// The texts as the system takes an argument or environment vector: their C strings, then null.
std::vector<char*> pointersTo(const std::vector<std::string>& texts) {
    std::vector<char*> pointers;
    for (const auto& t : texts) pointers.push_back(const_cast<char*>(t.c_str()));
    pointers.push_back(nullptr);
    return pointers;
}

// Waits for the program `pid` to end, polling, and kills its whole group at the time limit.
void waitOrKill(pid_t pid, std::chrono::milliseconds timeLimit, ProcessResult& result) {
    using clock = std::chrono::steady_clock;
    const auto deadline = clock::now() + timeLimit;
    auto pause = std::chrono::milliseconds(1);
    for (;;) {
        int status = 0;
        pid_t done = waitpid(pid, &status, WNOHANG);
        if (done == pid) {
            if (WIFEXITED(status)) result.exitCode = WEXITSTATUS(status);
            return;
        }
        if (done < 0 && errno != EINTR) return;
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
}

ProcessResult run(const std::vector<std::string>& argv, std::chrono::milliseconds timeLimit,
                  const posix_spawn_file_actions_t* actions) {
    ProcessResult result;
    if (argv.empty() || argv[0].empty()) {
        result.startError = EINVAL;
        return result;
    }
    std::vector<char*> args = pointersTo(argv);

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
    waitOrKill(pid, timeLimit, result);
    return result;
}

void closeFd(int& fd) {
    if (fd >= 0) ::close(fd);
    fd = -1;
}

// The caller's environment with the temporary folder's variables naming `folder` (when given).
std::vector<std::string> environmentWith(const std::filesystem::path& folder) {
    std::vector<std::string> env;
    for (char** e = environ; e && *e; ++e) {
        const std::string_view v(*e);
        if (!folder.empty() && (v.starts_with("TMPDIR=") || v.starts_with("TMP=") || v.starts_with("TEMP="))) continue;
        env.emplace_back(v);
    }
    if (!folder.empty())
        for (const char* name : {"TMPDIR=", "TMP=", "TEMP="}) env.push_back(name + folder.string());
    return env;
}

}  // namespace

CapturedRun runAndCapture(const std::vector<std::string>& argv, std::chrono::milliseconds timeLimit,
                          const OutputBounds& bounds) {
    CapturedRun result;
    if (argv.empty() || argv[0].empty()) {
        result.startError = EINVAL;
        return result;
    }
    // Everything the child needs is made before the fork: between fork and exec it may only make
    // system calls.
    std::vector<char*> args = pointersTo(argv);
    const std::vector<std::string> env = environmentWith(bounds.tempFolder);
    std::vector<char*> envp = pointersTo(env);
    rlimit fileSize{};
    fileSize.rlim_cur = fileSize.rlim_max = static_cast<rlim_t>(bounds.maxFileBytes);
    struct sigaction byDefault {};
    byDefault.sa_handler = SIG_DFL;
    sigset_t noSignals;
    sigemptyset(&noSignals);

    int out[2] = {-1, -1}, report[2] = {-1, -1};
    if (::pipe2(out, O_CLOEXEC) != 0 || ::pipe2(report, O_CLOEXEC) != 0) {
        result.startError = errno;
        for (int* fd : {&out[0], &out[1], &report[0], &report[1]}) closeFd(*fd);
        return result;
    }
    int devNull = ::open("/dev/null", O_RDWR | O_CLOEXEC);
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::setpgid(0, 0);
        bool ready = devNull >= 0 && ::dup2(devNull, 0) == 0 && ::dup2(out[1], 1) == 1 && ::dup2(devNull, 2) == 2;
        if (ready && bounds.maxFileBytes > 0) ready = ::setrlimit(RLIMIT_FSIZE, &fileSize) == 0;
        if (ready) {
            ::sigaction(SIGPIPE, &byDefault, nullptr);
            ::sigaction(SIGXFSZ, &byDefault, nullptr);
            ::sigprocmask(SIG_SETMASK, &noSignals, nullptr);
            ::execve(args[0], args.data(), envp.data());
        }
        int why = errno;
        [[maybe_unused]] auto written = ::write(report[1], &why, sizeof why);
        ::_exit(127);
    }
    const int forkError = errno;
    closeFd(out[1]);
    closeFd(report[1]);
    closeFd(devNull);
    if (pid < 0) {
        closeFd(out[0]);
        closeFd(report[0]);
        result.startError = forkError;
        return result;
    }
    ::setpgid(pid, pid);  // as the child does: the group stands before anything could kill it
    // The report pipe closes at the exec; an error number before that says why it failed.
    int childError = 0;
    ssize_t got;
    while ((got = ::read(report[0], &childError, sizeof childError)) < 0 && errno == EINTR) {
    }
    closeFd(report[0]);
    auto reap = [pid](int* status) {
        int ignored = 0;
        while (::waitpid(pid, status ? status : &ignored, 0) < 0 && errno == EINTR) {
        }
    };
    if (got == static_cast<ssize_t>(sizeof childError)) {
        closeFd(out[0]);
        reap(nullptr);
        result.startError = childError ? childError : ENOEXEC;
        return result;
    }

    // The program is looked at without being reaped, so that its group cannot pass to another
    // while anything of it may still be killed.
    auto ended = [pid] {
        siginfo_t info{};
        return ::waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOHANG | WNOWAIT) == 0 && info.si_pid == pid;
    };
    using clock = std::chrono::steady_clock;
    const auto deadline = clock::now() + timeLimit;
    ::fcntl(out[0], F_SETFL, ::fcntl(out[0], F_GETFL) | O_NONBLOCK);
    char buffer[65536];
    bool outputOpen = true;
    // Reads what is there; false once the output is over or cut.
    auto take = [&] {
        for (;;) {
            const ssize_t n = ::read(out[0], buffer, sizeof buffer);
            if (n < 0 && errno == EINTR) continue;
            if (n < 0 && errno == EAGAIN) return true;
            if (n <= 0) return outputOpen = false;  // the program (and all it started) closed it
            const std::size_t got = static_cast<std::size_t>(n);
            if (bounds.maxOutput > 0 && result.output.size() + got > bounds.maxOutput) {
                result.output.append(buffer, bounds.maxOutput - result.output.size());
                result.outputCut = true;
                return outputOpen = false;
            }
            result.output.append(buffer, got);
        }
    };
    for (;;) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - clock::now());
        if (left.count() <= 0) {
            result.timedOut = true;
            break;
        }
        if (outputOpen) {
            // A short wait: a program that ended may have left something of its group holding
            // its output open.
            pollfd ready{out[0], POLLIN, 0};
            const int polled = ::poll(&ready, 1, static_cast<int>(std::min<long long>(left.count() + 1, 50)));
            if (polled > 0) {
                take();
                continue;
            }
            if (ended()) {
                take();
                break;
            }
        } else {
            if (result.outputCut || ended()) break;
            std::this_thread::sleep_for(std::min<clock::duration>(std::chrono::milliseconds(5), deadline - clock::now()));
        }
    }
    closeFd(out[0]);
    ::kill(-pid, SIGKILL);  // the group: what the program left running, or the program itself
    int status = 0;
    reap(&status);
    if (!result.timedOut && !result.outputCut && WIFEXITED(status)) result.exitCode = WEXITSTATUS(status);
    return result;
}

ProcessResult runAs(const std::vector<std::string>& argv, std::chrono::milliseconds timeLimit, const StartAs& how) {
    ProcessResult result;
    if (argv.empty() || argv[0].empty() || !std::filesystem::path(argv[0]).is_absolute()) {
        result.startError = EINVAL;
        return result;
    }
    // Made before the fork: between fork and exec the child only makes system calls.
    std::vector<char*> args = pointersTo(argv);
    std::vector<char*> envp = pointersTo(how.environment);
    std::vector<gid_t> groups;
    if (how.account) {
        int count = 32;
        groups.resize(static_cast<std::size_t>(count));
        if (::getgrouplist(how.account->name.c_str(), how.account->gid, groups.data(), &count) < 0) {
            groups.resize(static_cast<std::size_t>(count));
            if (::getgrouplist(how.account->name.c_str(), how.account->gid, groups.data(), &count) < 0) count = 0;
        }
        groups.resize(static_cast<std::size_t>(std::max(count, 0)));
        if (groups.empty()) groups.push_back(how.account->gid);
    }
    const std::string folder = how.folder.string();
    int report[2] = {-1, -1};
    if (::pipe2(report, O_CLOEXEC) != 0) {
        result.startError = errno;
        return result;
    }
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::setpgid(0, 0);
        bool ready = true;
        if (how.account)
            ready = ::setgroups(groups.size(), groups.data()) == 0 && ::setgid(how.account->gid) == 0 &&
                    ::setuid(how.account->uid) == 0;
        if (ready && !folder.empty()) ready = ::chdir(folder.c_str()) == 0;
        if (ready) ::execve(args[0], args.data(), envp.data());
        int why = errno;
        [[maybe_unused]] auto written = ::write(report[1], &why, sizeof why);
        ::_exit(127);
    }
    const int forkError = errno;
    closeFd(report[1]);
    if (pid < 0) {
        closeFd(report[0]);
        result.startError = forkError;
        return result;
    }
    ::setpgid(pid, pid);
    int childError = 0;
    ssize_t got;
    while ((got = ::read(report[0], &childError, sizeof childError)) < 0 && errno == EINTR) {
    }
    closeFd(report[0]);
    if (got == static_cast<ssize_t>(sizeof childError)) {
        int status = 0;
        while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
        result.startError = childError ? childError : ENOEXEC;
        return result;
    }
    waitOrKill(pid, timeLimit, result);
    return result;
}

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
