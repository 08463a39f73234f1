// CustomizationFiles.cpp - customization paths and the quoted-value text files.
#include "toolbar/CustomizationFiles.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "toolbar/ToolManager.h"

namespace scrivane {

// The extension is appended without a check, since only `name` is tested. With the folder "/tmp",
// the name "bars" and ".pp2" give "/tmp/bars.pp2".
std::optional<std::string> CustomizationPath(const std::string& name, const std::string& extension) {
    // Only a plain file name: anything that could lead out of the temporary folder is refused.
    if (name.find_first_of("\\/:*?") != std::string::npos || name == "." || name == "..") return std::nullopt;
    std::string directory;
    CToolManager::GetToolbarDirectory(directory);
    if (directory.empty() || directory.back() != '/') directory += '/';
    return directory + name + extension;
}

bool WriteQuotedValues(const std::string& path, const std::vector<QuotedValue>& values) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    if (!out) return false;
    for (const auto& v : values) {
        if (v.isBoolean)
            out << (v.boolean ? "#TRUE#" : "#FALSE#") << "\r\n";
        else
            out << '"' << v.text << '"' << "\r\n";
    }
    // The stream buffers its output, so a failure such as a full disk may show only at the flush.
    // The state after it covers every earlier write too.
    return static_cast<bool>(out.flush());
}

std::optional<std::vector<QuotedValue>> ReadQuotedValues(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    std::vector<QuotedValue> values;
    std::string line;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        std::size_t i = 0;
        // A value ends at a comma or at the end of the line; a quoted text may hold commas.
        while (i <= line.size()) {
            QuotedValue v;
            if (i < line.size() && line[i] == '"') {
                auto close = line.find('"', i + 1);
                // A quote that is never closed ends the whole read, not just the line. The values
                // gathered so far are returned.
                if (close == std::string::npos) return values;
                v.text = line.substr(i + 1, close - i - 1);
                i = close + 1;
                auto comma = line.find(',', i);
                // One past the line's size ends the loop, whose condition still admits i == size.
                // For "a,b",#TRUE# the closing quote is at 4 and the comma at 5, so the next value
                // starts at 6. A line that ends in a comma gets one more pass and yields an empty
                // text.
                i = comma == std::string::npos ? line.size() + 1 : comma + 1;
            } else {
                auto comma = line.find(',', i);
                std::string raw = line.substr(i, comma == std::string::npos ? std::string::npos : comma - i);
                i = comma == std::string::npos ? line.size() + 1 : comma + 1;
                // Only an unquoted marker becomes a Boolean; "#TRUE#" between quotes stays text.
                if (raw == "#TRUE#" || raw == "#FALSE#") {
                    v.isBoolean = true;
                    v.boolean = raw == "#TRUE#";
                } else if (raw.empty() && line.empty()) {
                    break;  // a blank line holds no value
                } else {
                    v.text = raw;
                }
            }
            values.push_back(v);
        }
    }
    return values;
}

bool FileExists(const std::string& path) {
    // The error_code overload reports failure as false instead of throwing. A directory gives
    // false as well.
    std::error_code ec;
    return std::filesystem::is_regular_file(path, ec);
}

}  // namespace scrivane
