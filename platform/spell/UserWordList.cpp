// UserWordList.cpp - the user's word list file, read whole and replaced whole.
#include "platform/spell/UserWordList.h"

#include <algorithm>
#include <fstream>
#include <system_error>

namespace platform::spell {

namespace fs = std::filesystem;

// Holds the user's words in memory as a copy of one file, which the constructor loads through
// reload() and add() rewrites whole after each new word.
UserWordList::UserWordList(fs::path file) : file_(std::move(file)) { reload(); }

void UserWordList::reload() {
    words_.clear();
    std::ifstream in(file_, std::ios::binary);
    std::string line;
    while (std::getline(in, line)) {
        // Files with CRLF line ends would otherwise yield words ending in "\r".
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (!line.empty() && !contains(line)) words_.push_back(line);
    }
}

bool UserWordList::contains(std::string_view word) const {
    return std::find(words_.begin(), words_.end(), word) != words_.end();
}

bool UserWordList::add(std::string_view word) {
    if (word.empty() || word.find_first_of("\r\n") != std::string_view::npos) return false;
    if (contains(word)) return true;
    words_.emplace_back(word);
    std::error_code ec;
    fs::create_directories(file_.parent_path(), ec);
    fs::path temp = file_;
    // Being in the same folder, the new file can replace the old one by a plain rename.
    temp += ".new";
    {
        std::ofstream out(temp, std::ios::binary | std::ios::trunc);
        for (const auto& w : words_) out << w << '\n';
        // Flushing first brings buffered write errors into the check below; the block then closes
        // the file before the rename.
        out.flush();
        if (!out) {
            fs::remove(temp, ec);
            return false;
        }
    }
    fs::rename(temp, file_, ec);
    if (ec) {
        fs::remove(temp, ec);
        return false;
    }
    return true;
}

}  // namespace platform::spell
