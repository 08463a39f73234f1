// UserWordList.h - the user's own word list: words the user added while checking spelling, kept
// in one UTF-8 file, one word a line, and read again by the next session.
//
// The list belongs to one user (the caller picks the file under that user's settings). Adding
// writes the whole list to a temporary file beside the old one and renames it over, so a failed
// write leaves the old list as it was; add answers false then and the word stays in memory only.
// A missing or unreadable file reads as an empty list.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace platform::spell {

class UserWordList {
public:
    explicit UserWordList(std::filesystem::path file);

    const std::filesystem::path& file() const { return file_; }
    const std::vector<std::string>& words() const { return words_; }
    // Exact comparison: the dictionary handles capitalised forms.
    bool contains(std::string_view word) const;
    // Adds the word and writes the list. False, with nothing added, for an empty word or one with
    // a line break; false too when the file cannot be written (the word is then kept for this
    // object only). A word already listed answers true and writes nothing.
    bool add(std::string_view word);
    // Reads the file again.
    void reload();

private:
    std::filesystem::path file_;
    std::vector<std::string> words_;
};

}  // namespace platform::spell
