// ContainerTestFiles.h - a file the container's window tests read back whole: a configuration, a
// saved page.
#pragma once

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace scrivane::container::testing {

inline std::string Read(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

}  // namespace scrivane::container::testing
