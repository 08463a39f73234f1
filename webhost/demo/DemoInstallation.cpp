// DemoInstallation.cpp - the demo installation: the wizard's demo site, made by the wizard's run.
#include "webhost/demo/DemoInstallation.h"

#include <stdexcept>
#include <string>

#include "cms/core/InstallationUse.h"
#include "cms/core/Schema.h"
#include "platform/ado/Connection.h"
#include "platform/ado/Recordset.h"
#include "tools/setup/FileSystem.h"
#include "tools/setup/InstallRun.h"

namespace webhost::demo {

namespace fs = std::filesystem;
namespace ado = platform::ado;

fs::path demoFiles() { return VORPIX_DEMO_FILES; }

namespace {

// The marker of demo folders made before the wizard made the demo; such a folder is ours to replace.
constexpr const char* oldDemoMarker = ".vorpix-demo";

}  // namespace

void prepareDemoInstallation(const fs::path& folder, const fs::path& files, const std::string& database) {
    if (!fs::is_directory(files)) throw std::runtime_error("the demo's files are missing: " + files.string());
    if (!database.empty() && ado::parseConnectionText(database).engine != ado::Engine::PostgreSQL)
        throw std::runtime_error("the database of a demo is a PostgreSQL connection (postgresql://... or host=... dbname=...)");
    // As the system reads it: a ".." after a link leads up from where the link leads.
    const fs::path install = tools::setup::FileSystem::realPlace(fs::absolute(folder)).lexically_normal();
    // A demo that a host serves is not made anew under it (the run holds the folder itself).
    if (const auto use = vorpix::writeInstallation(install); use.refused())
        throw std::runtime_error(folder.string() + (use.refusedBy == vorpix::FolderUse::Served
                                                        ? " is being served by vorpix-web: stop it before the demo is made anew"
                                                        : " is being written by another program: wait until it has ended"));
    // Only a demo is ever refreshed: a folder holding anything else keeps its database. The
    // wizard's installations carry a marker too, but one that says the wizard made them.
    if (fs::exists(install / oldDemoMarker)) fs::remove_all(install);
    if (!tools::setup::FileSystem::safeToReplace(install)) {
        std::error_code ec;
        const bool file = fs::exists(install, ec) && !fs::is_directory(install, ec);
        throw std::runtime_error(folder.string() + " holds something other than a demo installation (" +
                                 (file ? "it is a file, not a folder" : "it is a folder of files that no demo builder made") +
                                 "); it is left alone");
    }
    if (tools::setup::madeBy(install) == tools::setup::FolderMaker::Wizard)
        throw std::runtime_error(folder.string() +
                                 " holds an installation that the installation wizard made (or a demo made before the"
                                 " demo builder marked its own); it is left alone: remove the folder to have a demo made there");

    // The wizard's run with the demo site, as a user without a window would choose it.
    tools::setup::WizardRunState state;
    std::string dir = install.generic_string();
    while (dir.size() > 1 && dir.back() == '/') dir.pop_back();
    state.installDir = dir;
    state.adminUser = "sa";
    state.adminPassword = "demo";
    if (!database.empty()) {
        state.engine = ado::Engine::PostgreSQL;
        state.dbConnection = database;
    }
    tools::setup::SetupSources sources = tools::setup::defaultSources();
    sources.demoFolder = files;
    tools::setup::InstallRun run(state, {.demoSite = true, .frameless = true, .installComponents = false}, sources,
                                 tools::setup::FolderMaker::DemoBuilder);
    if (!run.runAll())
        throw std::runtime_error("the demo installation failed: " + state.failMessage +
                                 (state.failDetail.empty() ? "" : " (" + state.failDetail + ")") +
                                 (database.empty() ? "" : "; the demo's tables go only into a database that holds none"));
}

long copyDatabase(const fs::path& sqliteFile, const std::shared_ptr<ado::Connection>& to) {
    auto from = std::make_shared<ado::Connection>();
    from->Open("sqlite:" + sqliteFile.string());
    vorpix::Schema::create(*to);
    long copied = 0;
    to->BeginTrans();
    try {
        for (const auto& table : vorpix::Schema::tables()) {
            ado::Recordset source;
            source.Open("select * from " + table.name, from);
            ado::Recordset target;
            target.Open(table.name, to, ado::CursorType::Dynamic, ado::LockType::Pessimistic, ado::CommandType::Table);
            for (; !source.Eof(); source.MoveNext(), ++copied) {
                target.AddNew();
                for (std::size_t i = 0; i < source.FieldCount(); ++i)
                    target.Fields(source.Fields(i).Name()).SetValue(source.Fields(i).Value());
                target.Update();
            }
        }
        vorpix::Schema::moveIdentitiesPastHighest(*to);  // the rows keep their ids
        to->CommitTrans();
    } catch (...) {
        to->RollbackTrans();
        throw;
    }
    vorpix::Schema::gatherStatistics(*to);
    from->Close();
    return copied;
}

}  // namespace webhost::demo
