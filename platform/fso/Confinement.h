// Confinement.h - whether a file lies in a folder, decided as the file system reads both paths.
//
// Every caller that holds a read or a write below a folder asks here: "\" separates like "/",
// "." and ".." are folded where the file system folds them (after the link before them is
// followed), and every symbolic link is resolved, so a name that climbs out or a link that leads
// out is never taken for one inside. A missing tail is taken as written below the real place of
// its nearest existing folder (nothing there can be a link yet).
#pragma once

#include <filesystem>
#include <optional>
#include <string_view>

namespace platform::fso {

// A name that can stand for one path segment and so stays in the folder it is put in: not empty,
// not "." or "..", no "/", "\\", NUL or other control character.
bool isPlainName(std::string_view name);

// True when `path` is `root` or lies below it, part by part; both already real and normal.
bool isWithin(const std::filesystem::path& path, const std::filesystem::path& root);

// The path of an existing file or folder with every link resolved; nothing when it does not exist.
std::optional<std::filesystem::path> existingRealPath(const std::filesystem::path& path);

// `path` (absolute) with every link resolved and lexically normal, a missing tail kept as written;
// nothing when no part of it can be looked at.
std::optional<std::filesystem::path> realPath(const std::filesystem::path& path);

// Where `path` lies below `root` once both are real: the part below ("" for the root itself);
// nothing when it lies outside.
std::optional<std::filesystem::path> placeWithin(const std::filesystem::path& root, const std::filesystem::path& path);

// True when `path` is `root` or lies below it once both are real.
bool liesWithin(const std::filesystem::path& path, const std::filesystem::path& root);

// `name` (absolute, or relative to `root`; "\" separating like "/") as its real path, when that
// lies within `root`; nothing otherwise. A name that leaves the root on its face is refused
// before anything outside is looked at.
std::optional<std::filesystem::path> confinedPath(const std::filesystem::path& root, std::string_view name);

}  // namespace platform::fso
