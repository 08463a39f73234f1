// FolderPath.cpp - lexical normalisation, then the links resolved as far as the path exists.
#include "tools/backup/FolderPath.h"

namespace tools::backup {

namespace fs = std::filesystem;

// The steps run in order: make absolute, drop the final slash, then resolve links, so that the
// comparison behind `said` sees only what links changed.
fs::path normalFolder(const fs::path& given, std::string& said) {
    std::error_code ec;
    fs::path p = fs::absolute(given, ec).lexically_normal();
    // Normalising keeps a final slash: "/srv/site/" has an empty filename and becomes "/srv/site"
    // here, while "/" stays.
    if (!p.has_filename() && p.has_parent_path() && p != p.root_path()) p = p.parent_path();
    fs::path resolved = fs::weakly_canonical(p, ec);
    if (ec) resolved = p;
    if (!resolved.has_filename() && resolved != resolved.root_path()) resolved = resolved.parent_path();
    said.clear();
    if (resolved != p) said = p.string() + " leads through a symbolic link to " + resolved.string() + ": working on " + resolved.string();
    return resolved;
}

// Compares whole path components, so "/srv/site2" does not lie in "/srv/site".
bool liesIn(const fs::path& inner, const fs::path& outer) {
    auto i = inner.begin();
    for (auto o = outer.begin(); o != outer.end(); ++o, ++i)
        if (i == inner.end() || *i != *o) return false;
    return true;
}

}  // namespace tools::backup
