// TempFiles.cpp - private temporary folder and exclusive random temporary files.
#include "platform/win32/TempFiles.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <random>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform::win32 {

namespace fs = std::filesystem;

fs::path systemTempBase() {
    for (const char* name : {"TEMP", "TMPDIR", "TMP"}) {
        // An empty variable is passed over like an unset one.
        if (const char* v = std::getenv(name); v && *v) return fs::path(v);
    }
    return fs::path("/tmp");
}

std::string randomHex(std::size_t bytes) {
    std::string raw(bytes, '\0');
    std::size_t got = 0;
    while (got < bytes) {
        // getrandom may deliver fewer bytes than asked for, so each call continues at got until
        // the buffer is full.
        ssize_t n = getrandom(raw.data() + got, bytes - got, 0);
        if (n < 0) {
            if (errno == EINTR) continue;
            // No kernel source: fall back to the library's non-deterministic source.
            std::random_device rd;
            // Bytes already received stay; each call fills one more, keeping only its low eight
            // bits.
            for (; got < bytes; ++got) raw[got] = static_cast<char>(rd());
            break;
        }
        got += static_cast<std::size_t>(n);
    }
    static const char* hex = "0123456789abcdef";
    std::string out;
    for (unsigned char c : raw) {
        // High half first, two digits a byte: 0x3A gives "3a", and randomHex(8) gives 16
        // characters.
        out += hex[c >> 4];
        out += hex[c & 15];
    }
    return out;
}

namespace {

// A folder is safe when it is a real folder (not a link) owned by us and closed to group and others;
// a folder of ours that is open is closed first.
bool makeSafe(const fs::path& dir) {
    // lstat describes a link itself rather than its target, so a link fails the folder test below.
    struct stat st {};
    if (lstat(dir.c_str(), &st) != 0) return false;
    if (!S_ISDIR(st.st_mode) || st.st_uid != geteuid()) return false;
    // 077 covers the group's and others' permission bits: mode 0755 leaves 055 and is narrowed to
    // 0700. Ownership is tested first, so only a folder of this user is changed.
    if ((st.st_mode & 077) != 0 && chmod(dir.c_str(), 0700) != 0) return false;
    return true;
}

}  // namespace

std::optional<fs::path> privateTempFolder(const fs::path& base) {
    fs::path dir = base / ("scrivane-" + std::to_string(geteuid()));
    // A folder left by an earlier run is the usual case, so EEXIST is no failure here; makeSafe
    // decides whether it can be used.
    if (mkdir(dir.c_str(), 0700) == 0 || errno == EEXIST) {
        if (makeSafe(dir)) return dir;
    }
    for (int attempt = 0; attempt < 16; ++attempt) {
        fs::path fresh = base / ("scrivane-" + std::to_string(geteuid()) + "-" + randomHex(8));
        if (mkdir(fresh.c_str(), 0700) == 0) return fresh;
        // Only a name already taken is worth another try; for other errors a new random name is
        // not tried.
        if (errno != EEXIST) break;
    }
    return std::nullopt;
}

std::optional<fs::path> createTempFile(const fs::path& folder, std::string_view prefix, std::string_view suffix) {
    for (int attempt = 0; attempt < 16; ++attempt) {
        fs::path p = folder / (std::string(prefix) + randomHex(8) + std::string(suffix));
        int fd = open(p.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (fd >= 0) {
            // Only the name is handed out, so the caller opens the file again; the empty file
            // stays behind to hold the name.
            close(fd);
            return p;
        }
        if (errno != EEXIST) break;
    }
    return std::nullopt;
}

std::optional<fs::path> createTempFolder(const fs::path& folder, std::string_view prefix) {
    for (int attempt = 0; attempt < 16; ++attempt) {
        fs::path p = folder / (std::string(prefix) + randomHex(8));
        // mkdir fails on an existing name, links included, so success means this call made the
        // folder.
        if (mkdir(p.c_str(), 0700) == 0) return p;
        if (errno != EEXIST) break;
    }
    return std::nullopt;
}

std::string workFilePrefix(std::string_view name, std::size_t unique) {
    constexpr std::size_t kLongestName = 255;
    constexpr std::string_view kPart = ".part-";
    // The 1 is the leading dot. With unique = 6 the room is 255 - 6 - 6 - 1 = 242 bytes. The
    // comparison comes first because the unsigned subtraction would wrap round for a large unique.
    const std::size_t room = kLongestName > unique + kPart.size() + 1 ? kLongestName - unique - kPart.size() - 1 : 0;
    // name[keep] is the first byte dropped. If a two-byte character fills bytes 241 and 242, keep
    // goes from 242 back to 241 and the character is left out whole.
    std::size_t keep = std::min(name.size(), room);
    // Never half a character: back off over UTF-8 continuation bytes.
    while (keep > 0 && keep < name.size() && (static_cast<unsigned char>(name[keep]) & 0xC0) == 0x80) --keep;
    return "." + std::string(name.substr(0, keep)) + std::string(kPart);
}

}  // namespace platform::win32
