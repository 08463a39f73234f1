// OwnPostgres.h - a throw-away PostgreSQL server of a test's own, which the test may stop and start.
//
// Made as scripts/test makes its server: initdb in a temporary folder (the superuser "vorpix",
// trusted on 127.0.0.1), listening on a free port of 127.0.0.1 only; run as the system user
// "postgres" when the test runs as root (the server refuses root). The folder and the server go
// with the object.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace webhost::testing {

class OwnPostgres {
public:
    // The newest installed server's programs; empty when the postgresql package is not installed.
    static std::filesystem::path programs();

    // Makes and starts the server; started() says whether that worked, log() why not.
    OwnPostgres();
    ~OwnPostgres();
    OwnPostgres(const OwnPostgres&) = delete;
    OwnPostgres& operator=(const OwnPostgres&) = delete;

    bool started() const { return port_ > 0; }
    // A libpq connection text for `database` on this server, as the superuser.
    std::string connection(const std::string& database) const;
    // Stops the server (its sessions ended as a shutdown ends them) and starts it again; each
    // answers once the server is down, or answering again.
    bool stop();
    bool start();
    // Freezes the server (SIGSTOP of its postmaster, then of every process the postmaster
    // started), as a machine that hangs does: its kernel still takes connections, and nothing
    // answers. Only processes that are this server's are signalled: the postmaster of its own data
    // folder (its pid file, and the folder on its command line) and that postmaster's children.
    // Answers once every one of them is stopped; false when they cannot be found or stopped.
    bool freeze();
    // Lets them all go on again (SIGCONT); answers once none of them is stopped any more.
    bool thaw();
    // The server's log and what its programs said.
    std::string log() const;

private:
    bool run(const std::vector<std::string>& argv) const;
    // The postmaster and its children, postmaster first; empty when they are not this server's.
    std::vector<int> processes() const;

    std::filesystem::path folder_;
    int port_ = 0;
    std::vector<int> frozen_;  // the processes freeze() stopped
};

}  // namespace webhost::testing
