// CommandLine.h - the container program's command line, read into its options.
//
//   scrivane [--config FILE] [--locale SOURCE] [--base-url URL] [--stylesheet URL] [--save-as FILE]
//            [--site URL [--site-code NN] [--user NAME]] DOCUMENT
//
// Secrets never come on the command line, where every user of the machine reads them in the list
// of processes: with --user the password comes from the environment variable SCRIVANE_PASSWORD,
// and without it the id of a session already open on the site from SCRIVANE_SESSION (an empty
// value is none). "--session ID", which once took the session, is refused with a message saying
// where the session goes instead. A site needs one of the two ways in; a login name or a session
// needs a site.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "editor/container/frmScrivane.h"

namespace scrivane::container {

struct CommandLine {
    enum class Outcome {
        Run,    // `options` are complete
        Usage,  // the line is malformed: show the usage (an error)
        Help,   // help was asked for: show the usage, and nothing else
        Error,  // the line cannot run: show `error`
    };
    Outcome outcome = Outcome::Usage;
    ContainerOptions options;
    std::string error;
};

// The environment's value of a name, or nothing.
using Environment = std::function<std::optional<std::string>(const std::string& name)>;

// The process's environment as the command line reads it, with the secrets (SCRIVANE_PASSWORD and
// SCRIVANE_SESSION) read once and taken out of it, their bytes wiped: no process started after
// this call (the web engine's among them) inherits them. Called first, before anything starts a
// process or a thread. Other names are read from the environment when asked.
Environment TakeProcessEnvironment();

// `args` without the program's own name.
CommandLine ReadCommandLine(const std::vector<std::string>& args, const Environment& environment);

// The usage text, several lines, each ended by a line break.
std::string CommandLineUsage();

}  // namespace scrivane::container
