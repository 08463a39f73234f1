// ContainerTestFiles.h - a file the container's window tests read back whole: a configuration, a
// saved page; and a page as Save writes it.
#pragma once

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace scrivane::container::testing {

inline std::string Read(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// The document type a save writes (the publish form's), with its line break, in a file of LF
// line breaks.
inline const std::string kSavedDoctype =
    "<!DOCTYPE html PUBLIC \"-//W3C//DTD HTML 4.01 Transitional//EN\"\n    \"http://www.w3.org/TR/html4/loose.dtd\">\n";

// A page as Save writes it into a file of LF line breaks: the document type, `html` (the html
// start tag), the head with its title, the body and the line breaks around them.
inline std::string SavedPage(const std::string& html, const std::string& title, const std::string& body) {
    return kSavedDoctype + html + "\n<head>\n<title>" + title + "</title>\n</head>\n<body>" + body +
           "\n</body>\n</html>\n\n";
}

// Where a window test puts its picture of the window: under the build's snapshots.
inline std::string SnapshotPath(const std::string& name) {
    return std::string(VORPIX_BINARY_DIR) + "/snapshots/scrivane/" + name + ".png";
}

}  // namespace scrivane::container::testing
