// Backup.cpp - the folder copied, then the database saved, in a private folder renamed at the end.
#include "tools/backup/Backup.h"

#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <ctime>
#include <fstream>

#include "cms/core/Quoting.h"
#include "platform/ado/Connection.h"
#include "platform/com/ComError.h"
#include "platform/win32/FileLock.h"
#include "tools/backup/FolderPath.h"
#include "tools/backup/FolderSwap.h"
#include "tools/backup/Programs.h"
#include "tools/backup/Refusal.h"
#include "tools/backup/SiteDatabase.h"
#include "tools/backup/TreeCopy.h"

namespace tools::backup {

namespace fs = std::filesystem;
using platform::ado::Engine;

namespace {

// Relative to the installation folder and written with forward slashes, as leftOutOfBackup
// compares it with a generic path.
constexpr const char* kCatalog = "search/catalog";

std::string utcNow() {
    const std::time_t t = std::time(nullptr);
    std::tm tm{};
    ::gmtime_r(&t, &tm);
    // The text is 20 characters long and needs one more for the terminator, so it fits.
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%SZ", &tm);
    return text;
}

// The files SQLite may make beside a database when it is opened.
std::vector<fs::path> companions(const SiteDatabase& db) {
    // The main file itself is not listed, since it has to exist already. For a main file a.db and
    // an apart file b.db the list is a.db-wal, a.db-shm, b.db, b.db-wal and b.db-shm.
    std::vector<fs::path> files;
    for (const fs::path& f : {db.mainFile, db.apartFile}) {
        if (f != db.mainFile) files.push_back(f);
        for (const char* s : {"-wal", "-shm"}) files.push_back(f.string() + s);
    }
    return files;
}

// Files the engine made beside the database for this program are given to the database's owner,
// so that the host, which runs as that account, can still open them.
void giveToOwner(const std::vector<fs::path>& made, const struct stat& owner) {
    // Only root may give files to another account; under any other account the files stay as they
    // were made.
    if (::geteuid() != 0) return;
    std::error_code ec;
    for (const auto& f : made)
        if (fs::exists(f, ec) && ::lchown(f.c_str(), owner.st_uid, owner.st_gid) != 0) {
        }
}

void saveSqlite(const SiteDatabase& db, const fs::path& work, std::ostream& say) {
    struct stat owner {};
    // Asked before the engine opens anything. The same call supplies the owner and group that
    // giveToOwner needs.
    if (::stat(db.mainFile.c_str(), &owner) != 0 || !S_ISREG(owner.st_mode))
        throw Refusal(ExitCode::Installation,
                      "the database file " + db.mainFile.string() +
                          " that the start-up file names (vorpix_odbc) does not exist: nothing was saved (a site on "
                          "PostgreSQL names its server in vorpix_odbc)");
    std::vector<fs::path> made;
    std::error_code ec;
    // This list has to be made before Open. Afterwards, files the engine made could not be told
    // from those that were there, and only the former may change owner.
    for (const auto& f : companions(db))
        if (!fs::exists(f, ec)) made.push_back(f);
    auto connection = std::make_shared<platform::ado::Connection>();
    try {
        connection->Open(db.source, platform::ado::OpenMode::Existing);
        // Done straight after opening, so the host is shut out as briefly as possible, and again
        // after closing or a failure, because the engine may make further files while it works.
        giveToOwner(made, owner);
        // The engine reads one state of each file, waiting out a writer's lock (its busy time-out).
        connection->Execute("VACUUM main INTO '" + vorpix::sqlQuote((work / kMainCopy).string()) + "'");
        // The second database is reached through the same connection under its own schema name,
        // and needs a statement of its own because VACUUM INTO copies one schema at a time.
        connection->Execute("VACUUM " + std::string(platform::ado::kApartSchema) + " INTO '" +
                            vorpix::sqlQuote((work / kApartCopy).string()) + "'");
        connection->Close();
    } catch (const platform::com::ComError& e) {
        giveToOwner(made, owner);
        throw Refusal(ExitCode::Installation, "the database " + db.mainFile.string() + " cannot be saved: " + e.description());
    }
    giveToOwner(made, owner);
    say << "vorpix-backup: the database " << db.mainFile.string() << " and " << db.apartFile.string() << " saved\n";
}

void savePostgres(const SiteDatabase& db, const fs::path& work, std::ostream& say) {
    runPostgresProgram("pg_dump", {"--format=custom", "--file=" + (work / kDump).string()}, db.source, work,
                       "the dump of the PostgreSQL database");
    std::error_code ec;
    // An error from file_size, such as a missing file, sets ec and is refused in the same way as a
    // size of zero.
    if (fs::file_size(work / kDump, ec) == 0 || ec)
        throw Refusal(ExitCode::Failed, "the dump of the PostgreSQL database is empty");
    say << "vorpix-backup: the PostgreSQL database saved by pg_dump\n";
}

void writeManifest(const fs::path& file, const Manifest& manifest) {
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out << manifestText(manifest);
    // The flush pushes buffered text out, so a full disk shows up here and not in the destructor,
    // where it would go unnoticed.
    if (!out.flush()) throw Refusal(ExitCode::Failed, "cannot write " + file.string());
}

}  // namespace

// The live database files are left out because they are saved through the engine; a plain copy
// could catch them halfway through a write. For a database data/site.db inside the folder, that
// name and its -wal, -shm and -journal forms are skipped, and likewise for the apart file.
bool leftOutOfBackup(const fs::path& relative, const fs::path& install, const fs::path& databaseFile) {
    const std::string rel = relative.generic_string();
    if (rel == kCatalog) return true;
    // The comparison starts at the beginning of the relative path, so only entries at the top of
    // the installation folder match.
    if (rel.starts_with(".vorpix-restoring-") || rel.starts_with(".vorpix-replaced-")) return true;
    // Without a database file, or with one outside the folder, there is nothing more to leave out.
    if (databaseFile.empty() || !liesIn(databaseFile, install)) return false;
    const std::string main = databaseFile.lexically_relative(install).generic_string();
    const std::string apart = fs::path(platform::ado::sqliteApartFile(databaseFile.string())).lexically_relative(install).generic_string();
    for (const std::string& f : {main, apart})
        for (const char* s : {"", "-wal", "-shm", "-journal"})
            if (rel == f + s) return true;
    return false;
}

// Orders and folders are checked before anything is written. The backup is then built in a private
// folder beside the target and put under its final name only when complete, so a failure while
// saving leaves an earlier backup of that name as it was.
Manifest makeBackup(const BackupOrder& order, std::ostream& say) {
    std::string said;
    const fs::path install = normalFolder(order.install, said);
    if (!said.empty()) say << "vorpix-backup: " << said << "\n";
    std::error_code ec;
    if (!fs::is_directory(install, ec)) throw Refusal(ExitCode::Installation, "there is no installation folder " + install.string());
    const auto settings = startupSettingsOf(install);
    const SiteDatabase db = siteDatabaseOf(install, settings, order.database);
    const fs::path to = normalFolder(order.to, said);
    if (!said.empty()) say << "vorpix-backup: " << said << "\n";
    // A target inside the source would make the copy take in its own output.
    if (liesIn(to, install)) throw Refusal(ExitCode::CommandLine, "the backup " + to.string() + " would lie inside the folder it saves");
    // What stands under the name is replaced only when it is a backup (or nothing).
    if (fs::exists(fs::symlink_status(to, ec)) &&
        !(fs::is_directory(fs::symlink_status(to, ec)) &&
          (fs::exists(to / kManifestFile, ec) || fs::exists(to / kEarlierSiteArchive, ec) || fs::is_empty(to, ec))))
        throw Refusal(ExitCode::CommandLine, to.string() + " is there and holds no backup: name a new folder for the backup");
    // Only the parent is made here; the target's own name is filled by putInPlace at the end.
    fs::create_directories(to.parent_path(), ec);
    if (ec) throw Refusal(ExitCode::Failed, "cannot make the folder " + to.parent_path().string() + ": " + ec.message());

    // What a backup of this name that was stopped left (its folder held by nobody) goes first.
    const std::string prefix = "." + to.filename().string() + ".partial-";
    // For a target called site the prefix is .site.partial-. A run still at work holds the
    // exclusive lock on its folder, so tryTake fails there and the folder is passed over.
    for (fs::directory_iterator it(to.parent_path(), ec), end; !ec && it != end; it.increment(ec)) {
        std::error_code held;
        if (it->path().filename().string().starts_with(prefix) && !fs::is_symlink(it->symlink_status(held)) &&
            platform::win32::FileLock::tryTake(it->path(), platform::win32::LockKind::Exclusive, held))
            fs::remove_all(it->path(), held);
    }
    // Made in the target's own parent folder, so that it can take the final name by a rename
    // instead of another copy.
    const fs::path work = makePrivateFolder(to.parent_path(), prefix);
    std::error_code held;
    // Held until the function returns; it tells other runs, in the loop above, that this folder is
    // in use.
    const auto hold = platform::win32::FileLock::tryTake(work, platform::win32::LockKind::Exclusive, held);
    try {
        Manifest manifest;
        manifest.made = utcNow();
        manifest.site = install.string();
        struct stat st {};
        // The account stays empty when the folder's owner cannot be read; the backup goes on.
        manifest.account = ::stat(install.c_str(), &st) == 0 ? accountName(st.st_uid) : "";
        manifest.engine = db.engine;
        // The folder first: work that a change left due on it is recorded in the database, which
        // is saved after it, so a restore's catalog rebuild does it again.
        const TreeCopyReport copied = copyTree(install, work / kSiteFolder, [&](const fs::path& rel) {
            return leftOutOfBackup(rel, install, db.mainFile);
        });
        manifest.files = copied.files;
        manifest.bytes = copied.bytes;
        manifest.leftOut.push_back(std::string(kCatalog) + " (the search catalog: vorpix-restore rebuilds it)");
        say << "vorpix-backup: " << copied.files << " files of " << install.string() << " copied, the search catalog "
            << kCatalog << " left out (vorpix-restore rebuilds it)\n";
        // Files that changed or vanished during the copy are reported, but do not stop the backup.
        for (const auto& f : copied.changing)
            say << "vorpix-backup: " << f << " changed while it was read; saved as last read\n";
        for (const auto& f : copied.vanished) say << "vorpix-backup: " << f << " went away while the folder was read\n";
        if (db.engine == Engine::SQLite) saveSqlite(db, work, say);
        else savePostgres(db, work, say);
        // Written after the files and the database, so a manifest is found only in a folder where
        // both were saved. Its presence is also what lets a later run replace this backup.
        writeManifest(work / kManifestFile, manifest);
        // What was there under the name goes only once the new backup is whole.
        putInPlace(work, to, fs::path(work.string() + ".old"));
        // Clears whatever the swap left under the two working names; remove_all does not treat a
        // missing path as an error.
        fs::remove_all(work, ec);
        fs::remove_all(fs::path(work.string() + ".old"), ec);
        ::chmod(to.c_str(), 0700);
        say << "vorpix-backup: " << install.string() << " saved in " << to.string() << "\n";
        return manifest;
    } catch (...) {
        // Whatever failed, the unfinished folder is removed, and the caller receives the original
        // exception.
        fs::remove_all(work, ec);
        throw;
    }
}

}  // namespace tools::backup
