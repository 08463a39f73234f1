// InstallRun.h - the installation run's steps: the installation folder, the database with its
// initial data and vocabulary, the site folders, the start-up file and the server components.
//
// Each step returns at once when setupFailed is set and reports its own failure through the run
// state (message and detail), never by raising. The wizard window runs one step per timer tick
// (runStep); runAll runs them straight through for callers without a window.
//
// Where things come from (SetupSources): the setup folder holds the data scripts, the vocabulary
// files, the variants "frames" and "noFrames" and the "common" folders; the demo folder the demo
// site's own files; the components folder the built server libraries. The schema itself is never
// read from a file: it is the one description of cms/core (vorpix::Schema) for the chosen engine.
//
// Safety: the run removes an existing installation folder only when it carries the marker this
// program writes into folders it made (FileSystem.h); a non-empty folder the user agreed to
// install into is written into and never emptied, and nothing in it is replaced: a folder holding
// a file the run would write over is refused (filesInTheWay). A step that fails, or raises, takes the whole
// run back through the run state's journal (RunJournal.h): folders and files made are removed,
// what was replaced or removed is put back, the registry values and a database server's tables
// are as they were; a completed run commits the journal. The journal is kept on disk as the run
// goes: a run whose program was killed is taken back by the next run into the same folder (and by
// the wizard's window when it opens), and until then the installation folder carries a note that
// keeps hosts from serving it and says where what stood there lies. The start-up file, which holds the database
// password, is written readable by its owner only and kept out of the public web root. No step
// starts a shell. The folder step takes the installation folder as a writer takes it
// (cms/core/InstallationUse.h): a folder that a host serves is refused, and no host starts on it
// for as long as this object lives (a whole run for runAll).
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "cms/core/InstallationUse.h"
#include "tools/setup/FileSystem.h"
#include "tools/setup/WizardRunState.h"

namespace tools::setup {

struct SetupSources {
    std::filesystem::path setupFolder;
    std::filesystem::path demoFolder;
    std::filesystem::path componentsFolder;
    std::filesystem::path registryRoot;  // root of the registry the components are recorded in
};

// The folders of this build (the source tree's setup files and demo, the build's libraries, the
// user's settings root).
SetupSources defaultSources();

// Where the runs' journals are kept (RunJournal.h): beside the registry of the components.
std::filesystem::path runsFolder(const SetupSources& sources);

// What the wizard says of runs that takeBackStopped took back, or could not: empty when there
// were none.
std::string stoppedRunsText(const std::vector<StoppedRun>& runs);

// A SQLite database file and the files beside it that the engine and the audit log make.
std::vector<std::filesystem::path> sqliteFiles(const std::filesystem::path& db);

// What the wizard says of a folder whose `files` (filesInTheWay) the installation would write over.
std::string inTheWayText(const std::filesystem::path& folder, const std::vector<std::string>& files);

class InstallRun {
public:
    // `maker` is who runs it, written into the folder's marker (FileSystem.h).
    InstallRun(WizardRunState& state, SiteChoice choice, SetupSources sources, FolderMaker maker = FolderMaker::Wizard);

    // Steps 0 to 5 of the wizard's run; other numbers do nothing. A failed step takes the run
    // back; step 5 done commits it.
    void runStep(int step);
    // Steps 0 to 5 in order; true when none failed.
    bool runAll();

    void resetWebServer();
    void createInstallDir();
    void configureDemoDatabase();
    void createDatabase();
    void setAdminPassword();
    void copyDemoSite();
    void createSiteFolders();
    void createSiteLanguageFolders(const std::string& folder, int layout);
    void configureGlobalAsa();
    // The demo's search pages, as publishing leaves them (they need the filled-in global.asa).
    void writeDemoSearch();
    void installComponents();

    // What stands in a folder the run did not make (and the user agreed to install into) that the
    // run would write over: paths relative to the folder, shallowest first, then by name; empty
    // when nothing, or when the folder is missing, empty or this program's. The run refuses such a
    // folder at its first step.
    std::vector<std::string> filesInTheWay() const;

    // The connection text the run uses and writes into the start-up file.
    std::string connectionText() const;
    // The bin folder beside the installation folder.
    std::filesystem::path binFolder() const;

private:
    std::filesystem::path install() const { return state_.installDir; }
    std::filesystem::path variant() const;
    // Takes the run back; what could not be taken back is added to failDetail.
    void takeBack();
    void runStepOf(int step);

    WizardRunState& state_;
    SiteChoice choice_;
    SetupSources sources_;
    FolderMaker maker_;
    vorpix::InstallationUse hold_;  // the folder, from createInstallDir on
};

}  // namespace tools::setup
