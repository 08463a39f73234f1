// FolderLevels.cpp - folders made level by level; one already there is success.
#include "platform/fso/FolderLevels.h"

#include <string>
#include <vector>

#include "platform/com/ComError.h"
#include "platform/fso/FsoInternal.h"

namespace platform::fso {

namespace {

// Turns a base and a folder path into the list of folders between them, then makes the missing
// ones from the outside in. The whole path is checked as text before the first look at the disk,
// so a refused path leaves nothing behind. Both entry points end in one step that looks, creates,
// and looks once more when creating fails.
std::string withSlashes(std::string_view path) {
    std::string out(path);
    for (char& c : out)
        if (c == '\\') c = '/';
    return out;
}

void makeLevel(const FileSystemObject& fso, const std::string& level) {
    if (fso.FolderExists(level)) return;
    try {
        fso.CreateFolder(level);
    } catch (const com::ComError&) {
        // Made by someone else since the look: what was wanted is there.
        if (fso.FolderExists(level)) return;
        throw;
    }
}

}  // namespace

void makeFolderLevels(const FileSystemObject& fso, std::string_view base, std::string_view folder) {
    std::string b = withSlashes(base);
    if (b.empty()) com::raise(com::err::InvalidProcedureCall);
    if (b.back() != '/') b += '/';
    std::string f = withSlashes(folder);
    while (!f.empty() && f.back() == '/') f.pop_back();
    // With base "/srv", b is "/srv/": the folders "/srv" and "/srv/x" pass, "/srvx" is refused.
    // The comparison is exact in letter case.
    if (f + "/" != b && f.compare(0, b.size(), b) != 0) com::raise(com::err::InvalidProcedureCall);
    std::vector<std::string> levels;
    for (std::size_t at = b.size(); at < f.size();) {
        std::size_t slash = f.find('/', at);
        if (slash == std::string::npos) slash = f.size();
        const std::string_view name = std::string_view(f).substr(at, slash - at);
        if (name == "." || name == "..") com::raise(com::err::InvalidProcedureCall);
        // Each entry is the whole path down to its level: "/srv/x/y" gives "/srv/x", then
        // "/srv/x/y". A doubled slash adds no level.
        if (!name.empty()) levels.push_back(f.substr(0, slash));
        at = slash + 1;
    }
    if (!fso.FolderExists(b)) internal::fail(internal::kPathNotFound);
    for (const std::string& level : levels) makeLevel(fso, level);
}

void makeFolder(const FileSystemObject& fso, std::string_view folder) {
    std::string f = withSlashes(folder);
    while (f.size() > 1 && f.back() == '/') f.pop_back();
    makeLevel(fso, f);
}

}  // namespace platform::fso
