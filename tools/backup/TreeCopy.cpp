// TreeCopy.cpp - a walk that never follows links, a copy checked against the file's state.
#include "tools/backup/TreeCopy.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "tools/backup/Refusal.h"

namespace tools::backup {

namespace fs = std::filesystem;

namespace {

// Copies a folder tree that other programs may be writing in, counts the entries of one, and gives
// one to another owner. copyTree makes the top folder and starts copyFolder, which calls itself
// for the folders below, makes links anew and passes regular files to copyFile; one TreeCopyReport
// goes down by reference and gathers counts and names. copyFile compares the file's state before
// and after reading and reads again on a difference. An entry that went away meanwhile is noted in
// the report, while other read and write errors go to fail, which throws.
bool sameState(const struct stat& a, const struct stat& b) {
    return a.st_size == b.st_size && a.st_mtim.tv_sec == b.st_mtim.tv_sec && a.st_mtim.tv_nsec == b.st_mtim.tv_nsec &&
           a.st_ino == b.st_ino;
}

// Takes the error number as an argument because callers with open descriptors save errno first: a
// close() in between may overwrite it.
[[noreturn]] void fail(const std::string& what, const fs::path& path, int err) {
    throw Refusal(ExitCode::Failed, what + " " + path.string() + ": " + std::strerror(err));
}

// Copies one regular file; false when it went away before it could be opened.
enum class Copied { Whole, Changing, Gone };
// Reads the file up to four times (rounds 0 to 3). Whole means that a round saw no change,
// Changing that the fourth still did and its bytes stay in `to`, Gone that no copy is left.
// `bytes` grows by the last round alone: a file read as 100 and then as 120 bytes adds 120.
Copied copyFile(const fs::path& from, const fs::path& to, mode_t mode, std::uintmax_t& bytes) {
    for (int round = 0;; ++round) {
        // O_NOFOLLOW makes the open fail when a link has taken the file's place since the folder
        // was listed.
        const int in = ::open(from.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
        if (in < 0) {
            if (errno == ENOENT) {
                // A file that changed and then went away leaves no part copy behind to be counted.
                if (round > 0 && ::unlink(to.c_str()) != 0 && errno != ENOENT) fail("cannot remove", to, errno);
                return Copied::Gone;
            }
            fail("cannot read", from, errno);
        }
        struct stat before {};
        ::fstat(in, &before);
        // O_TRUNC matters from the second round on: a file that shrank from 9000 to 4000 bytes
        // would otherwise keep 5000 old ones at its end.
        const int out = ::open(to.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, mode & 07777);
        if (out < 0) {
            const int err = errno;
            ::close(in);
            fail("cannot write", to, err);
        }
        char buffer[1 << 16];
        std::uintmax_t copied = 0;
        for (;;) {
            const ssize_t n = ::read(in, buffer, sizeof buffer);
            if (n < 0 && errno == EINTR) continue;
            if (n < 0) {
                const int err = errno;
                ::close(in);
                ::close(out);
                fail("cannot read", from, err);
            }
            if (n == 0) break;
            // write() may take less than it was given: of 65536 bytes it may take 40960, and the
            // next turn writes the other 24576 from that offset.
            for (ssize_t done = 0; done < n;) {
                const ssize_t w = ::write(out, buffer + done, static_cast<size_t>(n - done));
                if (w < 0 && errno == EINTR) continue;
                if (w < 0) {
                    const int err = errno;
                    ::close(in);
                    ::close(out);
                    fail("cannot write", to, err);
                }
                done += w;
            }
            copied += static_cast<std::uintmax_t>(n);
        }
        ::fchmod(out, mode & 07777);
        // fsync brings out disk errors that write() did not report, so a copy counts as written
        // once both calls succeed.
        const bool written = ::fsync(out) == 0 && ::close(out) == 0;
        if (!written) {
            const int err = errno;
            ::close(in);
            fail("cannot write", to, err);
        }
        struct stat after {}, now {};
        ::fstat(in, &after);
        ::close(in);
        // The open descriptor goes on describing the old file when another is renamed over it, so
        // the name is looked up again and its inode compared.
        const bool stillThere = ::lstat(from.c_str(), &now) == 0 && now.st_ino == before.st_ino;
        if (sameState(before, after) && stillThere) {
            bytes += copied;
            return Copied::Whole;
        }
        if (round == 3) {
            bytes += copied;
            return Copied::Changing;
        }
    }
}

void owner(const fs::path& path, const struct stat& st) {
    // Kept as it was where it can be: only root may give a file away.
    if (::geteuid() == 0 && ::lchown(path.c_str(), st.st_uid, st.st_gid) != 0) {
    }
}

// Reads root / relative and fills `to`, which the caller has made. `relative` is empty at the top
// and grows by one name a level; leaveOut and the report see this path, such as "images/01", not
// the full one.
void copyFolder(const fs::path& root, const fs::path& relative, const fs::path& to,
                const std::function<bool(const fs::path&)>& leaveOut, TreeCopyReport& report) {
    const fs::path from = root / relative;
    std::error_code ec;
    fs::directory_iterator it(from, ec), end;
    if (ec) {
        if (ec == std::errc::no_such_file_or_directory) {
            report.vanished.push_back(relative.generic_string());
            return;
        }
        fail("cannot read the folder", from, ec.value());
    }
    for (; it != end; it.increment(ec)) {
        if (ec) fail("cannot read the folder", from, ec.value());
        const fs::path name = it->path().filename();
        const fs::path rel = relative / name;
        // Asked before the entry is looked at, so a folder left out is not entered; an empty
        // function leaves nothing out.
        if (leaveOut && leaveOut(rel)) continue;
        struct stat st {};
        if (::lstat(it->path().c_str(), &st) != 0) {
            if (errno == ENOENT) {
                report.vanished.push_back(rel.generic_string());
                continue;
            }
            fail("cannot read", it->path(), errno);
        }
        const fs::path target = to / name;
        if (S_ISDIR(st.st_mode)) {
            // The folder stays 0700 while it is filled and gets its own mode after the recursion:
            // one of mode 0555 would refuse new entries from an account other than root.
            if (::mkdir(target.c_str(), 0700) != 0) fail("cannot make the folder", target, errno);
            copyFolder(root, rel, target, leaveOut, report);
            ::chmod(target.c_str(), st.st_mode & 07777);
            owner(target, st);
        } else if (S_ISLNK(st.st_mode)) {
            // st_size is the length of the link's target, and readlink adds no ending zero, so its
            // return value sets the final length.
            std::string link(static_cast<size_t>(st.st_size) + 1, '\0');
            const ssize_t n = ::readlink(it->path().c_str(), link.data(), link.size());
            if (n < 0) {
                if (errno == ENOENT) {
                    report.vanished.push_back(rel.generic_string());
                    continue;
                }
                fail("cannot read the link", it->path(), errno);
            }
            link.resize(static_cast<size_t>(n));
            if (::symlink(link.c_str(), target.c_str()) != 0) fail("cannot make the link", target, errno);
            owner(target, st);
            ++report.files;
        } else if (S_ISREG(st.st_mode)) {
            switch (copyFile(it->path(), target, st.st_mode, report.bytes)) {
            // This `continue` belongs to the for loop: a file that went away gets no owner and is
            // not counted, while one still changing is.
            case Copied::Gone: report.vanished.push_back(rel.generic_string()); continue;
            case Copied::Changing: report.changing.push_back(rel.generic_string()); break;
            case Copied::Whole: break;
            }
            owner(target, st);
            ++report.files;
        }
        // sockets, pipes and devices are no part of a site
    }
}

}  // namespace

TreeCopyReport copyTree(const fs::path& from, const fs::path& to, const std::function<bool(const fs::path&)>& leaveOut) {
    struct stat st {};
    if (::stat(from.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) fail("cannot read the folder", from, errno ? errno : ENOTDIR);
    // A `to` that exists is accepted here, but an existing folder further down makes copyFolder's
    // mkdir fail.
    if (::mkdir(to.c_str(), 0700) != 0 && errno != EEXIST) fail("cannot make the folder", to, errno);
    TreeCopyReport report;
    copyFolder(from, {}, to, leaveOut, report);
    ::chmod(to.c_str(), st.st_mode & 07777);
    owner(to, st);
    return report;
}

TreeCopyReport countTree(const fs::path& folder) {
    TreeCopyReport report;
    std::error_code ec;
    for (fs::recursive_directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        const auto status = it->symlink_status(ec);
        // symlink_status looks at the link itself, so a link adds one to the files and nothing to
        // the bytes; folders are passed over.
        if (fs::is_symlink(status)) ++report.files;
        else if (fs::is_regular_file(status)) {
            ++report.files;
            report.bytes += it->file_size(ec);
        }
    }
    return report;
}

// Starts with the folder itself and stops at the first failure; what was given before that keeps
// its new owner.
bool giveTree(const fs::path& folder, unsigned uid, unsigned gid, std::string& failed) {
    if (::lchown(folder.c_str(), uid, gid) != 0) {
        failed = folder.string();
        return false;
    }
    std::error_code ec;
    for (fs::recursive_directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec))
        if (::lchown(it->path().c_str(), uid, gid) != 0) {
            failed = it->path().string();
            return false;
        }
    // A walk that breaks off has no entry to name, so the folder stands for it.
    if (ec) failed = folder.string();
    return !ec;
}

}  // namespace tools::backup
