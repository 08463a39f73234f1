// WholeFile.h - writing a file whole or not at all.
//
// The bytes go to a new file with a unique name beside the target (created exclusively, so no
// existing file or link is ever written through), which is then renamed over the target. A reader
// sees the old file or the complete new one; a failure leaves the target as it was and removes
// the new file.
#pragma once

#include <filesystem>
#include <string_view>

namespace scrivane::cleaner {

// True when the target now holds exactly `bytes`.
bool WriteFileWhole(const std::filesystem::path& target, std::string_view bytes);

}  // namespace scrivane::cleaner
