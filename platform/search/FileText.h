// FileText.h - what the catalog reads out of one file: its text and its document properties.
//
// HTML (".html", ".htm", also UTF-16 with a byte-order mark, as the page mirror writes it): the
// title, the META name/content pairs (keywords, author, subject, comments and company fill the
// document properties of the same names; every pair is also kept as a property of its own), and
// the visible text without scripts and styles. Plain text (".txt"): its text. PDF: the text that
// pdftotext gives when that tool is installed. Any other file is cataloged by its name alone.
// Nothing here raises: a file that cannot be read gives empty text.
#pragma once

#include <string>
#include <utility>
#include <vector>

namespace platform::search {

struct FileText {
    std::string text;       // visible text, UTF-8, blanks folded
    std::string title;      // doctitle
    std::string keywords;   // dockeywords
    std::string author;     // docauthor
    std::string subject;    // docsubject
    std::string comments;   // doccomments
    std::string company;    // doccompany
    std::vector<std::pair<std::string, std::string>> meta;  // name (lower case), content
};

// Reads the file at `path` (a real path on this machine).
FileText readFileText(const std::string& path);
// The same for HTML bytes already in memory (UTF-8 or UTF-16 with a byte-order mark).
FileText readHtmlText(const std::string& bytes);

}  // namespace platform::search
