// Restore.cpp - checked beside, exchanged in one step, the database and the catalog after.
#include "tools/backup/Restore.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <optional>
#include <sstream>

#include "cms/core/InstallationUse.h"
#include "platform/ado/Connection.h"
#include "platform/ado/Recordset.h"
#include "platform/com/ComError.h"
#include "platform/vb/Conversions.h"
#include "platform/win32/FileLock.h"
#include "tools/backup/FolderPath.h"
#include "tools/backup/FolderSwap.h"
#include "tools/backup/Manifest.h"
#include "tools/backup/Programs.h"
#include "tools/backup/Refusal.h"
#include "tools/backup/SiteDatabase.h"
#include "tools/backup/StartupRewrite.h"
#include "tools/backup/TreeCopy.h"

namespace tools::backup {

namespace fs = std::filesystem;
using platform::ado::Engine;
using platform::win32::Account;

namespace {

// Joins the holders as a comma-separated suffix for a refusal, such as " (held by a, b)". With no
// holder found it returns an empty text, so the message still reads well without it.
std::string holdersOf(const fs::path& folder) {
    std::string text;
    for (const auto& h : platform::win32::FileLock::holders(folder)) text += (text.empty() ? "" : ", ") + h;
    return text.empty() ? "" : " (held by " + text + ")";
}

// The lock of a writer on `folder`, or a refusal naming who holds it.
vorpix::InstallationUse holdFolder(const fs::path& folder) {
    auto use = vorpix::writeInstallation(folder);
    if (use.refusedBy == vorpix::FolderUse::Served)
        throw Refusal(ExitCode::InUse, "a host serves " + folder.string() + holdersOf(folder) +
                                           ": stop every host of the site first (systemctl stop vorpix-web), then restore");
    if (use.refused())
        throw Refusal(ExitCode::InUse, "another program writes into " + folder.string() + holdersOf(folder) +
                                           ": restore once it has ended");
    return use;
}

// The account that is to own the new folder and run vorpix-index. An empty result means no change
// of account: the files stay with whoever runs the restore.
std::optional<Account> accountFor(const RestoreOrder& order, const Manifest& manifest, const fs::path& target) {
    // Without root no file can be given away, so --account is accepted only when it names the
    // caller. Any other name is refused here, before anything is written.
    if (::geteuid() != 0) {
        if (!order.account.empty() && order.account != accountName(::geteuid()))
            throw Refusal(ExitCode::CommandLine, "only root restores a site for another account (" + order.account + ")");
        return std::nullopt;
    }
    // The first source that yields a name wins: --account, then the owner of the folder already
    // there, then the account in the manifest. For a new folder stat fails, which leaves the
    // manifest to decide.
    std::string name = order.account;
    struct stat st {};
    if (name.empty() && ::stat(target.c_str(), &st) == 0) name = accountName(st.st_uid);
    if (name.empty()) name = manifest.account;
    if (name.empty())
        throw Refusal(ExitCode::CommandLine, "name the account that serves the site with --account (the User= of its unit)");
    auto account = accountNamed(name);
    if (!account) throw Refusal(ExitCode::CommandLine, "there is no account " + name + " (--account)");
    return account;
}

// Entries of an earlier backup's archive: "./global.asa" or "site/global.asa"; the components to strip.
int earlierArchiveDepth(const fs::path& archive) {
    const auto listed = platform::win32::runAndCapture({systemProgram("tar").string(), "-tf", archive.string()},
                                                       std::chrono::hours(1), {64u << 20, 0, {}});
    if (listed.startError != 0 || listed.exitCode != 0)
        throw Refusal(ExitCode::BackupUnfit, "the archive " + archive.string() + " cannot be read by tar");
    std::istringstream lines(listed.output);
    bool top = false, underSite = false;
    for (std::string line; std::getline(lines, line);) {
        if (line == "./global.asa" || line == "global.asa") top = true;
        if (line == "site/global.asa" || line == "./site/global.asa") underSite = true;
    }
    // A start-up file at the top wins even when site/ holds one too. With only "site/global.asa"
    // the answer is 1, and that entry unpacks as "global.asa".
    if (top) return 0;
    if (underSite) return 1;
    throw Refusal(ExitCode::BackupUnfit, "the archive " + archive.string() +
                                             " holds no start-up file global.asa, neither at its top nor in site/: no backup of a site");
}

// Fills `tree` from either kind of backup: the current format is a plain folder that is copied and
// counted, anything else is taken as an earlier backup's tar archive. The SQLite files are not
// placed here; restoreBackup copies them in afterwards.
void fillTree(const fs::path& backup, const Manifest& manifest, const fs::path& tree, std::ostream& say) {
    if (manifest.format == kBackupFormat) {
        const auto copied = copyTree(backup / kSiteFolder, tree, {});
        // Both the count and the bytes must match: a file cut short keeps the count right, and a
        // missing empty file keeps the bytes right.
        if (copied.files != manifest.files || copied.bytes != manifest.bytes)
            throw Refusal(ExitCode::BackupUnfit, "the backup's folder " + (backup / kSiteFolder).string() + " holds " +
                                                     std::to_string(copied.files) + " files of " + std::to_string(copied.bytes) +
                                                     " bytes where its manifest counts " + std::to_string(manifest.files) +
                                                     " of " + std::to_string(manifest.bytes) + ": it is incomplete");
        return;
    }
    const fs::path archive = backup / kEarlierSiteArchive;
    const int depth = earlierArchiveDepth(archive);
    say << "vorpix-restore: " << backup.string() << " is an earlier backup (" << kEarlierSiteArchive << ", its files under "
        << (depth ? "site/" : "./") << ")\n";
    // With --no-same-owner the files belong to whoever runs the restore, not to the owners
    // recorded in the archive; as root, giveTree settles the ownership later.
    std::vector<std::string> argv = {systemProgram("tar").string(), "-C", tree.string(), "-xf", archive.string(),
                                     "--no-same-owner"};
    if (depth) argv.push_back("--strip-components=1");
    // tar's -C needs a folder that exists. Mode 0700 keeps other accounts out while the tree is
    // incomplete.
    if (::mkdir(tree.c_str(), 0700) != 0) throw Refusal(ExitCode::Failed, "cannot make " + tree.string());
    runProgram(argv, platform::win32::StartAs{std::nullopt, programEnvironment(std::nullopt), {}},
               "the unpacking of " + archive.string());
}

// A SQLite copy is sound: both files open and pass the engine's own check.
void checkSqlite(const fs::path& main) {
    try {
        auto connection = std::make_shared<platform::ado::Connection>();
        connection->Open("sqlite:" + main.string(), {}, {}, platform::ado::OpenMode::ReadOnly);
        // The database is two files opened through one connection, each under its own schema name.
        // A check of "main" alone would say nothing of the second file.
        for (const std::string& schema : std::vector<std::string>{"main", std::string(platform::ado::kApartSchema)}) {
            platform::ado::Recordset check;
            check.Open("PRAGMA " + schema + ".quick_check", platform::com::Variant(connection));
            // quick_check answers a single row "ok" when it finds nothing wrong, otherwise a
            // description of the damage. No row at all gives an empty text, which is refused like
            // any other answer.
            const std::string answer = check.Eof() ? "" : platform::vb::TextOf(check.Fields(0).Value());
            check.Close();
            if (answer != "ok")
                throw Refusal(ExitCode::BackupUnfit, "the backup's database " + main.string() + " is damaged (" + answer + ")");
        }
        connection->Close();
    } catch (const platform::com::ComError& e) {
        throw Refusal(ExitCode::BackupUnfit, "the backup's database cannot be read: " + e.description());
    }
}

// Copies one database file into the new tree and leaves it readable and writable by its owner
// alone, whatever mode it had in the backup.
void copyInto(const fs::path& from, const fs::path& to) {
    std::error_code ec;
    fs::copy_file(from, to, fs::copy_options::overwrite_existing, ec);
    if (ec) throw Refusal(ExitCode::Failed, "cannot copy " + from.string() + " to " + to.string() + ": " + ec.message());
    fs::permissions(to, fs::perms::owner_read | fs::perms::owner_write, ec);
}

// What a restore stopped before its end left beside the folder: its new folder, or the old
// content it had put aside; this run restores the backup anew either way.
void removeLeftovers(const fs::path& folder, const std::string& prefix) {
    std::error_code ec;
    // is_directory follows links, so the is_symlink test is what leaves a link of such a name
    // alone. Errors go into `ec` and end the loop: a leftover that cannot be removed does not stop
    // the restore.
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec))
        if (it->path().filename().string().starts_with(prefix) && it->is_directory(ec) && !it->is_symlink(ec))
            fs::remove_all(it->path(), ec);
}

// The content of the mount point `place` replaced by that of `fresh`, the old content moved
// into `aside` first; the note keeps hosts off the folder meanwhile.
void replaceContent(const fs::path& fresh, const fs::path& place, const fs::path& aside, const fs::path& keep,
                    const std::string& again) {
    // The note is written before the first move. From here until it is cleared the folder may hold
    // a mixture of old and new, and every refusal in between leaves the note standing.
    if (!vorpix::leaveNote(place, again)) throw Refusal(ExitCode::Failed, "cannot write into " + place.string());
    std::error_code ec;
    fs::create_directory(aside, ec);
    const fs::path note = place / vorpix::kUnfinishedNote;
    for (fs::directory_iterator it(place, ec), end; !ec && it != end; it.increment(ec)) {
        // `keep` is the work folder, which lies inside the mount point and contains `aside`:
        // moving it there would mean moving a folder into itself. The note must stay where hosts
        // look for it.
        if (it->path() == keep || it->path() == note) continue;
        fs::rename(it->path(), aside / it->path().filename(), ec);
        if (ec) throw Refusal(ExitCode::Failed, "cannot move " + it->path().string() + " aside: " + ec.message() + "; " + again);
    }
    // The new content lies on the same file system, so each entry is renamed into place and no
    // file data is copied. The old entries are all out of the way by now, so names do not collide.
    for (fs::directory_iterator it(fresh, ec), end; !ec && it != end; it.increment(ec)) {
        fs::rename(it->path(), place / it->path().filename(), ec);
        if (ec) throw Refusal(ExitCode::Failed, "cannot move " + it->path().string() + " in: " + ec.message() + "; " + again);
    }
    // An empty text clears the note. This comes last, once every entry has been moved in.
    if (!vorpix::leaveNote(place, "")) throw Refusal(ExitCode::Failed, "cannot remove the note " + note.string());
}

// The folders above a site restored where there is none made as mkdir -p makes them (mode 0755
// whatever the umask), so that the site's account reaches its folder.
void makeFolders(const fs::path& folder) {
    std::error_code ec;
    // The recursion ends at the first folder that exists, or at the root. For /srv/a/b with only
    // /srv present it makes /srv/a first, then /srv/a/b.
    if (fs::exists(folder, ec) || folder == folder.root_path()) return;
    makeFolders(folder.parent_path());
    // mkdir's mode is cut by the umask (077 would turn 0755 into 0700), hence the chmod after it.
    // EEXIST is accepted, since the folder may have appeared after the test above.
    if (::mkdir(folder.c_str(), 0755) != 0 && errno != EEXIST)
        throw Refusal(ExitCode::Failed, "cannot make the folder " + folder.string() + ": " + std::strerror(errno));
    ::chmod(folder.c_str(), 0755);
}

// The new folder is made beside the old one, on its disk: a disk without room for it is said
// before anything is made (the site's files and its SQLite files, as the backup counts them).
void needsRoom(const fs::path& folder, const fs::path& backup, const Manifest& manifest) {
    std::error_code ec;
    // An earlier backup is measured by the size of its archive, as the only figure at hand before
    // unpacking.
    std::uintmax_t needed = manifest.format == kBackupFormat ? manifest.bytes : fs::file_size(backup / kEarlierSiteArchive, ec);
    if (manifest.engine == Engine::SQLite)
        for (const char* f : {kMainCopy, kApartCopy}) needed += fs::file_size(backup / f, ec);
    const auto space = fs::space(folder, ec);
    // When the free space cannot be learned the restore goes on; a disk that does fill up then
    // fails a later step, while the old folder is still in place.
    if (ec || space.available >= needed) return;
    constexpr std::uintmax_t mb = 1024 * 1024;
    // The need is rounded up and the free space down, so the two figures cannot look equal when
    // room is short: 5 MB and one byte needed reads as 6 MB, 5 MB and a half free as 5 MB.
    throw Refusal(ExitCode::Failed, "the new folder is made beside the old one and needs about " +
                                        std::to_string((needed + mb - 1) / mb) + " MB on the disk of " + folder.string() +
                                        ", which has " + std::to_string(space.available / mb) +
                                        " MB free: make room there, or restore into a folder on another disk");
}

}  // namespace

// Runs in a fixed order: check the order given, lock the folder, build and check the new tree
// aside, restore PostgreSQL, exchange the folders, rebuild the catalog. Whatever can fail without
// touching the site comes first, so most refusals need only the work folder removed.
void restoreBackup(const RestoreOrder& order, std::ostream& say) {
    std::string said;
    const fs::path backup = normalFolder(order.from, said);
    const Manifest manifest = readManifest(backup);
    const fs::path target = normalFolder(order.install, said);
    if (!said.empty()) say << "vorpix-restore: " << said << "\n";
    if (target == target.root_path()) throw Refusal(ExitCode::CommandLine, "the root folder is no site's folder");
    // Tested both ways round: a backup inside the site's folder would be moved aside and deleted
    // with the old content, and a site inside the backup would change the backup itself.
    if (liesIn(target, backup) || liesIn(backup, target))
        throw Refusal(ExitCode::CommandLine, "the backup " + backup.string() + " and the folder " + target.string() + " overlap");
    std::error_code ec;
    // symlink_status does not follow a link, so a dangling one counts as there and is refused as
    // no folder, not taken for a free name.
    const bool there = fs::exists(fs::symlink_status(target, ec));
    if (there && !fs::is_directory(target, ec)) throw Refusal(ExitCode::CommandLine, target.string() + " is a file, not a folder");
    if (there && !fs::exists(target / "global.asa", ec) && !fs::is_empty(target, ec))
        throw Refusal(ExitCode::CommandLine, target.string() + " holds no installation (no global.asa) and is not empty: "
                                                                "restore into a site's folder, an empty one or a new one");
    const std::optional<Account> account = accountFor(order, manifest, target);

    // Nobody serves or writes into the folder from here to the end.
    std::optional<vorpix::InstallationUse> held;
    if (there) held = holdFolder(target);
    const bool mount = there && isMountPoint(target);
    if (mount) say << "vorpix-restore: " << target.string() << " is a mount point: its content is replaced once the new content is whole\n";
    const fs::path parent = target.parent_path();
    if (!mount) {
        makeFolders(parent);
    }
    // A mount point cannot be renamed, and its parent lies on another file system. The work folder
    // therefore goes inside it, so that moving the content stays a rename.
    const fs::path workParent = mount ? target : parent;
    // Beside an ordinary folder the prefix carries its name: a restore into "shop" uses
    // ".shop.vorpix-restoring-" and so does not sweep away the work of a neighbouring site.
    const std::string prefix = mount ? ".vorpix-restoring-" : "." + target.filename().string() + ".vorpix-restoring-";
    // Leftovers go before the room is measured, so the space they took counts as free.
    removeLeftovers(workParent, prefix);
    needsRoom(workParent, backup, manifest);
    const fs::path work = makePrivateFolder(workParent, prefix);
    const fs::path tree = work / kSiteFolder;
    const std::string again = "a restore of " + backup.string() + " into it stopped before its end: run vorpix-restore again";
    bool noteLeft = false;  // the note stands for a database restore that failed: cleared on failure
    bool swapping = false;
    try {
        fillTree(backup, manifest, tree, say);
        const auto settings = startupSettingsOf(tree);
        // The new tree is renamed once it is finished, so an absolute path written now would name
        // the work folder; "." holds in both places.
        std::vector<std::pair<std::string, std::string>> values = {{"vorpix_install_path", "."}};
        std::optional<SiteDatabase> postgres;
        if (manifest.engine == Engine::SQLite) {
            if (!order.database.empty())
                throw Refusal(ExitCode::CommandLine, "the backup holds a SQLite database, which goes into the folder: --database is for PostgreSQL backups");
            // The copies in the new tree are checked, not the files in the backup, so damage done
            // while copying is caught as well.
            copyInto(backup / kMainCopy, tree / kMainCopy);
            copyInto(backup / kApartCopy, tree / kApartCopy);
            checkSqlite(tree / kMainCopy);
            values.push_back({"vorpix_odbc", std::string("sqlite:") + kMainCopy});
        } else {
            // A copy elsewhere names the live database until told otherwise.
            std::string original = manifest.site;
            // `settings` was read before the start-up file is rewritten, so this is still the path
            // the saved site had. A relative one such as "." cannot tell where the site stood, so
            // it counts as another place and --database is required.
            if (original.empty()) original = platform::vb::TextOf(vorpix::startupValue(settings, "vorpix_install_path"));
            std::string ignored;
            const bool samePlace = fs::path(original).is_absolute() && normalFolder(original, ignored) == target;
            if (!samePlace && order.database.empty())
                throw Refusal(ExitCode::CommandLine,
                              target.string() + " is not the folder this backup was made of (" +
                                  (fs::path(original).is_absolute() ? original : std::string("not named in it")) +
                                  "): its start-up file names that site's live database; name the copy's own with --database "
                                  "(made as in \"The wizard on PostgreSQL\"), or restore into the site's own folder");
            postgres = siteDatabaseOf(tree, settings, order.database);
            // Without --database the saved vorpix_odbc line stays as it is, which is right only
            // because the site goes back to its own folder.
            if (!order.database.empty()) values.push_back({"vorpix_odbc", order.database});
        }
        // Before any program runs on the copy, it names itself and its own database.
        rewriteStartupFile(tree / "global.asa", values);
        // Done after the rewrite and the database copies, so that every file made on the way is
        // handed over too.
        if (account) {
            std::string failed;
            if (!giveTree(tree, account->uid, account->gid, failed))
                throw Refusal(ExitCode::Failed, "cannot give " + failed + " to " + account->name);
        }
        // `held` covers the old folder only. The new one is locked while it still lies aside,
        // before it can be found under the site's name.
        auto freshHold = holdFolder(tree);

        // The database goes before the folders: a failing pg_restore rolls back, and the old
        // folder still matches the old database. A PostgreSQL site's old folder is given up only
        // after this has succeeded.
        if (postgres) {
            // From here the database may be the backup's while the folder is not yet: the note
            // keeps hosts off the old folder until the run is done again.
            if (there) {
                if (!vorpix::leaveNote(target, again)) throw Refusal(ExitCode::Failed, "cannot write into " + target.string());
                noteLeft = true;
            }
            // --clean with --if-exists drops the objects being replaced without failing on those
            // that are absent, so an empty database works too. --no-owner leaves the restored
            // objects to the login used, whatever role owned them when saved.
            runPostgresProgram("pg_restore",
                               {"--clean", "--if-exists", "--no-owner", "--single-transaction", "--exit-on-error",
                                (backup / kDump).string()},
                               postgres->source, work, "the restore of the PostgreSQL database");
            // The database is the backup's now: a failure from here leaves the note standing.
            noteLeft = false;
            say << "vorpix-restore: the PostgreSQL database restored\n";
        }

        // A failure while the folders change places keeps what the work folder holds (the old
        // content, moved aside): the note names the run to do again.
        swapping = true;
        if (mount) {
            replaceContent(tree, target, work / "old", work, again);
        } else {
            putInPlace(tree, target, work / "old");
        }
        swapping = false;
        // The old content is deleted here, after the exchange has succeeded.
        fs::remove_all(work, ec);
        say << "vorpix-restore: " << backup.string() << " restored into " << target.string() << "\n";

        const fs::path programs = order.programs.empty() ? fs::read_symlink("/proc/self/exe", ec).parent_path() : order.programs;
        const fs::path index = programs / "vorpix-index";
        // A failure in here must not look like a failed restore: site and database are already the
        // backup's. Any refusal is therefore raised again as IndexFailed, with the command that
        // finishes the work.
        try {
            runProgram({index.string(), "--install", target.string()},
                       platform::win32::StartAs{account && account->uid != 0 ? account : std::nullopt,
                                                programEnvironment(account), target},
                       "the rebuild of the search catalog");
        } catch (const Refusal& e) {
            throw Refusal(ExitCode::IndexFailed, std::string(e.what()) + ": the site is restored, its search catalog is not; run " +
                                                     index.string() + " --install " + target.string() +
                                                     (account ? " as " + account->name : std::string()));
        }
    } catch (const Refusal& e) {
        // For IndexFailed there is nothing to undo, the work folder being gone already. For any
        // other refusal the two flags decide: before the exchange, the note of a failed database
        // restore is cleared and the work folder removed; during it, the work folder stays.
        if (e.code() != ExitCode::IndexFailed) {
            if (noteLeft) vorpix::leaveNote(target, "");
            if (!swapping) fs::remove_all(work, ec);
        }
        throw;
    } catch (...) {
        if (noteLeft) vorpix::leaveNote(target, "");
        if (!swapping) fs::remove_all(work, ec);
        throw;
    }
}

}  // namespace tools::backup
