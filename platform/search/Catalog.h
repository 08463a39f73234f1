// Catalog.h - the full-text catalog of one installation, kept in a Xapian database folder.
//
// The catalog holds one entry per file: its path, name, size and time of last write, its text and
// its document properties (FileText.h), with the terms that the query language of Query.h looks
// for: the words of the text and of each property, the lower-case file name, and every folder above
// the file (for deep scopes) and the one that holds it (for shallow ones).
//
// A catalog made with a root keeps its paths below that root ("search/html/en/01/x.html"), so that
// every server of an installation, each with its own copy of the installation folder, writes the
// same entry for the same file, and a query reaches them through whatever folder names the root
// where it runs (Query.h). Without a root the paths are the real paths of this machine.
//
// Words are stemmed in the file's language: the one an HTML file names for itself (the page
// mirror writes it), else, for documents, each of `languages` (their language is not known, so a
// search in any of the installation's languages finds them by their stems). A language Xapian
// has no stemmer for is indexed unstemmed; the language's stop words get no stem.
//
// A document whose text cannot be read (its extractor missing, failing or too slow) is cataloged
// by its name and properties, with one line to `log`; it never fails the run.
//
// Writers wait for one another (the database takes one writer at a time); readers never wait.
// Every member raises ComError 5 with a clear text when the catalog folder cannot be opened.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

namespace platform::search {

struct IndexReport {
    std::size_t indexed = 0;  // files read into the catalog
    std::size_t removed = 0;  // entries of files that no longer exist
};

struct CatalogOptions {
    std::string root;                                  // "" keeps whole paths
    std::vector<std::string> languages{"en"};          // of files that name none
    std::function<void(const std::string&)> log;       // empty: standard error
};

class Catalog {
public:
    // The catalog in `folder`, made when missing.
    explicit Catalog(std::string folder, CatalogOptions options = {});

    // Brings the entries of these files up to date: a file that exists is read again, one that
    // does not is removed. Paths outside every folder cataloged are accepted as they are.
    IndexReport update(const std::vector<std::string>& files);
    // Every file below each of `roots` read anew; entries of files below a root that are gone are
    // removed. A root that does not exist counts as empty. A catalog written with another root
    // layout is emptied first.
    IndexReport rebuild(const std::vector<std::string>& roots);

    const std::string& folder() const { return folder_; }

private:
    std::string folder_;
    CatalogOptions options_;
};

}  // namespace platform::search
