// Programs.h - the programs the backup and restore start, found whatever the caller's PATH.
//
// Each is found at fixed places (a cron job's or a plain su's PATH lacks /usr/sbin, or names
// something else first), started with an argument vector and a fixed environment of its own:
// no text of a path or setting can change what runs, and a database password never stands on a
// command line (it goes in a password file of mode 0600, see PasswordFile).
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "platform/ado/DataSource.h"
#include "platform/win32/Process.h"

namespace tools::backup {

// The PostgreSQL client program `name` (pg_dump, pg_restore): that of the newest server version
// installed (it reads every older server), else /usr/bin's. Raises Refusal (Failed) naming the
// package when there is none.
std::filesystem::path postgresProgram(const std::string& name);

// A program of the system (tar) at /usr/bin or /bin. Raises Refusal (Failed) when missing.
std::filesystem::path systemProgram(const std::string& name);

// The environment a started program gets: a fixed PATH, HOME, USER and LOGNAME of the account it
// runs as (the caller's without one), then `extra` ("NAME=value").
std::vector<std::string> programEnvironment(const std::optional<platform::win32::Account>& account,
                                            const std::vector<std::string>& extra = {});

// Runs argv (argv[0] absolute) as `how` says, without bound in time; raises Refusal (Failed)
// with "`what` failed" and its exit code when it does not end with 0.
void runProgram(const std::vector<std::string>& argv, const platform::win32::StartAs& how, const std::string& what);

// Runs the PostgreSQL client program `name` with `args` and "--dbname=" the source's connection
// text without its password, which goes in a PasswordFile in `privateFolder`; raises Refusal
// (Installation) for a text that cannot be read, else as runProgram does.
void runPostgresProgram(const std::string& name, std::vector<std::string> args, const platform::ado::DataSource& source,
                        const std::filesystem::path& privateFolder, const std::string& what);

// The account of a user name; nullopt when there is none.
std::optional<platform::win32::Account> accountNamed(const std::string& name);
// The name of the account of uid, or its number.
std::string accountName(unsigned uid);

// A file holding a database password for a program started on it (PGPASSFILE), mode 0600 in a
// folder that is private already; removed when the object goes.
class PasswordFile {
public:
    PasswordFile(const std::filesystem::path& folder, const std::string& password);
    ~PasswordFile();
    PasswordFile(const PasswordFile&) = delete;
    PasswordFile& operator=(const PasswordFile&) = delete;
    // "PGPASSFILE=<path>", for the program's environment.
    std::string variable() const { return "PGPASSFILE=" + path_.string(); }

private:
    std::filesystem::path path_;
};

}  // namespace tools::backup
