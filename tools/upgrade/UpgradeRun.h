// UpgradeRun.h - the run state of an upgrade and its 55 steps: 54 table copies, then the files.
//
// The window (frmUpgrade.h) fills the two installation folders, opens both databases through
// checkInstallations and then runs one step per timer tick; each step leaves `upgradeFailed`
// false or sets it with its message in `upgradeError`. No step is undone and nothing runs in a
// transaction: a failed run leaves the earlier tables copied, the failing one partly copied and
// the later ones as the new installation had them (partlyCopiedNotice says so), and a second run
// copies every table afresh, since each step deletes before it inserts.
//
// The last step, before the files, turns the tree paths' and the pages' types' columns of a new
// database made before they were plain text into plain text (vorpix::Schema::turnKeysPlain); a
// column holding letters in a case the system never writes stays case-blind and standard error
// names it.
//
// After VORPIX_USERS is copied, the visitor passwords it brought in the clear are hashed in one
// pass, within the same step, so no plain password is left in the new database.
//
// The new installation is held as a writer holds it (cms/core/InstallationUse.h) from the checks
// that start a run to the run's end: a folder that a host serves is refused, since the host would
// go on serving the site by the settings it read at its start, and no host starts on it while
// the run copies. Until the last step has succeeded the folder carries a note that hosts refuse it
// by, so a run that stopped halfway is not served half copied.
#pragma once

#include <filesystem>
#include <memory>
#include <string>

#include "cms/core/InstallationUse.h"
#include "platform/ado/Connection.h"

namespace tools::upgrade {

inline constexpr int kStepCount = 55;

// What the upgrade takes from an installation's start-up file (empty where the file is silent).
struct InstallationSettings {
    std::string dll;
    platform::ado::DataSource database;  // the data source, its login and its waits
};

// The installation's start-up file: "wwwroot/global.asa" in the folder, or "global.asa" in the
// folder itself, where this system's web host keeps it; the first path when neither exists.
std::filesystem::path startupFileOf(const std::string& installDir);
// The settings of the file's application start event; a file that cannot be read gives empty
// settings. A SQLite data source given by a relative path is taken in the installation folder. A
// database time-out the file gives wrong is passed over for the default waits (the host refuses it
// when it starts on the installation).
InstallationSettings readInstallationSettings(const std::string& installDir);

// The folder as the window forms it: every "\" turned into "/", blanks trimmed at both ends.
std::string folderText(const std::string& entered);

struct UpgradeRun {
    std::string sourceDir, targetDir;  // ending in "/"
    std::shared_ptr<platform::ado::Connection> sourceConnection, targetConnection;
    std::string sqlText;
    bool upgradeFailed = false;
    std::string upgradeError;
    int currentStep = 0;
    vorpix::InstallationUse targetUse;  // held from the checks to closeAll

    // Which field a failed check sends the focus to.
    enum class Field { None, Source, Target };
    struct Check {
        std::string message;  // empty: every check passed and both connections are open
        Field focus = Field::None;
    };
    // Checks both folders, start-up files and versions and opens both databases, in the window's
    // order. The folders are taken as entered (folderText applied here). On failure both
    // connections are closed again.
    Check checkInstallations(const std::string& enteredSource, const std::string& enteredTarget);

    // Runs step 1 to 55; a failure sets upgradeFailed and upgradeError and returns.
    void runStep(int step);
    // The status line shown before step `step` runs ("Copying table X...", "Copying files...").
    static std::string stepLabel(int step);
    // What the window says beside a failure: how far the new installation was copied.
    std::string partlyCopiedNotice(int failedStep) const;

    // Closes both connections and lets go of the new installation.
    void closeAll();
};

}  // namespace tools::upgrade
