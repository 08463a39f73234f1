// StartupRewrite.h - values of a start-up file changed in place, every other line kept.
#pragma once

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

namespace tools::backup {

// The text of a start-up file with every value line of each key (without regard to case) set to
// its new value, its indentation and line end kept; a key the text does not set gets a line of
// its own after the last value line. Raises Refusal (Failed) for a value the file cannot hold.
std::string rewriteStartupText(const std::string& text, const std::vector<std::pair<std::string, std::string>>& values);

// The same on the file, written to a new file renamed over it (its mode kept).
void rewriteStartupFile(const std::filesystem::path& file, const std::vector<std::pair<std::string, std::string>>& values);

}  // namespace tools::backup
