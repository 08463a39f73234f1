// Manifest.cpp - the "key: value" lines of a backup's manifest.
#include "tools/backup/Manifest.h"

#include <fstream>
#include <sstream>

#include "tools/backup/Refusal.h"

namespace tools::backup {

namespace fs = std::filesystem;
using platform::ado::Engine;

// Writes one line per field, in the form readManifest splits again. The "database" line is for
// human readers: readManifest has no case for it and derives the file names from the engine.
std::string manifestText(const Manifest& m) {
    std::ostringstream out;
    out << "format: " << m.format << "\n"
        << "made: " << m.made << "\n"
        << "site: " << m.site << "\n"
        << "account: " << m.account << "\n"
        << "engine: " << platform::ado::engineName(m.engine) << "\n"
        << "database: " << (m.engine == Engine::SQLite ? std::string(kMainCopy) + " " + kApartCopy : std::string(kDump))
        << "\n"
        << "files: " << m.files << "\n"
        << "bytes: " << m.bytes << "\n";
    // The key is repeated for each entry, and readManifest appends each in the order met, so the
    // list survives a round trip.
    for (const auto& l : m.leftOut) out << "left out: " << l << "\n";
    return out.str();
}

namespace {
// Takes a value only when stoull used up all of it: "812" gives 812, while "812 files" stops after
// three characters and is refused. Text without digits, or a number too large, makes stoull throw;
// that is swallowed so that both end in the same Refusal naming the file.
std::uintmax_t number(const std::string& value, const fs::path& file) {
    try {
        std::size_t used = 0;
        const auto n = std::stoull(value, &used);
        if (used == value.size()) return n;
    } catch (...) {
    }
    throw Refusal(ExitCode::BackupUnfit, "the manifest " + file.string() + " holds no number where one belongs: " + value);
}

void needs(const fs::path& backup, const char* file, const std::string& what) {
    std::error_code ec;
    if (!fs::is_regular_file(backup / file, ec))
        throw Refusal(ExitCode::BackupUnfit, "the backup " + backup.string() + " is incomplete: " + what + " " +
                                                 (backup / file).string() + " is missing");
}
}  // namespace

// Settles format and engine first, from the manifest or, without one, from the files present, and
// then checks that the database files of that engine are there. Both ways meet in that last check,
// so a returned Manifest has its database files beside it.
Manifest readManifest(const fs::path& backup) {
    std::error_code ec;
    if (!fs::is_directory(backup, ec)) throw Refusal(ExitCode::BackupUnfit, "there is no backup folder " + backup.string());
    Manifest m;
    const fs::path file = backup / kManifestFile;
    if (!fs::exists(file, ec)) {
        // Without a manifest, the archive is what tells an earlier backup from an unrelated
        // folder.
        if (!fs::is_regular_file(backup / kEarlierSiteArchive, ec))
            throw Refusal(ExitCode::BackupUnfit, backup.string() + " holds no backup (neither " + kManifestFile + " nor " +
                                                     kEarlierSiteArchive + ")");
        m.format = 1;
        // A dump decides for PostgreSQL; without one SQLite is assumed, and the check at the end
        // refuses the backup if its two files are not there either.
        m.engine = fs::exists(backup / kDump, ec) ? Engine::PostgreSQL : Engine::SQLite;
    } else {
        std::ifstream in(file, std::ios::binary);
        if (!in) throw Refusal(ExitCode::BackupUnfit, "the manifest " + file.string() + " cannot be read");
        // Replaces the default, which is the current format, so that a manifest without a "format"
        // line fails the check below instead of passing as current.
        m.format = 0;
        std::string line;
        bool engineGiven = false;
        while (std::getline(in, line)) {
            if (!line.empty() && line.back() == '\r') line.pop_back();
            // Splits at the first ": ", so later colons stay in the value: "made:
            // 2027-01-31T02:00:00Z" has it at 4, which gives the key "made" and the value from
            // position 6 on. Lines without it, and unknown keys, are passed over.
            const auto colon = line.find(": ");
            if (colon == std::string::npos) continue;
            const std::string key = line.substr(0, colon), value = line.substr(colon + 2);
            if (key == "format") m.format = static_cast<int>(number(value, file));
            else if (key == "made") m.made = value;
            else if (key == "site") m.site = value;
            else if (key == "account") m.account = value;
            else if (key == "files") m.files = number(value, file);
            else if (key == "bytes") m.bytes = number(value, file);
            else if (key == "left out") m.leftOut.push_back(value);
            else if (key == "engine") {
                // An unknown engine name falls to SQLite on the next line, but this flag stays
                // false and the manifest is refused after the loop.
                engineGiven = value == "SQLite" || value == "PostgreSQL";
                m.engine = value == "PostgreSQL" ? Engine::PostgreSQL : Engine::SQLite;
            }
        }
        // Checked ahead of the engine and the folder, so that a backup of another format is
        // reported as that and not as incomplete.
        if (m.format != kBackupFormat)
            throw Refusal(ExitCode::BackupUnfit, "the backup " + backup.string() + " is of format " + std::to_string(m.format) +
                                                     ", which this vorpix-restore does not read (it reads formats 1 and " +
                                                     std::to_string(kBackupFormat) + "): restore it with the build that made it");
        if (!engineGiven) throw Refusal(ExitCode::BackupUnfit, "the manifest " + file.string() + " names no engine");
        if (!fs::is_directory(backup / kSiteFolder, ec))
            throw Refusal(ExitCode::BackupUnfit, "the backup " + backup.string() + " is incomplete: its folder " +
                                                     (backup / kSiteFolder).string() + " is missing");
    }
    if (m.engine == Engine::SQLite) {
        needs(backup, kMainCopy, "the database file");
        needs(backup, kApartCopy, "the database file");
    } else {
        needs(backup, kDump, "the database dump");
    }
    return m;
}

}  // namespace tools::backup
