// PickupFolder.cpp - one .eml file per mail, written whole under a temporary name and renamed.
#include "platform/mail/PickupFolder.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <random>
#include <system_error>

#include "platform/mail/MailError.h"

namespace platform::mail {

namespace fs = std::filesystem;

// Turns one mail at a time into a file, using only the MIME text; the envelope is ignored. deliver
// makes the folder, takes a name from newName, lets writeAll fill a hidden file and renames it.
// The path is the only state kept between calls, and a failing step ends in the exception that the
// local helper fail raises.
PickupFolder::PickupFolder(fs::path folder) : folder_(std::move(folder)) {}

namespace {

// "20261215-114532-<16 hex digits>": in the order the mails were made, and unique.
std::string newName() {
    std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &local);
    std::random_device device;
    char random[24];
    std::snprintf(random, sizeof random, "%08x%08x", device(), device());
    return std::string(stamp) + "-" + random;
}

// A write may take fewer bytes than asked: of 10000 it may take 4096, and the loop goes on with
// the other 5904. A call interrupted by a signal is repeated, not counted as a failure.
bool writeAll(int fd, const std::string& text) {
    const char* data = text.data();
    std::size_t left = text.size();
    while (left > 0) {
        ssize_t n = ::write(fd, data, left);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        data += n;
        left -= static_cast<std::size_t>(n);
    }
    return true;
}

}  // namespace

void PickupFolder::deliver(const Envelope&, const std::string& mimeText) {
    auto fail = [&](const std::string& why) {
        raiseMail(MailError::Pickup, "The mail could not be written into the pickup folder " + folder_.string() + ": " +
                                         why + ".");
    };
    if (folder_.empty()) fail("no pickup folder is set");
    std::error_code ec;
    fs::create_directories(folder_, ec);
    if (ec) fail(ec.message());
    // Only a temporary name that is already taken (O_EXCL gives EEXIST) leads to another try with
    // a new name; other errors end the delivery at once.
    for (int attempt = 0; attempt < 5; ++attempt) {
        const std::string name = newName();
        const fs::path temp = folder_ / ("." + name + ".tmp");
        const fs::path target = folder_ / (name + ".eml");
        int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0640);
        if (fd < 0) {
            if (errno == EEXIST) continue;
            fail(std::strerror(errno));
        }
        // fsync comes before the rename, so the final name is given only to text the system has
        // reported as stored.
        bool written = writeAll(fd, mimeText) && ::fsync(fd) == 0;
        int error = errno;
        if (::close(fd) != 0 && written) {
            written = false;
            error = errno;
        }
        // The random part makes the name unique; the rename makes the mail appear whole.
        if (written && std::rename(temp.c_str(), target.c_str()) == 0) return;
        // errno is saved here because the unlink below may overwrite it.
        if (written) error = errno;
        ::unlink(temp.c_str());
        fail(std::strerror(error));
    }
    fail("no unused file name was found");
}

}  // namespace platform::mail
