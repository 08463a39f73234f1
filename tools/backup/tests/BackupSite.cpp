// BackupSite.cpp - the demo made by vorpix-demo, read through the data layer.
#include "tools/backup/tests/BackupSite.h"

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fcntl.h>

#include <chrono>
#include <cstdlib>
#include <thread>

#include "platform/ado/Connection.h"
#include "platform/ado/Recordset.h"
#include "platform/vb/Conversions.h"

// Gives the backup and restore tests their sites and their view of them. A test makes a TempRoot,
// lets makeDemo build an installation below it and starts the built programs through runTool, or
// through killWhen when one is to be cut off midway. aboutText and setAboutText use one row of the
// database as a marker that shows which state a backup holds, while siteFiles and entriesBeside
// show what changed or was left on disk.
extern char** environ;

namespace tools::backup::testing {

namespace fs = std::filesystem;

TempRoot::TempRoot() {
    // mkdtemp writes the final name into the pattern itself and makes the folder for its owner
    // alone; the permissions set below turn 0700 into 0711.
    std::string pattern = "/tmp/vorpix-backup-XXXXXX";
    if (::mkdtemp(pattern.data())) path_ = pattern;
    std::error_code ec;
    fs::permissions(path_, fs::perms::owner_all | fs::perms::group_exec | fs::perms::others_exec, ec);
}

TempRoot::~TempRoot() {
    std::error_code ec;
    fs::remove_all(path_, ec);
}

// The program runs in the folder's parent, which has to exist already; the target folder goes last
// on the command line.
bool makeDemo(const fs::path& folder, const std::string& database) {
    std::vector<std::string> argv = {(kBin / "vorpix-demo").string()};
    if (!database.empty()) argv.insert(argv.end(), {"--database", database});
    argv.push_back(folder.string());
    return webhost::testing::runProgram(folder.parent_path(), argv).exitCode == 0;
}

Ran runTool(const fs::path& folder, const std::string& program, const std::vector<std::string>& args) {
    std::vector<std::string> argv = {(kBin / program).string()};
    argv.insert(argv.end(), args.begin(), args.end());
    return webhost::testing::runProgram(folder, argv, {{"PATH", "/nowhere"}});
}

// Reads the row that setAboutText changes, over a connection of its own; an empty text is also the
// answer when there is no such row.
std::string aboutText(const std::string& text) {
    auto c = std::make_shared<platform::ado::Connection>();
    c->Open(text);
    platform::ado::Recordset rs;
    rs.Open("select bodyText from VORPIX_BODIES_LIVE where bodyId = 1 and pageId = 2", platform::com::Variant(c));
    const std::string body = rs.Eof() ? "" : platform::vb::TextOf(rs.Fields(std::size_t{0}).Value());
    rs.Close();
    c->Close();
    return body;
}

// The body goes into the statement as it is, so it must hold no single quote.
void setAboutText(const std::string& text, const std::string& body) {
    auto c = std::make_shared<platform::ado::Connection>();
    c->Open(text);
    c->Execute("update VORPIX_BODIES_LIVE set bodyText = '" + body + "' where bodyId = 1 and pageId = 2");
    c->Close();
}

std::map<std::string, std::string> siteFiles(const fs::path& folder) {
    std::map<std::string, std::string> files;
    std::error_code ec;
    for (auto it = fs::recursive_directory_iterator(folder, ec); !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
        const std::string name = fs::relative(it->path(), folder).generic_string();
        // These are beginnings of the path inside the folder: "vorpix.db" also covers
        // "vorpix.db-wal", and "search" all that lies below that folder.
        if (name.starts_with("vorpix.db") || name.starts_with("vorpix-audit.db") || name.starts_with("search") ||
            name == "global.asa")
            continue;
        // Links are asked for first because is_regular_file follows them and would store the
        // target's bytes.
        if (it->is_symlink()) files[name] = "-> " + fs::read_symlink(it->path()).string();
        else if (it->is_regular_file()) files[name] = webhost::testing::fileText(it->path());
        else files[name] = "<folder>";
    }
    return files;
}

std::vector<std::string> entriesBeside(const fs::path& folder, const fs::path& except) {
    std::vector<std::string> found;
    std::error_code ec;
    // Looks one level deep and compares whole paths, so `except` must be written as `folder` plus
    // a name. A folder that is not there gives an empty list.
    for (const auto& entry : fs::directory_iterator(folder, ec))
        if (entry.path() != except) found.push_back(entry.path().filename().string());
    return found;
}

bool killWhen(const std::vector<std::string>& argv, const std::function<bool()>& reached) {
    std::vector<char*> args;
    for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    // posix_spawn finds the end of the arguments by this null pointer.
    args.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    // posix_spawn does not search PATH, so argv[0] has to be a path to the program.
    const int rc = posix_spawn(&pid, args[0], &actions, nullptr, args.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0) return false;
    for (;;) {
        int status = 0;
        // WNOHANG returns at once while the program runs. One that has ended is collected here and
        // answers false, even if `reached` would now be true.
        if (::waitpid(pid, &status, WNOHANG) == pid) return false;
        if (reached()) {
            ::kill(pid, SIGKILL);
            ::waitpid(pid, &status, 0);
            // What it started (pg_dump, vorpix-index) is not waited for: the tests' programs run none then.
            return true;
        }
        // Yields instead of sleeping, so that a state lasting a moment is less likely to be
        // missed.
        std::this_thread::yield();
    }
}

}  // namespace tools::backup::testing
