// UpgradeRun.cpp - the checks before a run, the steps and their status lines.
#include "tools/upgrade/UpgradeRun.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "cms/core/DatabaseSettings.h"
#include "cms/core/GlobalAsa.h"
#include "cms/core/Schema.h"
#include "cms/rights/PlainVisitorPasswords.h"
#include "platform/com/ComError.h"
#include "platform/com/NoCase.h"
#include "platform/fso/Confinement.h"
#include "platform/vb/Conversions.h"
#include "tools/upgrade/CopyTables.h"
#include "tools/upgrade/FileTreeCopy.h"

namespace tools::upgrade {

namespace fs = std::filesystem;
using platform::com::ComError;

fs::path startupFileOf(const std::string& installDir) {
    const fs::path inWebRoot = fs::path(installDir) / "wwwroot" / "global.asa";
    const fs::path inFolder = fs::path(installDir) / "global.asa";
    std::error_code ec;
    if (!fs::is_regular_file(inWebRoot, ec) && fs::is_regular_file(inFolder, ec)) return inFolder;
    return inWebRoot;
}

InstallationSettings readInstallationSettings(const std::string& installDir) {
    InstallationSettings s;
    std::vector<vorpix::StartupSetting> lines;
    try {
        // Read as far as it goes, a line no reader reads passed over: an old installation's file is
        // only looked at for its database, and the host refuses the new one's bad lines itself.
        lines = vorpix::parseGlobalAsa(vorpix::readStartupText(startupFileOf(installDir)),
                                       vorpix::StartupScope::ApplicationOnStart);
    } catch (const ComError&) {
        return s;  // read as far as it goes: nothing
    }
    auto text = [&](std::string_view key) { return platform::vb::TextOf(vorpix::startupValue(lines, key)); };
    s.dll = text("vorpix_dll");
    try {
        s.database = vorpix::dataSourceFrom(text);
    } catch (const ComError&) {
        s.database = vorpix::dataSourceFrom([&](std::string_view key) {
            return key == vorpix::kDatabaseTimeoutKey ? std::string() : text(key);
        });
    }
    s.database.text = vorpix::dataSourceIn(installDir, s.database.text);
    return s;
}

std::string folderText(const std::string& entered) {
    std::string s = entered;
    for (char& c : s)
        if (c == '\\') c = '/';
    const auto b = s.find_first_not_of(' ');
    if (b == std::string::npos) return {};
    return s.substr(b, s.find_last_not_of(' ') - b + 1);
}

namespace {

// An installation folder is an absolute local path below the root (no network share "//host/").
// Answers why `dir` is none, after a line break, as the refusal adds it; empty when it is one.
std::string whyNoFolder(const std::string& dir) {
    if (dir.size() >= 2 && dir[0] == '/' && dir[1] != '/') return {};
    std::string why;
    if (dir == "/") why = "/ is the root folder, not an installation's";
    else if (dir.rfind("//", 0) == 0) why = dir + " is a network share, not a folder of this computer";
    else if (dir[0] == '~') {
        // No shell reads the text: "~" names no folder here.
        const char* home = std::getenv("HOME");
        why = dir + " is not an absolute path: \"~\" is not expanded here";
        if (home && *home == '/' && (dir.size() == 1 || dir[1] == '/')) why += ", write " + std::string(home) + dir.substr(1);
    } else why = dir + " is not an absolute path (one that begins with /)";
    return "\r\n" + why;
}

bool opens(std::shared_ptr<platform::ado::Connection>& conn, const InstallationSettings& s,
           platform::ado::OpenMode mode = platform::ado::OpenMode::Existing) {
    conn = std::make_shared<platform::ado::Connection>();
    try {
        conn->Open(s.database, mode);
    } catch (const ComError&) {
        return false;
    }
    return conn->IsOpen();
}

// Whether one folder lies inside the other (or both are one), as the file system resolves them.
bool nested(const std::string& a, const std::string& b) {
    std::error_code ec;
    const fs::path x = fs::absolute(a, ec), y = fs::absolute(b, ec);
    return platform::fso::liesWithin(x, y) || platform::fso::liesWithin(y, x);
}

// The database a data source text names, for telling two installations apart.
std::string databaseIdentity(const std::string& dataSource) {
    try {
        auto t = platform::ado::parseConnectionText(dataSource);
        if (t.engine == platform::ado::Engine::SQLite) {
            std::error_code ec;
            auto canonical = fs::weakly_canonical(t.target, ec);
            return "sqlite:" + (ec ? t.target : canonical.string());
        }
        return "pg:" + t.target;
    } catch (const ComError&) {
        return dataSource;
    }
}

}  // namespace

UpgradeRun::Check UpgradeRun::checkInstallations(const std::string& enteredSource, const std::string& enteredTarget) {
    sourceDir = folderText(enteredSource);
    targetDir = folderText(enteredTarget);
    auto fail = [&](std::string message, Field focus) {
        closeAll();
        return Check{std::move(message), focus};
    };
    std::error_code ec;
    if (sourceDir.empty()) return fail("Please fill in the Vorpix 3.0 install directory !", Field::Source);
    if (const std::string why = whyNoFolder(sourceDir); !why.empty())
        return fail("Invalid Vorpix 3.0 install directory !" + why, Field::Source);
    if (sourceDir.back() != '/') sourceDir += '/';
    if (!fs::is_directory(sourceDir, ec)) return fail("Vorpix 3.0 install directory not found !", Field::Source);
    if (targetDir.empty()) return fail("Please fill in the Vorpix 3.1 install directory !", Field::Target);
    if (const std::string why = whyNoFolder(targetDir); !why.empty())
        return fail("Invalid Vorpix 3.1 install directory !" + why, Field::Target);
    if (targetDir.back() != '/') targetDir += '/';
    if (!fs::is_directory(targetDir, ec)) return fail("Vorpix 3.1 install directory not found !", Field::Target);

    if (!fs::is_regular_file(startupFileOf(sourceDir), ec))
        return fail("Vorpix 3.0 global.asa file not found !", Field::Source);
    const InstallationSettings source = readInstallationSettings(sourceDir);
    if (!platform::com::iequals(source.dll, "vorpix_3_0"))
        return fail("The source directory is not an Vorpix 3.0 directory !", Field::Source);
    // The old installation is only read, whatever state its database is in.
    if (!opens(sourceConnection, source, platform::ado::OpenMode::ReadOnly))
        return fail("Could not connect to the Vorpix 3.0 database !", Field::Source);
    if (!fs::is_regular_file(startupFileOf(targetDir), ec))
        return fail("Vorpix 3.1 global.asa file not found !", Field::Target);
    const InstallationSettings target = readInstallationSettings(targetDir);
    if (!platform::com::iequals(target.dll, "vorpix_3_1"))
        return fail("The target directory is not an Vorpix 3.1 directory !", Field::Target);
    // Copying a database onto itself would delete every table before reading it.
    if (databaseIdentity(source.database.text) == databaseIdentity(target.database.text))
        return fail("The Vorpix 3.0 and 3.1 sites use the same database !", Field::Target);
    // The file copy writes below the new folder: one inside the other would write into the old.
    if (nested(sourceDir, targetDir)) return fail("The Vorpix 3.0 and 3.1 install directories overlap !", Field::Target);
    targetUse = vorpix::writeInstallation(targetDir);
    if (targetUse.refusedBy == vorpix::FolderUse::Served)
        return fail("The Vorpix 3.1 site is being served (vorpix-web): stop it before the upgrade !", Field::Target);
    if (targetUse.refused())
        return fail("Another program is writing into the Vorpix 3.1 site: wait until it has ended !", Field::Target);
    if (!opens(targetConnection, target)) return fail("Could not connect to the Vorpix 3.1 database !", Field::Target);
    vorpix::leaveNote(targetDir, "the upgrade from " + sourceDir +
                                     " into it has not come to its end, so the site is only partly copied: run the "
                                     "upgrade (Tamrick) again, or install the site anew");
    upgradeFailed = false;
    upgradeError.clear();
    return {};
}

std::string UpgradeRun::stepLabel(int step) {
    if (step >= 1 && step <= kStepCount - 1) return "Copying table " + copyTables()[step - 1].table + "...";
    if (step == kStepCount) return "Copying files...";
    return "Update succeeded !";
}

void UpgradeRun::runStep(int step) {
    if (step == kStepCount) {
        try {
            // Every row is in: the tree paths' and pages' types' columns of a database made before
            // turn plain now, while the run holds the installation alone.
            if (targetConnection && targetConnection->IsOpen())
                for (const auto& column : vorpix::Schema::turnKeysPlain(*targetConnection))
                    std::fprintf(stderr,
                                 "vorpix upgrade: %s holds letters in a case the system never writes: the column "
                                 "stays case-blind\n",
                                 column.c_str());
        } catch (const ComError& e) {
            upgradeFailed = true;
            upgradeError = "KEY_COLUMNS : " + e.description();
            return;
        }
        try {
            copyFileTree(sourceDir, targetDir);
            if (targetUse.lock.held()) vorpix::leaveNote(targetDir, "");  // whole: fit to be served again
        } catch (const ComError& e) {
            upgradeFailed = true;
            upgradeError = "FILESYSTEM_COPY : " + e.description();
        }
        return;
    }
    const TableCopy& copy = copyTables().at(step - 1);
    try {
        copyTable(copy, sourceConnection, targetConnection, sqlText);
        if (copy.table == "VORPIX_USERS")
            vorpix::rights::hashPlainVisitorPasswords(platform::com::Variant(targetConnection));
    } catch (const ComError& e) {
        upgradeFailed = true;
        upgradeError = copy.table + " : " + e.description();
    } catch (const std::exception& e) {
        upgradeFailed = true;
        upgradeError = copy.table + " : " + e.what();
    }
}

std::string UpgradeRun::partlyCopiedNotice(int failedStep) const {
    if (failedStep == kStepCount)
        return "Every table was copied, but not every folder and file. Correct the cause and run the upgrade "
               "again.";
    std::string notice = "The Vorpix 3.1 site is only partly upgraded: ";
    if (failedStep > 1) notice += "the tables before " + copyTables()[failedStep - 1].table + " were copied, ";
    notice += copyTables()[failedStep - 1].table +
              " only in part, and no folder or file. Do not use the site before the upgrade has been run again.";
    return notice;
}

void UpgradeRun::closeAll() {
    if (sourceConnection && sourceConnection->IsOpen()) sourceConnection->Close();
    if (targetConnection && targetConnection->IsOpen()) targetConnection->Close();
    targetUse = {};
}

}  // namespace tools::upgrade
