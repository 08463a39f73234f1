// ProgramRun.cpp - running a program to its end with its output kept.
#include "ProgramRun.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <iterator>
#include <thread>

namespace webhost::testing {

namespace fs = std::filesystem;

// Runs programs for tests and collects their exit code and output. runProgram forks a child in a
// process group of its own, sends its output to two files beside the working folder, polls until
// it ends or a minute has passed, then reads the files with fileText and removes them.
// ThrowawayUser builds on it: it adds and deletes a system account through runProgram, and
// prefixes command lines so that they run as that account.
std::string fileText(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

ThrowawayUser::ThrowawayUser() {
    if (::geteuid() != 0) return;
    static int made = 0;
    // The process number and the counter keep names apart between test processes and within one:
    // process 123456 gets vrxtest23456x1 for its first account and vrxtest23456x2 for its second.
    const std::string name = "vrxtest" + std::to_string(::getpid() % 100000) + "x" + std::to_string(++made);
    const Ran added = runProgram(fs::temp_directory_path(), {"/usr/sbin/useradd", "--system", "--no-create-home", "--shell",
                                                             "/usr/sbin/nologin", name});
    if (added.exitCode == 0) name_ = name;
}

ThrowawayUser::~ThrowawayUser() {
    if (!name_.empty()) runProgram(fs::temp_directory_path(), {"/usr/sbin/userdel", name_});
}

std::vector<std::string> ThrowawayUser::as(std::vector<std::string> argv) const {
    argv.insert(argv.begin(), {"/usr/sbin/runuser", "-u", name_, "--"});
    return argv;
}

std::string ThrowawayUser::cannotRun(const fs::path& program) const {
    // The check runs as the account itself, so the permissions of every folder above the program
    // count as well as its own.
    if (runProgram(fs::temp_directory_path(), as({"/usr/bin/test", "-x", program.string()})).exitCode == 0) return "";
    return "the account " + name_ + " cannot run " + program.string() +
           ": a folder above it may not be passed through by other accounts (clone the tree where they may)";
}

Ran runProgram(const fs::path& folder, const std::vector<std::string>& argv,
               const std::vector<std::pair<std::string, std::string>>& env) {
    const fs::path out = folder.string() + ".out", err = folder.string() + ".err";
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::setpgid(0, 0);
        // The files are opened before the chdir, so a relative folder still names the same place
        // as in the parent, which reads them later.
        const int o = ::open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        const int e = ::open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        ::dup2(o, 1);
        ::dup2(e, 2);
        if (::chdir(folder.c_str()) != 0) ::_exit(127);
        for (const auto& [name, value] : env) {
            if (value.empty()) ::unsetenv(name.c_str());
            else ::setenv(name.c_str(), value.c_str(), 1);
        }
        // execv does not search PATH, so argv[0] must be a path to the program; a relative one is
        // resolved from the new folder.
        std::vector<char*> args;
        for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
        args.push_back(nullptr);
        ::execv(args[0], args.data());
        ::_exit(127);
    }
    Ran ran;
    int status = 0;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(1);
    while (::waitpid(pid, &status, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() > deadline) {
            ::kill(-pid, SIGKILL);
            ::waitpid(pid, &status, 0);
            // Marks the time limit, so that exitCode keeps its -1 below.
            status = -1;
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    if (status != -1 && WIFEXITED(status)) ran.exitCode = WEXITSTATUS(status);
    ran.out = fileText(out);
    ran.err = fileText(err);
    fs::remove(out);
    fs::remove(err);
    return ran;
}

int freePort() {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    // The zeroed port asks the kernel to pick a free one, which getsockname then reads back.
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
    socklen_t n = sizeof a;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &n);
    ::close(fd);
    return ntohs(a.sin_port);
}

}  // namespace webhost::testing
