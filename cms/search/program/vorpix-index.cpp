// vorpix-index - rebuilds the search catalog of an installation from its page mirror and its
// documents folder, so that a fresh or restored installation can be searched.
//   vorpix-index --install <folder>
//   vorpix-index --help
// Exit codes: 0 done (or the usage asked for), 2 command line, 3 the installation cannot be read,
// 4 the catalog cannot be written.
#include <filesystem>
#include <iostream>
#include <string>

#include "cms/core/GlobalAsa.h"
#include "cms/search/Search.h"
#include "platform/com/ComError.h"
#include "platform/search/Catalog.h"
#include "platform/vb/Conversions.h"

namespace fs = std::filesystem;

namespace {

// A folder value of global.asa: "\" read as "/", relative ones from the installation folder.
fs::path folderOf(const std::string& value, const fs::path& base) {
    std::string v = value;
    for (char& c : v)
        if (c == '\\') c = '/';
    fs::path p(v.empty() ? "." : v);
    return p.is_absolute() ? p : base / p;
}

constexpr const char* kUsage =
    "usage: vorpix-index --install <folder>\n"
    "Rebuilds the search catalog of the installation in <folder> (the folder holding global.asa)\n"
    "from its published pages' mirror and its documents folder.\n";

}  // namespace

int main(int argc, char** argv) {
    if (argc == 2 && (std::string(argv[1]) == "--help" || std::string(argv[1]) == "-h")) {
        std::cout << kUsage;
        return 0;
    }
    std::string install;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--install" && i + 1 < argc) install = argv[++i];
        else {
            std::cerr << kUsage;
            return 2;
        }
    }
    if (install.empty()) {
        std::cerr << kUsage;
        return 2;
    }
    const fs::path folder = fs::absolute(install);
    fs::path root, docs;
    try {
        const auto settings = vorpix::readGlobalAsa(folder / "global.asa");
        root = folderOf(platform::vb::TextOf(vorpix::startupValue(settings, "vorpix_install_path")), folder);
        std::string docDir = platform::vb::TextOf(vorpix::startupValue(settings, "vorpix_docDir"));
        docs = root / "wwwroot" / folderOf(docDir, ".").relative_path();
    } catch (const platform::com::ComError& e) {
        std::cerr << "vorpix-index: " << (folder / "global.asa").string() << ": " << e.description() << "\n";
        return 3;
    }
    try {
        root = fs::weakly_canonical(root);
        const auto report = platform::search::Catalog(vorpix::Search::catalogFolder(root.string()),
                                                      vorpix::Search::catalogOptions(root.string() + "/"))
                                .rebuild({(root / "search" / "html").string(), fs::weakly_canonical(docs).string()});
        std::cout << "vorpix-index: " << report.indexed << " files cataloged, " << report.removed
                  << " entries removed, in " << vorpix::Search::catalogFolder(root.string()) << "\n";
    } catch (const platform::com::ComError& e) {
        std::cerr << "vorpix-index: " << e.description() << "\n";
        return 4;
    }
    return 0;
}
