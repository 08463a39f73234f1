// CommandLine.cpp - the options of the command line and the secrets of the environment.
#include "editor/container/CommandLine.h"

#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>

namespace scrivane::container {

namespace {

// Turns the argument list into one of four outcomes and draws a site's secrets from an Environment
// function instead of calling getenv for them itself. TakeProcessEnvironment builds that function
// and has to run before ReadCommandLine, which asks it for the password or the session only once
// the arguments have proved well formed. Options are filled in the result only when the outcome is
// Run; the other outcomes leave them at their defaults.
constexpr const char* kPassword = "SCRIVANE_PASSWORD";
constexpr const char* kSession = "SCRIVANE_SESSION";

// An empty initializer is enough because Outcome::Usage is the struct's default; a different
// default in the header would change what a malformed line yields.
CommandLine usage() { return {}; }

CommandLine error(std::string message) {
    CommandLine line;
    line.outcome = CommandLine::Outcome::Error;
    line.error = std::move(message);
    return line;
}

}  // namespace

Environment TakeProcessEnvironment() {
    // Shared, since copying a std::function copies its lambda: all copies of the returned
    // Environment then read one map instead of each holding the secrets again.
    auto secrets = std::make_shared<std::map<std::string, std::optional<std::string>>>();
    for (const char* name : {kPassword, kSession}) {
        std::optional<std::string> value;
        if (char* text = std::getenv(name)) {
            // Copied before the wipe, because getenv returns a pointer into the environment itself
            // and not a copy.
            value = std::string(text);
            // The bytes themselves too: the first environment stays readable in the process's
            // own memory (and in /proc) after its entry is gone.
            std::memset(text, 0, std::strlen(text));
        }
        ::unsetenv(name);
        (*secrets)[name] = std::move(value);
    }
    return [secrets](const std::string& name) -> std::optional<std::string> {
        // A secret that was not set has an entry holding nullopt, so the two names are answered
        // here and do not fall through to getenv, even if they are set again later.
        if (auto it = secrets->find(name); it != secrets->end()) return it->second;
        const char* value = std::getenv(name.c_str());
        if (!value) return std::nullopt;
        return std::string(value);
    };
}

std::string CommandLineUsage() {
    return "usage: scrivane [--config FILE] [--locale SOURCE] [--base-url URL] [--stylesheet URL] [--save-as FILE]\n"
           "                [--site URL [--site-code NN] [--user NAME]] DOCUMENT\n"
           "       --user takes the password from the environment variable SCRIVANE_PASSWORD;\n"
           "       without --user, the session already open on the site comes from SCRIVANE_SESSION\n";
}

CommandLine ReadCommandLine(const std::vector<std::string>& args, const Environment& environment) {
    ContainerOptions options;
    bool sessionGiven = false;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        // Takes the next argument whatever it looks like and moves `i` past it: "--save-as -x"
        // stores "-x". A repeated option keeps its last value.
        auto value = [&](std::string& into) {
            if (i + 1 >= args.size()) return false;
            into = args[++i];
            return true;
        };
        // Turned false by an option without its value, an unknown option or a second document; the
        // first of these ends the reading with the usage.
        bool ok = true;
        if (arg == "--config") ok = value(options.config);
        else if (arg == "--locale") ok = value(options.locale);
        else if (arg == "--base-url") ok = value(options.baseURL);
        else if (arg == "--stylesheet") ok = value(options.styleSheet);
        else if (arg == "--save-as") ok = value(options.saveAs);
        else if (arg == "--site") ok = value(options.site);
        else if (arg == "--site-code") ok = value(options.siteCode);
        else if (arg == "--user") ok = value(options.user);
        else if (arg == "--session") {
            // Its value is skipped, never kept.
            sessionGiven = true;
            // Without this step "--session abc page.html" would take "abc" for the document and
            // refuse page.html as a second one.
            if (i + 1 < args.size()) ++i;
        } else if (arg == "--help" || arg == "-h") {
            CommandLine help;
            help.outcome = CommandLine::Outcome::Help;
            return help;
        }
        else if (!arg.empty() && arg[0] == '-') ok = false;
        else if (options.document.empty()) options.document = arg;
        else ok = false;
        if (!ok) return usage();
    }
    // Tested before the missing document, so that "--session abc" alone still gets the explanation
    // and not just the usage.
    if (sessionGiven)
        return error(std::string("--session is not taken on the command line, where every user of the machine can read "
                                 "it: give the session in the environment variable ") +
                     kSession);
    if (options.document.empty()) return usage();
    if (!options.user.empty() && options.site.empty()) return usage();
    if (!options.site.empty()) {
        if (!options.user.empty()) {
            const auto password = environment(kPassword);
            if (!password) return error(std::string("--user needs the password in the environment variable ") + kPassword);
            options.password = *password;
        } else {
            const auto session = environment(kSession);
            // An empty session counts as none, whereas the password above is refused only when its
            // variable is not set at all.
            if (!session || session->empty())
                return error(std::string("--site needs --user NAME (with the password in the environment variable ") +
                             kPassword + ") or the session already open there in the environment variable " + kSession);
            options.session = *session;
        }
    }
    CommandLine line;
    line.outcome = CommandLine::Outcome::Run;
    line.options = std::move(options);
    return line;
}

}  // namespace scrivane::container
