// FolderNames.h - the names of a folder's entries found without regard to letter case, read
// once while the folder stays as it was.
//
// A name missing as written is looked for among the folder's entries without regard to case.
// Reading the whole folder for each such name made writing many new files into one folder cost
// the square of their number; here a folder's listing is read once and kept with the folder's
// identity and change times, and used again only while a look at the folder finds them the same
// (a file added, removed or renamed there by anyone changes them). A listing is kept only where a
// change made after it was read must show in those times (see FolderNames.cpp); elsewhere the
// folder is read anew for every name.
#pragma once

#include <filesystem>
#include <mutex>
#include <string>
#include <unordered_map>

namespace platform::fso {

class FolderNames {
public:
    // The entry of `folder` whose name equals `name` without regard to case (the first the folder
    // lists), or an empty path when there is none or the folder cannot be read.
    std::filesystem::path find(const std::filesystem::path& folder, const std::filesystem::path& name);

private:
    struct Stamp {
        unsigned long device = 0, inode = 0;
        long long modified = 0, changed = 0;  // nanoseconds
        bool operator==(const Stamp&) const = default;
    };
    struct Listing {
        Stamp stamp;
        std::unordered_map<std::string, std::string> byFoldedName;  // folded name -> name as listed
    };

    std::mutex mutex_;
    std::unordered_map<std::string, Listing> listings_;
};

// The name with every character's case folded, as names are compared without regard to case.
std::string foldedName(std::string_view name);

}  // namespace platform::fso
