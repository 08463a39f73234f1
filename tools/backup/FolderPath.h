// FolderPath.h - a folder named on the command line, as the programs work on it.
#pragma once

#include <filesystem>
#include <string>

namespace tools::backup {

// `given` made absolute, with "." and ".." taken out, without a final "/" (as completion writes
// it), and with every symbolic link along it resolved, the folder itself included, so that the
// programs work on the folder the links lead to. `said` is a line naming the links that were
// followed ("" when none was).
std::filesystem::path normalFolder(const std::filesystem::path& given, std::string& said);

// Whether `inner` is `outer` or lies below it (both normal, absolute).
bool liesIn(const std::filesystem::path& inner, const std::filesystem::path& outer);

}  // namespace tools::backup
