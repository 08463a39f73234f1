// SmallDisk.h - a small file system of a test's own, filled to its last byte: how a full disk
// looks to the programs (ENOSPC for every write that needs room).
//
// A tmpfs of a few megabytes is mounted on a fresh folder below the temporary folder; mounting
// needs root, so `mounted()` is false otherwise and `why()` says so, for the test's skip. fill()
// takes what room is left with one file, empty() gives it back; the object unmounts (lazily, so a
// program that still holds a file there does not keep it mounted) and removes the folder.
#pragma once

#include <fcntl.h>
#include <sys/mount.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace platform::win32::testing {

class SmallDisk {
public:
    explicit SmallDisk(int megabytes = 8) {
        if (::geteuid() != 0) {
            why_ = "a full disk is made by mounting a small file system, which needs root";
            return;
        }
        std::string pattern = (std::filesystem::temp_directory_path() / "small-disk-XXXXXX").string();
        if (!::mkdtemp(pattern.data())) {
            why_ = std::string("no folder to mount on: ") + std::strerror(errno);
            return;
        }
        path_ = pattern;
        const std::string options = "size=" + std::to_string(megabytes) + "m,mode=0755";
        if (::mount("tmpfs", path_.c_str(), "tmpfs", 0, options.c_str()) != 0) {
            why_ = std::string("a tmpfs cannot be mounted here: ") + std::strerror(errno);
            return;
        }
        mounted_ = true;
    }
    ~SmallDisk() {
        if (mounted_) ::umount2(path_.c_str(), MNT_DETACH);
        std::error_code ec;
        if (!path_.empty()) std::filesystem::remove_all(path_, ec);
    }
    SmallDisk(const SmallDisk&) = delete;
    SmallDisk& operator=(const SmallDisk&) = delete;

    bool mounted() const { return mounted_; }
    const std::string& why() const { return why_; }
    const std::filesystem::path& path() const { return path_; }

    // Takes every byte that is left but `leave` (true when a write then met ENOSPC).
    bool fill(off_t leave = 0) {
        const std::filesystem::path filler = path_ / ("filler-" + std::to_string(fillers_++));
        const int fd = ::open(filler.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        if (fd < 0) return errno == ENOSPC;
        std::vector<char> block(64 * 1024, 'x');
        bool full = false;
        for (std::size_t size = block.size(); size > 0 && !full;) {
            const ssize_t n = ::write(fd, block.data(), size);
            if (n >= 0) continue;
            if (errno != ENOSPC) break;
            // The last pages are taken by smaller writes.
            if (size == 1) full = true;
            size /= 2;
        }
        const off_t size = ::lseek(fd, 0, SEEK_END);
        if (full && leave > 0 && ::ftruncate(fd, size > leave ? size - leave : 0) != 0) full = false;
        ::close(fd);
        return full;
    }
    // Gives back what fill() took.
    void empty() {
        std::error_code ec;
        for (int i = 0; i < fillers_; ++i) std::filesystem::remove(path_ / ("filler-" + std::to_string(i)), ec);
        fillers_ = 0;
    }

private:
    std::filesystem::path path_;
    std::string why_;
    bool mounted_ = false;
    int fillers_ = 0;
};

}  // namespace platform::win32::testing
