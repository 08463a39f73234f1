// FolderNames.cpp - folder listings kept for lookups without regard to case.
#include "platform/fso/FolderNames.h"

#include <sys/stat.h>
#include <sys/statfs.h>
#include <time.h>

#include <algorithm>

#include "platform/vb/Strings.h"
#include "platform/vb/Utf8.h"

namespace platform::fso {

namespace fs = std::filesystem;
namespace vb = platform::vb;

namespace {

// Listings of this many folders at most are kept at once.
constexpr std::size_t kKeptFolders = 64;
constexpr long long kSecond = 1'000'000'000;  // nanoseconds

long long nanos(const struct timespec& t) { return static_cast<long long>(t.tv_sec) * kSecond + t.tv_nsec; }

// The clock a local file system stamps its changes with.
long long fileSystemClock() {
    struct timespec t {};
    ::clock_gettime(CLOCK_REALTIME_COARSE, &t);
    return nanos(t);
}

// A file system whose changes another computer stamps with its own clock.
bool overTheNetwork(const fs::path& folder) {
    struct statfs st {};
    if (::statfs(folder.c_str(), &st) != 0) return true;
    switch (static_cast<unsigned long>(st.f_type)) {
        case 0x6969:      // NFS
        case 0x517B:      // SMB
        case 0xFF534D42:  // CIFS
        case 0xFE534D42:  // SMB2
        case 0x65735546:  // FUSE
        case 0x73757245:  // CODA
        case 0x5346414F:  // AFS
            return true;
        default:
            return false;
    }
}

}  // namespace

std::string foldedName(std::string_view name) {
    std::string out;
    out.reserve(name.size());
    for (std::size_t i = 0; i < name.size();) out += vb::utf8::encode(vb::foldCase(vb::utf8::next(name, i)));
    return out;
}

fs::path FolderNames::find(const fs::path& folder, const fs::path& name) {
    struct stat st {};
    if (::stat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return {};
    const Stamp stamp{static_cast<unsigned long>(st.st_dev), static_cast<unsigned long>(st.st_ino), nanos(st.st_mtim),
                      nanos(st.st_ctim)};
    const std::string wanted = foldedName(name.string());
    std::lock_guard lock(mutex_);
    auto kept = listings_.find(folder.string());
    if (kept == listings_.end() || !(kept->second.stamp == stamp)) {
        const long long readingBegan = fileSystemClock();
        Listing listing{stamp, {}};
        std::error_code ec;
        for (auto it = fs::directory_iterator(folder, ec); !ec && it != fs::directory_iterator(); it.increment(ec)) {
            std::string entry = it->path().filename().string();
            listing.byFoldedName.emplace(foldedName(entry), std::move(entry));
        }
        if (ec) return {};
        // Kept only when a later change must show in the folder's times: the folder was last
        // changed before this reading began, by the clock its changes are stamped with (a change
        // made later gets a later stamp). Times in whole seconds need the second to be over; a
        // folder stamped by another computer's clock is read anew every time.
        const bool wholeSeconds = st.st_mtim.tv_nsec == 0 && st.st_ctim.tv_nsec == 0;
        const long long settled = std::max(stamp.modified, stamp.changed) + (wholeSeconds ? 2 * kSecond : 0);
        if (!(readingBegan > settled) || overTheNetwork(folder)) {
            auto found = listing.byFoldedName.find(wanted);
            return found == listing.byFoldedName.end() ? fs::path() : folder / found->second;
        }
        if (listings_.size() >= kKeptFolders && kept == listings_.end()) listings_.clear();
        kept = listings_.insert_or_assign(folder.string(), std::move(listing)).first;
    }
    auto found = kept->second.byFoldedName.find(wanted);
    return found == kept->second.byFoldedName.end() ? fs::path() : folder / found->second;
}

}  // namespace platform::fso
