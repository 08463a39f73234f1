// Startup.cpp - start-up file, Setup.initApplication and the web root.
#include "webhost/Startup.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <system_error>

#include "cms/core/DatabaseSettings.h"
#include "cms/core/GlobalAsa.h"
#include "cms/core/InstallationPaths.h"
#include "platform/ado/Connection.h"
#include "platform/asp/Application.h"
#include "platform/asp/ObjectContext.h"
#include "platform/com/ComError.h"
#include "platform/vb/Conversions.h"
#include "platform/vb/Strings.h"
#include "webhost/ErrorPages.h"
#include "webhost/PageServer.h"
#include "webhost/SiteLibrary.h"

namespace webhost {

namespace fs = std::filesystem;

namespace {
std::string userName(uid_t uid) {
    struct passwd entry {};
    struct passwd* found = nullptr;
    char buffer[1024];
    if (::getpwuid_r(uid, &entry, buffer, sizeof buffer, &found) == 0 && found) return found->pw_name;
    return "user " + std::to_string(uid);
}

// Why `path` of the installation `install` cannot be opened, as the operator needs it: the
// system's reason and, when the rights refuse it, whose it is, its mode and whom the host runs as,
// with what to do. (A service account serving a folder that the wizard made as root meets this.)
std::string whyNotOpened(const fs::path& path, int err, const fs::path& install, bool toWrite = false) {
    std::string why = std::strerror(err);
    if (err != EACCES && err != EPERM) return why;
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) return why;
    char mode[8];
    std::snprintf(mode, sizeof mode, "%04o", static_cast<unsigned>(st.st_mode & 07777));
    const uid_t me = ::geteuid();
    why += std::string(" (") + (S_ISDIR(st.st_mode) ? "the folder" : "the file") + " belongs to " + userName(st.st_uid) +
           " with mode " + mode + ", and vorpix-web runs as " + userName(me) + ")";
    if (st.st_uid != me)
        return why + ": the account that serves an installation must own its folder; as root: chown -R " + userName(me) + " " +
               install.string();
    return why + ": give its owner the right to " +
           (S_ISDIR(st.st_mode) ? "enter it: chmod u+rwx " : toWrite ? "write it: chmod u+rw " : "read it: chmod u+r ") +
           path.string();
}

// Why the host cannot write the SQLite database `file` (its file of tables kept apart, the logs
// beside them, or the folder the logs are made in), as whyNotOpened says it; "" when it can. The
// engine's own message names neither the file's owner nor the remedy.
std::string unwritableDatabase(const std::string& file, const fs::path& install) {
    const std::string apart = platform::ado::sqliteApartFile(file);
    for (const std::string& f : {file, file + "-wal", file + "-shm", apart, apart + "-wal", apart + "-shm"})
        if (::access(f.c_str(), F_OK) == 0 && ::access(f.c_str(), R_OK | W_OK) != 0)
            return "the database file " + f + " cannot be written: " + whyNotOpened(f, errno, install, true);
    const fs::path folder = fs::absolute(file).parent_path();
    if (::access(folder.c_str(), W_OK | X_OK) != 0)
        return "the folder " + folder.string() + " of the database cannot be written: " + whyNotOpened(folder, errno, install);
    return "";
}

// The style sheet of the site's default page, asked of the library once; "" when it cannot tell.
std::string defaultStyleSheet(WebApplication& app, const fs::path& install) {
    std::string id = platform::vb::Trim(platform::vb::TextOf(app.application->Value("vrx_default_pageId")));
    if (id.empty()) return "";
    try {
        auto context = std::make_shared<platform::asp::ObjectContext>(
            nullptr, app.application, nullptr, nullptr, std::make_shared<platform::asp::MemoryServer>(install / "wwwroot"));
        platform::asp::ObjectContext::Scope scope(context);
        auto lease = app.connections->borrow();
        PageServer server;
        server.connect(platform::com::Variant(lease.connection()));
        std::string node = server.getNodeId(id);
        std::string file = server.getStylesheetFile(id);
        if (node.size() < 5 || file.empty()) return "";
        return "/stylesheets/" + node.substr(0, 2) + "/" + node.substr(3, 2) + "/" + file;
    } catch (...) {
        return "";  // the host's pages go unstyled
    }
}
}  // namespace

std::string startWebApplication(WebApplication& app) {
    std::error_code ec;
    fs::path install = fs::canonical(app.options.install, ec);
    if (ec) return "the installation folder " + app.options.install.string() + " does not exist";
    if (!fs::is_directory(install))
        return app.options.install.string() + " is a file, not an installation folder (the folder holding global.asa)";
    if (::chdir(install.c_str()) != 0)
        return "cannot enter the installation folder " + install.string() + ": " + whyNotOpened(install, errno, install);
    app.options.install = install;

    // Settings are read once, below, under the host's hold: never while a program is replacing
    // them, nor from a folder a program left unfinished (whose note says why, first).
    app.inUse = vorpix::serveInstallation(install);
    switch (app.inUse.refusedBy) {
    case vorpix::FolderUse::Free:
        // Allowed, and said first: each host keeps the settings it read at its start.
        if (app.inUse.servedElsewhere)
            app.log.note(install.string() + " is served by another vorpix-web too; this one serves it as well");
        break;
    case vorpix::FolderUse::Unfinished:
        return "the installation " + install.string() + " is not fit to be served: " + app.inUse.note;
    default:
        return "a program is writing into the installation " + install.string() +
               " (an upgrade or an installation); start the host once it has ended";
    }
    // The start-up file's Application lines, as its application start event sets them.
    fs::path startupFile = install / "global.asa";
    if (!fs::is_regular_file(startupFile, ec)) return "there is no start-up file " + startupFile.string();
    std::vector<vorpix::StartupSetting> settings;
    try {
        settings = vorpix::readGlobalAsa(startupFile);
    } catch (const platform::com::ComError& e) {
        if (e.number() == vorpix::kUnreadableStartupLine)
            return "the start-up file " + startupFile.string() + " cannot be read: " + e.description();
        const int fd = ::open(startupFile.c_str(), O_RDONLY | O_CLOEXEC);
        const int err = fd < 0 ? errno : EIO;
        if (fd >= 0) ::close(fd);
        return "the start-up file " + startupFile.string() + " cannot be read: " + whyNotOpened(startupFile, err, install);
    }
    if (settings.empty()) return "the start-up file " + startupFile.string() + " sets no Application value";
    auto application = std::make_shared<platform::asp::MemoryApplication>();
    for (const auto& setting : settings) application->SetValue(setting.key, setting.value);
    app.application = application;

    // A value of the wrong kind would fail every page that reads it: the start is refused instead.
    if (const std::string wrong = vorpix::unreadableStartupValues(settings); !wrong.empty())
        return "the start-up file " + startupFile.string() + " sets a value that cannot be read: " + wrong;
    // What the start-up cannot do without, named by its key, before the library meets it.
    auto text = [&](std::string_view key) { return platform::vb::Trim(platform::vb::TextOf(application->Value(key))); };
    if (text("vorpix_odbc").empty())
        return "the start-up file " + startupFile.string() + " sets no vorpix_odbc (the database, as sqlite:vorpix.db)";
    try {
        (void)vorpix::dataSourceOf(*application);  // its waits, before the first one
    } catch (const platform::com::ComError& e) {
        return "the start-up file " + startupFile.string() + " says " + e.description();
    }
    std::string installPath = text("vorpix_install_path");
    if (installPath.empty())
        return "the start-up file " + startupFile.string() + " sets no vorpix_install_path (the installation folder, as \".\")";
    if (!fs::is_directory(installPath, ec))
        return "the folder " + installPath + " that vorpix_install_path names in " + startupFile.string() + " does not exist";
    // A copy whose start-up file still names its original's folder or database would serve the original.
    if (const std::string why = vorpix::pathsInAnotherInstallation(install, installPath, text("vorpix_odbc")); !why.empty())
        return "the start-up file " + startupFile.string() + " does not name this installation's own: " + why;
    // A relative install path means a folder inside the installation: made absolute here, so
    // every path the library derives from it (web root, documents, images) works wherever the
    // library looks it up.
    if (fs::path(installPath).is_relative()) {
        std::string absolute = fs::canonical(installPath, ec).generic_string();
        if (!ec) application->SetValue("vorpix_install_path", platform::com::Variant(absolute));
    }
    std::optional<platform::ado::ConnectionTarget> target;
    try {
        target = platform::ado::parseConnectionText(text("vorpix_odbc"));
    } catch (const platform::com::ComError&) {
        // an unknown text fails below, where the library opens it
    }
    const bool sqlite = target && target->engine == platform::ado::Engine::SQLite;
    if (!app.options.threadsGiven) app.options.threads = defaultRequestThreads(target && !sqlite);
    // Named in messages; a server's connection text may hold a password.
    const std::string databaseFile = sqlite ? target->target : std::string();
    if (sqlite && fs::exists(databaseFile, ec))
        if (const std::string why = unwritableDatabase(fs::absolute(databaseFile).lexically_normal().string(), install); !why.empty())
            return why;

    // Its call of Setup.initApplication, with a context that holds the Application alone.
    if (!app.registerLibrary) return "no server library is at hand to start the web application";
    try {
        app.registerLibrary();
    } catch (const platform::com::ComError& e) {
        return e.description();  // it names the library and why it cannot serve
    }
    try {
        auto context = std::make_shared<platform::asp::ObjectContext>(
            nullptr, application, nullptr, nullptr, std::make_shared<platform::asp::MemoryServer>(install / "wwwroot"));
        platform::asp::ObjectContext::Scope scope(context);
        startApplication();
    } catch (const platform::com::ComError& e) {
        return "the web application did not start: " + e.description() +
               (databaseFile.empty() ? "" : " (database file " + databaseFile + ", vorpix_odbc in " + startupFile.string() + ")");
    } catch (const std::exception& e) {
        return std::string("the web application did not start: ") + e.what();
    }

    // The public web root as the library names it, and its canonical form for confinement.
    app.webRootText = platform::vb::TextOf(application->Value("vorpix_root_path"));
    if (app.webRootText.empty()) return "the start-up left no public web root (vorpix_root_path)";
    app.webRoot = fs::canonical(app.webRootText, ec);
    if (ec || !fs::is_directory(app.webRoot))
        return "the public web root " + app.webRootText + " does not exist (vorpix_install_path + \"wwwroot/\", from " +
               startupFile.string() + ")";
    if (app.webRootText.back() != '/') app.webRootText.push_back('/');

    app.connections = std::make_unique<ConnectionPool>(app.application, app.options.threads);
    // Said among the first lines: the site is served, and nothing of it can change.
    try {
        auto lease = app.connections->borrow();
        if (const std::string why = lease.connection()->ReadOnlyBecause(); !why.empty())
            app.log.note("serving the published site for reading only: " + why +
                         "; logins, publishing, uploads and every other change are refused until the disk has room again");
    } catch (const platform::com::ComError&) {
        // a database that cannot be reached now is answered 503 as requests come
    }
    app.styleSheet = defaultStyleSheet(app, install);
    if (std::ifstream in(app.webRoot / kFrameFile, std::ios::binary); in) {
        std::ostringstream text;
        text << in.rdbuf();
        app.frame = text.str();
    }
    return "";
}

}  // namespace webhost
