// TestFiles.h - the files of the upload tests: a scratch folder of a test's own under the build
// tree, emptied first, and a file read whole.
#pragma once

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>

namespace scrivane::upload::tests {

// <build>/test-scratch/<suite>/<name>, empty.
inline std::filesystem::path scratchFolder(std::string_view suite, std::string_view name) {
    std::filesystem::path dir = std::filesystem::path(VORPIX_BINARY_DIR) / "test-scratch" / suite / name;
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    return dir;
}

// The file's bytes; "" when it cannot be read.
inline std::string readFile(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

}  // namespace scrivane::upload::tests
