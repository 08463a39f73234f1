// vorpix-index - rebuilds the search catalog of an installation from its live pages and its
// documents folder, so that a fresh or restored installation can be searched. The work that
// changes left due on the servers' folders (a language's folders, the copies of a publish that
// stopped) is done first (SearchFollowsLive.h), and then every website's search copies are
// written anew from the live rows, so that a page changed in the database by hand (its live body
// with the database's own tools) is found as it now reads.
//   vorpix-index --install <folder>
//   vorpix-index --help
// Exit codes: 0 done (or the usage asked for), 2 command line, 3 the installation cannot be read,
// 4 the catalog cannot be written.
#include <filesystem>
#include <iostream>
#include <string>

#include "cms/core/DueWork.h"
#include "cms/core/GlobalAsa.h"
#include "cms/core/InstallationPaths.h"
#include "cms/core/OwnConnection.h"
#include "cms/core/Registration.h"
#include "cms/core/Setup.h"
#include "cms/core/TreePath.h"
#include "cms/core/cManager.h"
#include "cms/search/Search.h"
#include "platform/asp/Application.h"
#include "platform/asp/ObjectContext.h"
#include "platform/ado/Recordset.h"
#include "platform/ado/UnitOfWork.h"
#include "platform/asp/Server.h"
#include "platform/com/ComError.h"
#include "platform/search/Catalog.h"
#include "platform/vb/Conversions.h"
#include "platform/vb/Strings.h"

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

// Does the work due, as the site's library does, and writes every website's search copies anew
// from its live rows, before the catalog is rebuilt from the mirror: the catalog then holds what
// is live. Answers how many items were done.
std::size_t followDueWork(const fs::path& folder, const fs::path& root,
                          const std::vector<vorpix::StartupSetting>& settings) {
    auto application = std::make_shared<platform::asp::MemoryApplication>();
    for (const auto& setting : settings) application->SetValue(setting.key, setting.value);
    application->SetValue("vorpix_install_path", platform::com::Variant(root.generic_string() + "/"));
    // Relative paths of the start-up file (a SQLite file) mean paths inside the installation.
    fs::current_path(folder);
    vorpix::registerClasses();
    auto context = std::make_shared<platform::asp::ObjectContext>(
        nullptr, application, nullptr, nullptr, std::make_shared<platform::asp::MemoryServer>(root / "wwwroot"));
    platform::asp::ObjectContext::Scope scope(context);
    vorpix::Setup(context).initApplication();
    auto connection = vorpix::openOwnConnection(*application);
    {
        // Each website's tree, as an item of its own, so that a kill midway leaves it to the next run.
        platform::ado::Recordset live;
        live.Open("select nodeId from VORPIX_PAGES_LIVE", platform::com::Variant(connection));
        std::vector<std::string> websites;
        for (; !live.Eof(); live.MoveNext()) {
            const std::string nodeId = platform::vb::Trim(platform::vb::TextOf(live.Fields("nodeId").Value()));
            if (vorpix::tree::length(nodeId) == 5) websites.push_back(nodeId);
        }
        live.Close();
        platform::ado::Transaction transaction(*connection);
        for (const auto& website : websites) vorpix::due::record(*connection, vorpix::due::Kind::Tree, website);
        transaction.commit();
    }
    vorpix::cManager manager(context);
    manager.connect(platform::com::Variant(connection));
    const std::size_t followed = manager.followDueWork();
    connection->Close();
    vorpix::Setup(context).endApplication();
    return followed;
}

constexpr const char* kUsage =
    "usage: vorpix-index --install <folder>\n"
    "Rebuilds the search catalog of the installation in <folder> (the folder holding global.asa)\n"
    "from its live pages (their search copies written anew) and its documents folder.\n";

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
        if (const std::string wrong = vorpix::unreadableStartupValues(settings); !wrong.empty()) {
            std::cerr << "vorpix-index: " << (folder / "global.asa").string() << " sets a value that cannot be read: " << wrong
                      << "\n";
            return 3;
        }
        const std::string installPath = platform::vb::TextOf(vorpix::startupValue(settings, "vorpix_install_path"));
        // A copy that names its original's folder or database would change the original's catalog.
        if (const std::string why = vorpix::pathsInAnotherInstallation(
                folder, installPath, platform::vb::TextOf(vorpix::startupValue(settings, "vorpix_odbc")));
            !why.empty()) {
            std::cerr << "vorpix-index: " << (folder / "global.asa").string() << " does not name this installation's own: " << why
                      << "\n";
            return 3;
        }
        root = folderOf(installPath, folder);
        std::string docDir = platform::vb::TextOf(vorpix::startupValue(settings, "vorpix_docDir"));
        docs = root / "wwwroot" / folderOf(docDir, ".").relative_path();
    } catch (const platform::com::ComError& e) {
        std::cerr << "vorpix-index: " << (folder / "global.asa").string() << ": " << e.description() << "\n";
        return 3;
    }
    try {
        root = fs::weakly_canonical(root);
        try {
            const auto settings = vorpix::readGlobalAsa(folder / "global.asa");
            const std::size_t followed = followDueWork(folder, root, settings);
            std::cout << "vorpix-index: every website's search copies were written anew from the live pages ("
                      << followed << (followed == 1 ? " item" : " items") << " of due work done)\n";
        } catch (const platform::com::ComError& e) {
            std::cerr << "vorpix-index: the work that changes left due on the folders could not be done: "
                      << e.description() << "\n";
        }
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
