// Catalog.h - the full-text catalog of one installation, kept in a Xapian database folder.
//
// The catalog holds one entry per file: its path, name, size and time of last write, its text and
// its document properties (FileText.h), with the terms that the query language of Query.h looks
// for: the words of the text and of each property, the lower-case file name, and every folder above
// the file (for deep scopes) and the one that holds it (for shallow ones). Paths are the real paths
// of this machine; the query side shows them in the backslash form the site search speaks.
//
// Writers wait for one another (the database takes one writer at a time); readers never wait.
// Every member raises ComError 5 with a clear text when the catalog folder cannot be opened.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace platform::search {

struct IndexReport {
    std::size_t indexed = 0;  // files read into the catalog
    std::size_t removed = 0;  // entries of files that no longer exist
};

class Catalog {
public:
    // The catalog in `folder`, made when missing.
    explicit Catalog(std::string folder);

    // Brings the entries of these files up to date: a file that exists is read again, one that
    // does not is removed. Paths outside every folder cataloged are accepted as they are.
    IndexReport update(const std::vector<std::string>& files);
    // Every file below each of `roots` read anew; entries of files below a root that are gone are
    // removed. A root that does not exist counts as empty.
    IndexReport rebuild(const std::vector<std::string>& roots);

    const std::string& folder() const { return folder_; }

private:
    std::string folder_;
};

}  // namespace platform::search
