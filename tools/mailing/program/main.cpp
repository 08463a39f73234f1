// main.cpp - Heraldon, the mailing job: run it in the installation's vorpix/jobs folder (from
// cron or a systemd timer); it takes no arguments.
//
// Exit codes: 0 the run was committed (mails sent, or nothing to do); 1 the run failed: undone,
// or committed but for the mails it names (an address no mail can go to, a refusal for good); the
// failure is mailed to "sa" when "sa" has an address; 2 no start-up file, or one
// that cannot be read or names no data source; 3 the database cannot be opened; 4 another run of
// the installation was under way, so this one did nothing; 64 arguments
// were given (--help shows the usage). It says what it did in one line: on standard output when the run was done (how
// many mails went where, or why none did), on standard error when it failed. The line never
// holds a password.
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "tools/mailing/MailingJob.h"

namespace {
constexpr const char* kUsage =
    "usage: cd <installation>/vorpix/jobs && Heraldon\n"
    "The Vorpix mailing job: mails each administrator the pages waiting for his approval or\n"
    "publishing, once, then ends. It takes no arguments and reads the installation's global.asa\n"
    "(in wwwroot/, or at the top of the installation folder) from the folder it runs in; schedule\n"
    "it with cron or a systemd timer. Exit codes: 0 done, 1 the run failed (undone, or done but\n"
    "for the mails it names), 2 no usable global.asa, 3 the database cannot be opened, 4 another\n"
    "run of the installation under way (this one did nothing), 64 arguments given.\n";
}  // namespace

int main(int argc, char** argv) {
    if (argc == 2 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0)) {
        std::fputs(kUsage, stdout);
        return 0;
    }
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
