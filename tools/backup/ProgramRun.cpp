// ProgramRun.cpp - refusals and other failures turned into exit codes.
#include "tools/backup/ProgramRun.h"

#include <sys/stat.h>

#include <exception>
#include <iostream>

#include "tools/backup/Refusal.h"

namespace tools::backup {

std::optional<int> readCommandLine(int argc, char** argv, const char* usage, const std::vector<Option>& options) {
    if (argc == 2 && (std::string(argv[1]) == "--help" || std::string(argv[1]) == "-h")) {
        std::cout << usage;
        return static_cast<int>(ExitCode::Done);
    }
    // Each round takes a name and its value: with "--to /x" at 1 and 2, the value is read at 2 and
    // the loop goes on at 3. The value is taken as it stands, even if it looks like an option, and
    // a repeated option keeps its last value.
    for (int i = 1; i < argc; ++i) {
        const Option* found = nullptr;
        for (const auto& o : options)
            if (argv[i] == std::string(o.name)) found = &o;
        if (!found || i + 1 >= argc) {
            std::cerr << usage;
            return static_cast<int>(ExitCode::CommandLine);
        }
        *found->value = argv[++i];
    }
    // Tests the target string, so an option given as "" counts as missing, and a value set
    // beforehand counts as given.
    for (const auto& o : options)
        if (o.required && o.value->empty()) {
            std::cerr << usage;
            return static_cast<int>(ExitCode::CommandLine);
        }
    return std::nullopt;
}

int runToItsEnd(const std::string& program, const std::function<void()>& work) {
    ::umask(077);
    try {
        work();
        return static_cast<int>(ExitCode::Done);
    } catch (const Refusal& e) {
        // Standard output is buffered; flushing it first keeps the cause after the progress lines
        // when both go to one place.
        std::cout.flush();
        std::cerr << program << ": " << e.what() << "\n";
        return static_cast<int>(e.code());
    } catch (const std::exception& e) {
        std::cout.flush();
        std::cerr << program << ": " << e.what() << "\n";
        return static_cast<int>(ExitCode::Failed);
    }
}

}  // namespace tools::backup
