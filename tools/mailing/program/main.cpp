// main.cpp - Heraldon, the mailing job: run it in the installation's vorpix/jobs folder (from
// cron or a systemd timer); it takes no arguments.
//
// Exit codes: 0 the run was committed (mails sent, or nothing to do); 1 the run failed and was
// undone (the failure is mailed to "sa" when "sa" has an address); 2 no start-up file, or one
// that cannot be read or names no data source; 3 the database cannot be opened; 64 arguments
// were given. It says what it did in one line: on standard output when the run was done (how
// many mails went where, or why none did), on standard error when it failed. The line never
// holds a password.
#include <cstdio>
#include <filesystem>
#include <system_error>

#include "tools/mailing/MailingJob.h"

int main(int argc, char**) {
    if (argc > 1) {
        std::fputs("Heraldon takes no arguments: run it in the installation's vorpix/jobs folder.\n", stderr);
        return 64;
    }
    std::error_code ec;
    const auto folder = std::filesystem::current_path(ec);
    if (ec) {
        std::fputs("Heraldon: the current folder cannot be read.\n", stderr);
        return static_cast<int>(tools::mailing::JobOutcome::NoStartupFile);
    }
    tools::mailing::MailingJob job(folder);
    const auto result = job.run();
    std::fprintf(result.outcome == tools::mailing::JobOutcome::Done ? stdout : stderr, "Heraldon: %s\n",
                 result.message.c_str());
    return static_cast<int>(result.outcome);
}
