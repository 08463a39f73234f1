// ProcessMark.cpp - the marks of processes, from /proc and /etc/machine-id.
#include "platform/win32/ProcessMark.h"

#include <signal.h>
#include <sys/types.h>
#include <unistd.h>

#include <cerrno>
#include <fstream>
#include <iterator>
#include <vector>

namespace platform::win32 {

namespace {

std::string firstLine(const char* file) {
    std::ifstream in(file, std::ios::binary);
    std::string line;
    std::getline(in, line);
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r' || line.back() == ' ')) line.pop_back();
    return line;
}

std::string machineId() {
    std::string id = firstLine("/etc/machine-id");
    return id.empty() ? firstLine("/var/lib/dbus/machine-id") : id;
}

// The process-id namespace's identity, such as "pid:[4026531836]".
std::string pidNamespace() {
    char buffer[128];
    const ssize_t n = ::readlink("/proc/self/ns/pid", buffer, sizeof buffer - 1);
    return n > 0 ? std::string(buffer, static_cast<std::size_t>(n)) : std::string();
}

// The start time of a process (clock ticks since the boot, field 22 of its stat); "" when there
// is no such process.
std::string startTime(long pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat", std::ios::binary);
    const std::string stat((std::istreambuf_iterator<char>(in)), {});
    // The command name (field 2) stands in parentheses and may hold anything, blanks included.
    const auto close = stat.rfind(')');
    if (close == std::string::npos) return "";
    std::size_t at = close + 1;
    for (int field = 3; field < 22; ++field) {
        at = stat.find(' ', at + 1);
        if (at == std::string::npos) return "";
    }
    const auto end = stat.find(' ', at + 1);
    return stat.substr(at + 1, end == std::string::npos ? std::string::npos : end - at - 1);
}

std::vector<std::string> parts(std::string_view mark) {
    std::vector<std::string> out;
    std::size_t from = 0;
    for (;;) {
        const auto slash = mark.find('/', from);
        out.emplace_back(mark.substr(from, slash == std::string_view::npos ? std::string_view::npos : slash - from));
        if (slash == std::string_view::npos) break;
        from = slash + 1;
    }
    return out;
}

}  // namespace

std::string computerName() {
    char buffer[32] = {};
    if (::gethostname(buffer, sizeof buffer - 1) != 0) return "";
    return std::string(buffer);
}

std::string currentProcessMark() {
    const long pid = static_cast<long>(::getpid());
    return machineId() + "/" + firstLine("/proc/sys/kernel/random/boot_id") + "/" + pidNamespace() + "/" +
           std::to_string(pid) + "/" + startTime(pid);
}

bool processKnownEnded(std::string_view mark) {
    const auto p = parts(mark);
    if (p.size() != 5) return false;
    const std::string machine = machineId();
    if (machine.empty() || p[0] != machine) return false;  // another machine: nothing known
    const std::string boot = firstLine("/proc/sys/kernel/random/boot_id");
    if (boot.empty() || p[1].empty()) return false;
    if (p[1] != boot) return true;  // it ran before this machine last started
    if (p[2].empty() || p[2] != pidNamespace() || p[4].empty()) return false;
    long pid = 0;
    for (char c : p[3]) {
        if (c < '0' || c > '9') return false;
        pid = pid * 10 + (c - '0');
        if (pid > 1L << 30) return false;
    }
    if (pid <= 0) return false;
    if (::kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH) return true;
    const std::string now = startTime(pid);
    return !now.empty() && now != p[4];  // that id belongs to a later process now
}

}  // namespace platform::win32
