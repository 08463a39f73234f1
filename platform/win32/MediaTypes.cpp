// MediaTypes.cpp - the table of media types read from a file of the mime.types format.
#include "platform/win32/MediaTypes.h"

#include <fstream>
#include <sstream>

#include "platform/com/Ascii.h"

namespace platform::win32 {

namespace {
std::string lowered(std::string_view text) { return com::asciiLowerCopy(text); }
}  // namespace

// A file that cannot be opened fails the first getline, which leaves the table empty without an
// error.
MediaTypeTable MediaTypeTable::read(const std::filesystem::path& file) {
    MediaTypeTable table;
    std::ifstream in(file);
    std::string line;
    while (std::getline(in, line)) {
        if (std::size_t hash = line.find('#'); hash != std::string::npos) line.resize(hash);
        std::istringstream words(line);
        std::string type, extension;
        // Blank lines and lines whose first word has no slash are skipped. "text/html html htm"
        // adds two entries, both giving text/html.
        if (!(words >> type) || type.find('/') == std::string::npos) continue;
        while (words >> extension) table.types_.emplace(lowered(extension), type);  // the first line wins
    }
    return table;
}

const MediaTypeTable& MediaTypeTable::system() {
    // Initialised once even when threads race to it; later changes to the file are not seen.
    static const MediaTypeTable table = read(kSystemMediaTypes);
    return table;
}

std::string MediaTypeTable::typeOf(std::string_view extension) const {
    // Lowered just as read lowers its keys, so "HTML" finds "html".
    auto found = types_.find(lowered(extension));
    return found == types_.end() ? std::string() : found->second;
}

}  // namespace platform::win32
