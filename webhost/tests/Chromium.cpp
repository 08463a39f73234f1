// Chromium.cpp - one headless run with a profile of its own.
#include "Chromium.h"

#include <unistd.h>

#include <atomic>

#include "platform/win32/Process.h"

namespace webhost::testing {

namespace fs = std::filesystem;

bool runChromium(const std::vector<std::string>& arguments, const fs::path& output) {
    static std::atomic<int> runs{0};
    const fs::path profile =
        fs::temp_directory_path() / ("chromium-" + std::to_string(::getpid()) + "-" + std::to_string(runs++));
    std::vector<std::string> argv{kChromium.string(), "--headless", "--disable-gpu", "--disable-quic",
                                  "--no-first-run", "--disable-background-networking", "--disable-component-update",
                                  "--disable-sync", "--user-data-dir=" + profile.string()};
    // Its sandbox needs a user of its own; as root it runs without one.
    if (::geteuid() == 0) argv.insert(argv.begin() + 1, "--no-sandbox");
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    const fs::path out = output.empty() ? fs::path(profile.string() + ".out") : output;
    const auto ran = platform::win32::runAndWait(argv, std::chrono::minutes(2), out.string());
    std::error_code ec;
    fs::remove_all(profile, ec);
    if (output.empty()) fs::remove(out, ec);
    return ran.exitCode == 0;
}

}  // namespace webhost::testing
