// InstallRun.cpp - the run's sequence and its first two steps.
#include "tools/setup/InstallRun.h"

#include <cerrno>
#include <cstring>
#include <system_error>

#include "platform/win32/Registry.h"
#include "platform/win32/WorkFile.h"
#include "tools/setup/FileSystem.h"
#include "tools/setup/General.h"

namespace tools::setup {

namespace fs = std::filesystem;

SetupSources defaultSources() {
    return {VORPIX_SETUP_FILES, VORPIX_SETUP_DEMO_FILES, VORPIX_SETUP_COMPONENTS, platform::win32::defaultSettingsRoot()};
}

fs::path runsFolder(const SetupSources& sources) { return sources.registryRoot / "setup-runs"; }

std::string stoppedRunsText(const std::vector<StoppedRun>& runs) {
    std::string text;
    for (const StoppedRun& run : runs) {
        if (!text.empty()) text += "\r\n\r\n";
        text += "An earlier run of the wizard into " + run.installDir + " stopped before its end";
        if (run.completed) text += " of clearing up; it had installed the site, which stays as it is.";
        else if (run.left.empty()) text += ". What it had changed is taken back: what stood there before is in place again.";
        else
            text += ", and not all it did could be taken back (" + run.left +
                    "). Mend that and start the wizard again: it takes the run back then." +
                    (run.kept.empty() ? std::string()
                                      : " Meanwhile what stood in " + run.installDir + " before lies in " + run.kept.string() + ".");
    }
    return text;
}

InstallRun::InstallRun(WizardRunState& state, SiteChoice choice, SetupSources sources, FolderMaker maker)
    : state_(state), choice_(choice), sources_(std::move(sources)), maker_(maker) {
    if (!state_.installDir.empty()) state_.journal.begin(install(), runsFolder(sources_));
}

namespace {
// The message of a step that raised instead of reporting.
const char* stepMessage(int step) {
    switch (step) {
    case 1: return "could not create the Vorpix install directory";
    case 2: return "could not create the Vorpix database tables";
    case 3: return "could not copy the Vorpix directory structure";
    case 4: return "could not update the global.asa file";
    default: return "could not install the Vorpix component";
    }
}
}  // namespace

void InstallRun::takeBack() {
    const std::string left = state_.journal.undo();
    if (left.empty()) return;
    if (!state_.failDetail.empty()) state_.failDetail += "\r\n";
    state_.failDetail += "not taken back: " + left;
}

fs::path InstallRun::variant() const { return sources_.setupFolder / (choice_.frameless ? "noFrames" : "frames"); }

fs::path InstallRun::binFolder() const { return General::componentsFolder(state_.installDir); }

std::string InstallRun::connectionText() const {
    if (state_.engine == platform::ado::Engine::SQLite) return "sqlite:" + (install() / "vorpix.db").string();
    return state_.dbConnection;
}

void InstallRun::runStep(int step) {
    try {
        runStepOf(step);
    } catch (const std::exception& e) {
        if (!state_.setupFailed) state_.fail(stepMessage(step), e.what());
    }
    if (state_.setupFailed) takeBack();
    else if (step == 5) {
        // Whole: fit to be served.
        vorpix::leaveNote(install(), "");
        state_.journal.commit();
    }
}

void InstallRun::runStepOf(int step) {
    switch (step) {
    case 0: resetWebServer(); break;
    case 1: createInstallDir(); break;
    case 2:
        if (choice_.demoSite) {
            createDatabase();
            configureDemoDatabase();
        } else {
            createDatabase();
        }
        setAdminPassword();
        break;
    case 3:
        if (choice_.demoSite) copyDemoSite();
        else createSiteFolders();
        break;
    case 4:
        configureGlobalAsa();
        if (choice_.demoSite) writeDemoSearch();
        break;
    case 5:
        if (choice_.installComponents) installComponents();
        break;
    default: break;
    }
}

bool InstallRun::runAll() {
    for (int step = 0; step <= 5 && !state_.setupFailed; ++step) runStep(step);
    return !state_.setupFailed;
}

// The web host of an installation is its own vorpix-web, started after the installation; there
// is no shared server to restart first.
void InstallRun::resetWebServer() {}

void InstallRun::createInstallDir() {
    if (state_.setupFailed) return;
    const fs::path dir = install();
    // A run into this folder whose program was killed is taken back first: what it replaced is
    // put back before this run decides what stands there.
    const auto stopped = RunJournal::takeBackStopped(runsFolder(sources_), dir.string(),
                                                     {connectionText(), state_.dbLogin, state_.dbPassword});
    for (const StoppedRun& run : stopped)
        if (!run.left.empty()) {
            state_.fail("could not remove existing Vorpix folders", stoppedRunsText({run}));
            return;
        }
    // Never under a running host: it would go on serving by the settings it read at its start.
    hold_ = vorpix::writeInstallation(dir);
    if (hold_.refused()) {
        state_.fail("could not create the Vorpix install directory",
                    dir.string() + (hold_.refusedBy == vorpix::FolderUse::Served
                                        ? " is being served by vorpix-web: stop it first"
                                        : " is being written by another program: wait until it has ended"));
        return;
    }
    const bool ours = FileSystem::safeToReplace(dir);
    // An earlier installation of this program is replaced whole; anything else stays untouched
    // (the window asked before the run whether to install into it): a folder holding files the
    // installation would write over is refused before anything is written, and what the run finds
    // there later is kept.
    if (!ours) {
        if (const auto inTheWay = filesInTheWay(); !inTheWay.empty()) {
            state_.fail("could not create the Vorpix install directory", inTheWayText(dir, inTheWay));
            return;
        }
        state_.journal.keepWhatStands();
    }
    if (ours) {
        FileSystem::deleteFolder(state_, dir);
        if (state_.setupFailed) {
            state_.failMessage = "could not remove existing Vorpix folders";
            return;
        }
    }
    fs::path level = dir.root_path();
    for (const auto& piece : dir.relative_path()) {
        if (piece.empty()) continue;
        level /= piece;
        FileSystem::createFolder(state_, level);
        if (state_.setupFailed) {
            state_.failMessage = "could not create the Vorpix install directory";
            return;
        }
    }
    hold_ = vorpix::writeInstallation(dir);  // the folder made anew, or made at all
    // Until the run has come to its end no host serves the folder, and one that is asked says why.
    if (std::string error = FileSystem::removePath(state_, dir / std::string(vorpix::kUnfinishedNote)); !error.empty() ||
        !vorpix::leaveNote(dir, unfinishedNoteText(state_.journal.keptInstallation()))) {
        state_.fail("could not create the Vorpix install directory",
                    error.empty() ? (dir / std::string(vorpix::kUnfinishedNote)).string() + ": " + std::strerror(errno) : error);
        return;
    }
    if (ours) {
        std::string error = FileSystem::removePath(state_, dir / kInstallMarker);
        if (error.empty())
            if (const int failed = platform::win32::writeWholeFile(dir / kInstallMarker, platform::win32::Naming::Replace,
                                                                  markerText(maker_)))
                error = (dir / kInstallMarker).string() + ": " + std::strerror(failed);
        if (!error.empty()) state_.fail("could not create the Vorpix install directory", error);
    }
}

}  // namespace tools::setup
