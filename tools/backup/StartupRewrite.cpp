// StartupRewrite.cpp - the shared line reader decides which lines are the key's.
#include "tools/backup/StartupRewrite.h"

#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <sstream>

#include "cms/core/GlobalAsa.h"
#include "platform/com/NoCase.h"
#include "tools/backup/Refusal.h"

namespace tools::backup {

namespace fs = std::filesystem;

// Goes through the text line by line, replaces the lines that set one of the keys and copies the
// others unchanged, then adds the keys it did not meet. All values are tested first, so a bad one
// is refused before any text is built.
std::string rewriteStartupText(const std::string& text, const std::vector<std::pair<std::string, std::string>>& values) {
    for (const auto& [key, value] : values)
        if (!vorpix::startupValueWritable(value))
            throw Refusal(ExitCode::Failed, "the value of " + key + " cannot be written into a start-up file");
    std::vector<bool> set(values.size(), false);
    std::string out;
    // The place in `out` just behind the last line that sets a value; npos means there was none.
    std::size_t lastValueEnd = std::string::npos;
    std::size_t pos = 0;
    while (pos < text.size()) {
        std::size_t end = text.find('\n', pos);
        const std::size_t next = end == std::string::npos ? text.size() : end + 1;
        std::string line = text.substr(pos, next - pos);
        std::string ending;
        // The line ending is taken off and put back as it was, so a file with CR LF keeps it, and
        // a last line without an ending stays without one.
        while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) {
            ending.insert(ending.begin(), line.back());
            line.pop_back();
        }
        if (const auto setting = vorpix::parseStartupLine(line)) {
            // Keys match whatever their case, and the file's own spelling is kept. A key set on
            // several lines is replaced on each of them, so no old value remains to take effect.
            for (std::size_t i = 0; i < values.size(); ++i)
                if (platform::com::iequals(setting->key, values[i].first)) {
                    const std::string indent = line.substr(0, line.find_first_not_of(" \t"));
                    line = indent + "Application(\"" + setting->key + "\") = \"" + values[i].second + "\"";
                    set[i] = true;
                }
            out += line + ending;
            lastValueEnd = out.size();
        } else {
            out += line + ending;
        }
        pos = next;
    }
    std::string added;
    for (std::size_t i = 0; i < values.size(); ++i)
        if (!set[i]) added += "Application(\"" + values[i].first + "\") = \"" + values[i].second + "\"\n";
    if (!added.empty()) {
        if (lastValueEnd == std::string::npos) return out + added;
        // When the last value line ends the file without a newline, one is put in first; otherwise
        // the added line would run on from it.
        if (lastValueEnd > 0 && out[lastValueEnd - 1] != '\n') added.insert(added.begin(), '\n');
        out.insert(lastValueEnd, added);
    }
    return out;
}

void rewriteStartupFile(const fs::path& file, const std::vector<std::pair<std::string, std::string>>& values) {
    std::ifstream in(file, std::ios::binary);
    if (!in) throw Refusal(ExitCode::Failed, "cannot read " + file.string());
    std::stringstream buffer;
    buffer << in.rdbuf();
    in.close();
    const std::string text = rewriteStartupText(buffer.str(), values);
    struct stat st {};
    const mode_t mode = ::stat(file.c_str(), &st) == 0 ? (st.st_mode & 07777) : 0600;
    // The new text goes to a file beside the old one and is renamed over it, so a reader finds
    // either the whole old file or the whole new one. The flush is tested before that, so a full
    // disk leaves the old file in place.
    fs::path temp = file;
    temp += ".new";
    {
        std::ofstream out(temp, std::ios::binary | std::ios::trunc);
        out << text;
        if (!out.flush()) throw Refusal(ExitCode::Failed, "cannot write " + temp.string());
    }
    ::chmod(temp.c_str(), mode);
    if (::geteuid() == 0 && ::chown(temp.c_str(), st.st_uid, st.st_gid) != 0) {
    }
    std::error_code ec;
    fs::rename(temp, file, ec);
    if (ec) throw Refusal(ExitCode::Failed, "cannot write " + file.string() + ": " + ec.message());
}

}  // namespace tools::backup
