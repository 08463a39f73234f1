// Chromium.h - headless Chromium, as the end-to-end tests run it against the real vorpix-web.
#pragma once

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

namespace webhost::testing {

inline const std::filesystem::path kChromium = "/usr/bin/chromium";  // scripts/install-deps installs it

// Runs headless Chromium with `arguments` (what to do, then the address) in a fresh profile of
// its own, so nothing carries over from one run to the next; answers whether it ended by itself
// with 0. Its standard output goes to `output` when one is named.
bool runChromium(const std::vector<std::string>& arguments, const std::filesystem::path& output = {});

}  // namespace webhost::testing
