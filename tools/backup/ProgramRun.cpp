// ProgramRun.cpp - refusals and other failures turned into exit codes.
#include "tools/backup/ProgramRun.h"

#include <sys/stat.h>

#include <exception>
#include <iostream>

#include "tools/backup/Refusal.h"

namespace tools::backup {

int runToItsEnd(const std::string& program, const std::function<void()>& work) {
    ::umask(077);
    try {
        work();
        return static_cast<int>(ExitCode::Done);
    } catch (const Refusal& e) {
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
