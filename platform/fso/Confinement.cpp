// Confinement.cpp - the real place of a path and the one test of lying within a folder.
#include "platform/fso/Confinement.h"

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <string>
#include <system_error>

#include "platform/fso/FsoInternal.h"

namespace platform::fso {

namespace fs = std::filesystem;

namespace internal {

std::optional<fs::path> pathOfDescriptor(int fd) {
    char buf[4096];
    std::string link = "/proc/self/fd/" + std::to_string(fd);
    ssize_t n = ::readlink(link.c_str(), buf, sizeof buf);
    if (n > 0 && static_cast<std::size_t>(n) < sizeof buf && buf[0] == '/') return fs::path(std::string(buf, static_cast<std::size_t>(n)));
    return std::nullopt;
}

}  // namespace internal

bool isPlainName(std::string_view name) {
    if (name.empty() || name == "." || name == "..") return false;
    for (unsigned char c : name)
        if (c < 32 || c == 127 || c == '/' || c == '\\') return false;
    return true;
}

bool isWithin(const fs::path& p, const fs::path& root) {
    // Part by part over the paths' own parts (an empty part, from a trailing slash, counts for none).
    auto skipEmpty = [](auto& it, auto end) {
        while (it != end && it->empty()) ++it;
    };
    auto a = p.begin(), aEnd = p.end();
    for (auto r = root.begin(), rEnd = root.end();; ++a, ++r) {
        skipEmpty(r, rEnd);
        if (r == rEnd) return true;
        skipEmpty(a, aEnd);
        if (a == aEnd || *a != *r) return false;
    }
}

std::optional<fs::path> existingRealPath(const fs::path& p) {
    // The kernel names an opened path in one look; realpath, where /proc is missing, asks once a part.
    int fd = ::open(p.c_str(), O_PATH | O_CLOEXEC);
    // Without a descriptor left, realpath still answers; the failure then shows where the file
    // is opened, as what it is.
    if (fd < 0 && errno != EMFILE && errno != ENFILE) return std::nullopt;
    if (fd >= 0) {
        auto named = internal::pathOfDescriptor(fd);
        ::close(fd);
        if (named) return named;
    }
    char* found = ::realpath(p.c_str(), nullptr);
    if (!found) return std::nullopt;
    fs::path real(found);
    std::free(found);
    return real;
}

std::optional<fs::path> realPath(const fs::path& path) {
    if (auto real = existingRealPath(path)) return real->lexically_normal();
    // A missing path: its nearest existing folder with every link resolved, and the missing rest
    // as written. One look a missing level.
    fs::path missing;
    for (fs::path at = path; at.has_relative_path(); at = at.parent_path()) {
        if (at.filename() == ".." || at.filename() == ".") break;
        missing = missing.empty() ? at.filename() : at.filename() / missing;
        if (auto real = existingRealPath(at.parent_path())) return (*real / missing).lexically_normal();
    }
    std::error_code ec;
    fs::path real = fs::weakly_canonical(path, ec);
    if (ec) return std::nullopt;
    return real.lexically_normal();
}

std::optional<fs::path> placeWithin(const fs::path& root, const fs::path& path) {
    auto realRoot = realPath(root);
    auto real = realPath(path);
    if (!realRoot || !real || !isWithin(*real, *realRoot)) return std::nullopt;
    fs::path relative = real->lexically_relative(*realRoot);
    return relative == "." ? fs::path() : relative;
}

bool liesWithin(const fs::path& path, const fs::path& root) { return placeWithin(root, path).has_value(); }

std::optional<fs::path> confinedPath(const fs::path& root, std::string_view name) {
    std::string text(name);
    std::replace(text.begin(), text.end(), '\\', '/');
    if (text.empty() || text.find('\0') != std::string::npos) return std::nullopt;
    std::error_code ec;
    const fs::path base = fs::absolute(root, ec).lexically_normal();
    if (ec) return std::nullopt;
    fs::path p(text);
    const bool relative = p.is_relative();
    p = (relative ? base / p : p).lexically_normal();
    // A relative name that climbs out on its face is refused without a look outside; an absolute
    // one may name the root by its real place.
    if (relative && !isWithin(p, base)) return std::nullopt;
    auto realRoot = realPath(base);
    auto real = realPath(p);
    if (!realRoot || !real || !isWithin(*real, *realRoot)) return std::nullopt;
    return real;
}

}  // namespace platform::fso
