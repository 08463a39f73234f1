// FileTreeCopy.cpp - the copy of the installation's folders and files.
#include "tools/upgrade/FileTreeCopy.h"

#include <filesystem>
#include <system_error>

#include "platform/com/ComError.h"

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
}

}  // namespace tools::upgrade
