// Programs.cpp - fixed places, fixed environment, and the password file.
#include "tools/backup/Programs.h"

#include <fcntl.h>
#include <pwd.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <iostream>

#include "platform/ado/ToolConnection.h"
#include "platform/com/ComError.h"
#include "tools/backup/Refusal.h"

namespace tools::backup {

namespace fs = std::filesystem;

namespace {
bool runnable(const fs::path& p) { return ::access(p.c_str(), X_OK) == 0; }
}  // namespace

// Gathers the program from each version folder that has it and picks the highest version; the
// general folders are tried in order when there is none.
fs::path postgresProgram(const std::string& name) {
    std::vector<std::pair<int, fs::path>> found;
    std::error_code ec;
    // A missing folder sets `ec`, so the loop does not run and the search goes on below.
    for (fs::directory_iterator it("/usr/lib/postgresql", ec), end; !ec && it != end; it.increment(ec)) {
        const std::string version = it->path().filename().string();
        // Names with anything but digits, such as "9.6", are passed over, which also keeps stoi
        // from meeting text it cannot read.
        if (version.empty() || !std::all_of(version.begin(), version.end(), [](char c) { return c >= '0' && c <= '9'; }))
            continue;
        const fs::path p = it->path() / "bin" / name;
        if (runnable(p)) found.emplace_back(std::stoi(version), p);
    }
    // Pairs compare by their number first, so 16 beats 9, where comparing the names as text would
    // choose 9.
    if (!found.empty()) return std::max_element(found.begin(), found.end())->second;
    for (const char* folder : {"/usr/bin", "/usr/local/bin", "/usr/local/pgsql/bin"})
        if (runnable(fs::path(folder) / name)) return fs::path(folder) / name;
    throw Refusal(ExitCode::Failed, name + " is not installed (the Debian package postgresql-client has it)");
}

fs::path systemProgram(const std::string& name) {
    for (const char* folder : {"/usr/bin", "/bin"})
        if (runnable(fs::path(folder) / name)) return fs::path(folder) / name;
    throw Refusal(ExitCode::Failed, name + " is not installed in /usr/bin or /bin");
}

std::optional<platform::win32::Account> accountNamed(const std::string& name) {
    struct passwd entry {};
    struct passwd* found = nullptr;
    char buffer[4096];
    // An unknown name is no error to getpwnam_r: it returns 0 and leaves `found` null, so both are
    // tested.
    if (::getpwnam_r(name.c_str(), &entry, buffer, sizeof buffer, &found) != 0 || !found) return std::nullopt;
    return platform::win32::Account{found->pw_name, found->pw_uid, found->pw_gid};
}

// Falls back to the number as text, so the caller gets something to print for an account that has
// been deleted.
std::string accountName(unsigned uid) {
    struct passwd entry {};
    struct passwd* found = nullptr;
    char buffer[4096];
    if (::getpwuid_r(uid, &entry, buffer, sizeof buffer, &found) == 0 && found) return found->pw_name;
    return std::to_string(uid);
}

std::vector<std::string> programEnvironment(const std::optional<platform::win32::Account>& account,
                                            const std::vector<std::string>& extra) {
    std::vector<std::string> env = {"PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin", "LC_ALL=C.UTF-8"};
    // The entry is looked up by uid, so HOME, USER and LOGNAME all come from one account; when
    // there is no entry, the three are left out.
    const unsigned uid = account ? account->uid : ::geteuid();
    struct passwd entry {};
    struct passwd* found = nullptr;
    char buffer[4096];
    if (::getpwuid_r(uid, &entry, buffer, sizeof buffer, &found) == 0 && found) {
        env.push_back(std::string("HOME=") + found->pw_dir);
        env.push_back(std::string("USER=") + found->pw_name);
        env.push_back(std::string("LOGNAME=") + found->pw_name);
    }
    env.insert(env.end(), extra.begin(), extra.end());
    return env;
}

void runProgram(const std::vector<std::string>& argv, const platform::win32::StartAs& how, const std::string& what) {
    // What was said comes before what the program says.
    std::cout.flush();
    // The started program may write to the same terminal or log, so text still buffered here would
    // appear after its messages.
    std::cerr.flush();
    // A dump or a restore of a large database may take hours: the wait is the program's own.
    const auto result = platform::win32::runAs(argv, std::chrono::hours(24 * 7), how);
    // A failed start is told apart from a failed run: here startError is an errno value and the
    // program has printed nothing.
    if (result.startError != 0)
        throw Refusal(ExitCode::Failed, what + " could not be started (" + argv[0] + ": " + std::strerror(result.startError) + ")");
    if (result.exitCode != 0)
        throw Refusal(ExitCode::Failed, what + " failed (" + fs::path(argv[0]).filename().string() + " ended with " +
                                            (result.exitCode < 0 ? std::string("a signal") : "exit code " + std::to_string(result.exitCode)) +
                                            ", its messages above)");
}

void runPostgresProgram(const std::string& name, std::vector<std::string> args, const platform::ado::DataSource& source,
                        const fs::path& privateFolder, const std::string& what) {
    platform::ado::ToolConnection tool;
    try {
        tool = platform::ado::toolConnection(source);
    } catch (const platform::com::ComError& e) {
        // Turned into a Refusal so that the program ends with the exit code for a faulty
        // installation rather than the general one.
        throw Refusal(ExitCode::Installation, "the database's connection text cannot be read: " + e.description());
    }
    std::vector<std::string> argv = {postgresProgram(name).string(), "--dbname=" + tool.conninfo};
    argv.insert(argv.end(), args.begin(), args.end());
    std::vector<std::string> extra;
    // Declared outside the block below because the file must outlive it: the program reads the
    // password while it runs. The destructor removes the file once runProgram has returned or
    // raised.
    std::optional<PasswordFile> password;
    // Without a password no file is made and PGPASSFILE is not set.
    if (!tool.password.empty()) {
        password.emplace(privateFolder, tool.password);
        extra.push_back(password->variable());
    }
    runProgram(argv, platform::win32::StartAs{std::nullopt, programEnvironment(std::nullopt, extra), {}}, what);
}

PasswordFile::PasswordFile(const fs::path& folder, const std::string& password) : path_(folder / ".pgpass") {
    // The mode is given at creation, so there is no moment with wider rights. O_EXCL refuses a
    // name that exists already, so a folder holds one such file at a time.
    const int fd = ::open(path_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) throw Refusal(ExitCode::Failed, "cannot write the password file " + path_.string() + ": " + std::strerror(errno));
    const std::string line = platform::ado::passwordFileLine(password);
    // A short write counts as failure too, since a cut line would hold a wrong password.
    const bool written = ::write(fd, line.data(), line.size()) == static_cast<ssize_t>(line.size());
    ::close(fd);
    // The destructor does not run for an object whose constructor throws, so the partly written
    // file is removed here.
    if (!written) {
        ::unlink(path_.c_str());
        throw Refusal(ExitCode::Failed, "cannot write the password file " + path_.string());
    }
}

PasswordFile::~PasswordFile() { ::unlink(path_.c_str()); }

}  // namespace tools::backup
