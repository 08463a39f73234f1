// FileText.h - what the catalog reads out of one file: its text and its document properties.
//
// HTML (".html", ".htm", also UTF-16 with a byte-order mark, as the page mirror writes it): the
// title, the language (the META name "MS.LOCALE" the mirror writes, else the "lang" of the html
// element), the META name/content pairs (keywords, author, subject, comments and company fill the
// document properties of the same names; every pair is also kept as a property of its own), and
// the visible text without scripts and styles. Plain text (".txt"): its text.
//
// Text is taken up to 32 MB a file and read no further: a longer file, or an extractor's longer
// answer, gives its first 32 MB (the extractor is stopped there), and HTML and the extractors' XML
// are read as they stream past, never built as a tree.
//
// Office documents and PDF are read by the extractor programs Debian packages, each run with an
// argument vector (never through a shell), on a link with a plain name in a folder of its own in
// the user's private temporary folder (no document name reaches a program, nor its shell, nor its
// option parser), with that folder as its temporary folder, removed with all in it afterwards, no
// file it writes larger than 32 MB, and within a time limit: Word 97-2003 by catdoc, Excel 97-2003 by xls2csv, PowerPoint 97-2003
// by catppt, Word 2007 (.docx) by docx2txt, Excel and PowerPoint 2007 (.xlsx, .pptx) through unzip
// and the text of their XML parts, OpenDocument by odt2txt, RTF by unrtf (as HTML, whose character
// references keep every character), PDF by pdftotext. Any other file is cataloged by its name.
// Nothing here raises: a file that cannot be read gives empty text and says why in `failure`.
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
    std::string language;   // the language code the file names for itself ("de"); "" when none
    std::string failure;    // why a document's text could not be read; "" when it was, or needs no reading
    std::vector<std::pair<std::string, std::string>> meta;  // name (lower case), content
};

// Reads the file at `path` (a real path on this machine).
FileText readFileText(const std::string& path);
// The same for HTML bytes already in memory (UTF-8 or UTF-16 with a byte-order mark).
FileText readHtmlText(const std::string& bytes);

}  // namespace platform::search
