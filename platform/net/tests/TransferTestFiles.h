// TransferTestFiles.h - what the transfer tests of the network layer and of the editor's media
// files share: scratch folders under the build folder, files of random bytes, reading them back,
// listing what arrived, and a loopback port nobody listens on.
#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

namespace platform::net::testing {

// A fresh, empty folder below the build folder's test scratch, of this process alone: ctest runs
// the cases of one suite as processes side by side, each with its own suite set-up.
inline std::filesystem::path scratchFolder(const std::string& suite, const std::string& name) {
    std::filesystem::path dir = std::filesystem::path(VORPIX_BINARY_DIR) / "test-scratch" / suite /
                                (name + "-" + std::to_string(::getpid()));
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    return dir;
}

inline std::string randomBytes(std::size_t n, unsigned seed) {
    std::mt19937 g(seed);
    std::string s(n, '\0');
    for (auto& c : s) c = static_cast<char>(g());
    return s;
}

inline void writeFile(const std::filesystem::path& p, const std::string& content) {
    std::ofstream(p, std::ios::binary) << content;
}

inline std::string readFile(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Everything below the folder, as sorted relative paths.
inline std::vector<std::string> filesBelow(const std::filesystem::path& root) {
    std::vector<std::string> names;
    for (auto& e : std::filesystem::recursive_directory_iterator(root))
        names.push_back(std::filesystem::relative(e.path(), root).generic_string());
    std::sort(names.begin(), names.end());
    return names;
}

// A port on which nobody listens: bound once to learn a free number, then closed.
inline int closedPort() {
    int s = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a);
    socklen_t len = sizeof a;
    getsockname(s, reinterpret_cast<sockaddr*>(&a), &len);
    int port = ntohs(a.sin_port);
    close(s);
    return port;
}

}  // namespace platform::net::testing
