// FileTreeCopy.cpp - the copy of the installation's folders and files.
#include "tools/upgrade/FileTreeCopy.h"

#include <filesystem>
#include <system_error>

#include "platform/com/ComError.h"
#include "platform/com/NoCase.h"

namespace tools::upgrade {

namespace fs = std::filesystem;

const std::vector<FileTreeItem>& fileTreeItems() {
    static const std::vector<FileTreeItem> items = {
        {"baseTemplates", true},
        {"contentTemplates", true},
        {"search", true},
        {"wwwroot/images", true},
        {"wwwroot/vorpix_dynMenu/images", true},
        {"wwwroot/vorpix_forum/images", true},
        {"wwwroot/vorpix_mailForm/images", true},
        {"wwwroot/vorpix_msgBoard/images", true},
        {"wwwroot/vorpix_search/images", true},
        {"wwwroot/myDocuments", true},
        {"wwwroot/myImages", true},
        {"wwwroot/stylesheets", true},
        {"sources/custom.asp", false},
    };
    return items;
}

namespace {

[[noreturn]] void fail(const std::error_code& ec, const fs::path& path) {
    throw platform::com::ComError(ec.value(), "FileSystem", ec.message() + " (" + path.string() + ")");
}

bool sameNoCase(const std::string& a, std::string_view b) { return platform::com::iequals(a, b); }

// The old site's own pages below its web root (application pages, the search's results page, the
// frame of the host's pages) that the new installation does not have. The new version's files win,
// its system folder "vorpix" is its own, and no start-up file (".asa", which names the old
// database and its password) is ever carried over.
void copyMissingWebRootFiles(const fs::path& fromRoot, const fs::path& toRoot) {
    std::error_code ec;
    if (!fs::is_directory(fromRoot, ec)) return;
    fs::recursive_directory_iterator it(fromRoot, ec), end;
    if (ec) fail(ec, fromRoot);
    for (; it != end; it.increment(ec)) {
        if (ec) fail(ec, fromRoot);
        const fs::path relative = it->path().lexically_relative(fromRoot);
        const fs::path to = toRoot / relative;
        const bool folder = it->is_directory(ec) && !it->is_symlink(ec);
        if (it.depth() == 0 && folder && sameNoCase(relative.string(), "vorpix")) {
            it.disable_recursion_pending();
            continue;
        }
        const fs::file_status there = fs::symlink_status(to, ec);
        if (folder) {
            // A folder the new installation has in another form keeps it, and what is below.
            if (fs::exists(there) && !fs::is_directory(there)) it.disable_recursion_pending();
            continue;
        }
        if (fs::exists(there) || sameNoCase(relative.extension().string(), ".asa")) continue;
        ec.clear();
        fs::create_directories(to.parent_path(), ec);
        if (!ec) {
            if (it->is_symlink(ec)) fs::copy_symlink(it->path(), to, ec);
            else if (it->is_regular_file(ec)) fs::copy_file(it->path(), to, ec);
        }
        if (ec) fail(ec, to);
    }
}

}  // namespace

void copyFileTree(const std::string& sourceDir, const std::string& targetDir) {
    for (const FileTreeItem& item : fileTreeItems()) {
        const fs::path from = fs::path(sourceDir) / item.path;
        const fs::path to = fs::path(targetDir) / item.path;
        std::error_code ec;
        const fs::file_status status = fs::status(from, ec);
        if (ec && status.type() != fs::file_type::not_found) fail(ec, from);
        const bool there = item.folder ? fs::is_directory(status) : fs::is_regular_file(status);
        if (!there) continue;
        // Links in the old tree are copied as links, never followed out of it.
        if (item.folder) {
            fs::create_directories(to, ec);
            if (!ec)
                fs::copy(from, to,
                         fs::copy_options::recursive | fs::copy_options::overwrite_existing |
                             fs::copy_options::copy_symlinks,
                         ec);
        } else {
            fs::create_directories(to.parent_path(), ec);
            if (!ec) fs::copy_file(from, to, fs::copy_options::overwrite_existing, ec);
        }
        if (ec) fail(ec, to);
    }
    copyMissingWebRootFiles(fs::path(sourceDir) / "wwwroot", fs::path(targetDir) / "wwwroot");
}

}  // namespace tools::upgrade
