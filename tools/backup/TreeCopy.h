// TreeCopy.h - a copy of a folder tree that the site's own programs may be changing meanwhile.
//
// Files are copied one by one with their modes (and, for root, their owners); symbolic links are
// copied as links, never followed. A file that changes while it is read (its size or time moved)
// is read again, a few times; one still changing is kept as last read and named in the report,
// and one that went away meanwhile is passed over and named. So a copy never fails for a site
// being served or indexed beside it; what it could not take still is said.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace tools::backup {

struct TreeCopyReport {
    std::uintmax_t files = 0, bytes = 0;  // regular files and links copied, and the files' bytes
    std::vector<std::string> changing;    // still changing at the last read (relative paths)
    std::vector<std::string> vanished;    // gone before they could be read
};

// Copies the tree below `from` into the folder `to` (made, mode of `from`), leaving out every
// entry whose path relative to `from` `leaveOut` answers true for (a folder with all below it).
// A file that cannot be read or written raises Refusal (Failed) naming it.
TreeCopyReport copyTree(const std::filesystem::path& from, const std::filesystem::path& to,
                        const std::function<bool(const std::filesystem::path& relative)>& leaveOut);

// The files and bytes below `folder`, as copyTree counts them.
TreeCopyReport countTree(const std::filesystem::path& folder);

// Gives everything below and including `folder` to uid:gid, links themselves (never followed).
// False, with the path in `failed`, when one cannot be given.
bool giveTree(const std::filesystem::path& folder, unsigned uid, unsigned gid, std::string& failed);

}  // namespace tools::backup
