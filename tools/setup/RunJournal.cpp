// RunJournal.cpp - making way for an installation run, noting it in a file as it goes, and
// taking it back: at once when it fails, or later when its program was killed.
#include "tools/setup/RunJournal.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <fstream>
#include <iterator>
#include <system_error>

#include "cms/core/InstallationUse.h"
#include "cms/core/Schema.h"
#include "platform/ado/Connection.h"
#include "platform/ado/Recordset.h"
#include "platform/com/ComError.h"
#include "platform/fso/Confinement.h"
#include "platform/vb/Conversions.h"
#include "platform/win32/Registry.h"
#include "platform/win32/TempFiles.h"
#include "platform/win32/WorkFile.h"

namespace tools::setup {

namespace fs = std::filesystem;

namespace {

constexpr const char* kSuffix = ".journal";
// How long a run waits for the program of another run into its folder to end, once killed.
constexpr std::chrono::milliseconds kEndingRun{10000};
// The note an installation folder carries while a run of this program into it is under way.
constexpr const char* kNotePrefix = "an installation run of the Vorpix Setup wizard into it has not come to its end";

bool inside(const fs::path& path, const fs::path& folder) {
    return platform::fso::isWithin(path.lexically_normal(), folder.lexically_normal());
}

// Moves `from` to `to`; across file systems by a copy and a removal.
std::error_code move(const fs::path& from, const fs::path& to) {
    std::error_code ec;
    fs::rename(from, to, ec);
    if (ec != std::errc::cross_device_link) return ec;
    ec.clear();
    fs::copy(from, to, fs::copy_options::recursive | fs::copy_options::copy_symlinks, ec);
    if (!ec) fs::remove_all(from, ec);
    return ec;
}

bool there(const fs::path& path) {
    std::error_code ec;
    return fs::exists(fs::symlink_status(path, ec));
}

// A field of a note: the characters that end fields and notes are written as %XX.
std::string escaped(const std::string& text) {
    std::string out;
    for (char c : text) {
        if (c == '%' || c == '\t' || c == '\n' || c == '\r') {
            char hex[4];
            std::snprintf(hex, sizeof hex, "%%%02X", static_cast<unsigned char>(c));
            out += hex;
        } else {
            out.push_back(c);
        }
    }
    return out;
}

std::string unescaped(const std::string& text) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '%' && i + 2 < text.size()) {
            out.push_back(static_cast<char>(std::stoi(text.substr(i + 1, 2), nullptr, 16)));
            i += 2;
        } else {
            out.push_back(text[i]);
        }
    }
    return out;
}

// The whole notes of a journal's file, each as its fields; a note cut short by a kill is none.
std::vector<std::vector<std::string>> notesOf(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::vector<std::vector<std::string>> notes;
    for (std::size_t at = 0; at < text.size();) {
        const std::size_t end = text.find('\n', at);
        if (end == std::string::npos) break;
        std::vector<std::string> fields;
        for (std::size_t from = at;;) {
            const std::size_t tab = text.find('\t', from);
            const std::size_t stop = tab == std::string::npos || tab > end ? end : tab;
            fields.push_back(unescaped(text.substr(from, stop - from)));
            if (stop == end) break;
            from = stop + 1;
        }
        notes.push_back(std::move(fields));
        at = end + 1;
    }
    return notes;
}

}  // namespace

RunJournal::~RunJournal() {
    if (fd_ >= 0) ::close(fd_);
}

void RunJournal::begin(const fs::path& installDir, const fs::path& runsFolder) {
    if (installDir_ == installDir) return;
    reset();
    installDir_ = installDir;
    runsFolder_ = runsFolder;
}

void RunJournal::reset() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
    lock_.release();
    file_.clear();
    id_.clear();
    installDir_.clear();
    runsFolder_.clear();
    keep_.clear();
    kept_ = 0;
    keepWhatStands_ = false;
    entries_.clear();
}

void RunJournal::clear() {
    std::error_code ec;
    if (!keep_.empty()) fs::remove_all(keep_, ec);
    if (!file_.empty()) fs::remove(file_, ec);
    // The runs folder goes with its last journal (a folder that still holds one stays).
    if (!file_.empty()) fs::remove(file_.parent_path(), ec);
    reset();
}

bool RunJournal::write(const std::vector<std::string>& fields, std::string& error) {
    if (runsFolder_.empty()) return true;
    if (id_.empty()) id_ = std::to_string(::getpid()) + "-" + platform::win32::randomHex(4);
    if (fd_ < 0) {
        // Made under a name no one takes back, locked, and only then given its own: a journal is
        // never found unlocked while its program lives.
        std::error_code ec;
        const fs::path file = runsFolder_ / ("run-" + id_ + kSuffix);
        fs::path made = file;
        made += ".new";
        int fd = -1;
        // Made again when another run removed it with its last journal meanwhile.
        for (int tries = 0; tries < 3 && fd < 0; ++tries) {
            fs::create_directories(runsFolder_, ec);
            fd = ::open(made.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_APPEND | O_CLOEXEC, 0600);
            if (fd < 0 && errno != ENOENT) break;
        }
        if (fd < 0) {
            error = "the run's journal cannot be made in " + runsFolder_.string() + ": " + std::strerror(errno);
            return false;
        }
        auto lock = platform::win32::FileLock::tryTake(made, platform::win32::LockKind::Exclusive, ec);
        const int failed = !lock ? (ec ? ec.value() : EWOULDBLOCK)
                                 : platform::win32::writeAll(fd, "install\t" + escaped(installDir_.string()) + "\n");
        if (failed || ::rename(made.c_str(), file.c_str()) != 0) {
            error = "the run's journal cannot be made in " + runsFolder_.string() + ": " + std::strerror(failed ? failed : errno);
            ::close(fd);
            ::unlink(made.c_str());
            return false;
        }
        fd_ = fd;
        lock_ = std::move(*lock);
        file_ = file;
    }
    std::string line;
    for (const auto& f : fields) line += (line.empty() ? "" : "\t") + escaped(f);
    line.push_back('\n');
    if (const int failed = platform::win32::writeAll(fd_, line)) {
        error = "the run's journal " + file_.string() + " cannot be written: " + std::strerror(failed);
        return false;
    }
    return true;
}

fs::path RunJournal::keepFolder(std::string& error) {
    if (!keep_.empty()) return keep_;
    const fs::path base = installDir_.empty() ? fs::temp_directory_path() : installDir_.parent_path();
    if (id_.empty()) id_ = std::to_string(::getpid()) + "-" + platform::win32::randomHex(4);
    const fs::path candidate =
        base / ("." + (installDir_.empty() ? std::string("vorpix") : installDir_.filename().string()) + ".setup-undo-" + id_);
    // Noted first: a kill right after its making leaves no folder nobody knows of.
    if (!write({"keep", candidate.string()}, error)) return {};
    std::error_code ec;
    if (!fs::create_directory(candidate, ec)) {
        error = base.string() + ": " + (ec ? ec.message() : "no folder to keep the replaced files in");
        return {};
    }
    keep_ = candidate;
    return keep_;
}

bool RunJournal::madeByRun(const fs::path& path) const {
    for (const Entry& e : entries_)
        if (e.kind == Entry::Kind::Path && inside(path, e.made)) return true;
    return false;
}

fs::path RunJournal::keptInstallation() const {
    for (const Entry& e : entries_)
        if (e.kind == Entry::Kind::Path && e.made == installDir_ && !e.kept.empty()) return e.kept;
    return {};
}

bool RunJournal::makeWay(const fs::path& path, std::string& error) {
    std::error_code ec;
    const fs::file_status status = fs::symlink_status(path, ec);
    if (ec && status.type() != fs::file_type::not_found) {
        error = path.string() + ": " + ec.message();
        return false;
    }
    ec.clear();  // a path not found is no error here
    const bool stands = fs::exists(status);
    if (madeByRun(path)) {
        // The run's own: replaced without keeping it.
        if (beforeChange) beforeChange();
        if (stands) fs::remove_all(path, ec);
        if (ec) error = path.string() + ": " + ec.message();
        return !ec;
    }
    Entry entry = Entry::of(Entry::Kind::Path, path);
    if (stands && keepWhatStands_ && inside(path, installDir_)) {
        error = path.string() + " was there before the installation and is not replaced";
        return false;
    }
    if (stands) {
        const fs::path keep = keepFolder(error);
        if (keep.empty()) return false;
        entry.kept = keep / std::to_string(kept_++);
    }
    if (!write({"path", path.string(), entry.kept.string()}, error)) return false;
    if (beforeChange) beforeChange();
    if (stands)
        if (std::error_code moved = move(path, entry.kept)) {
            error = path.string() + ": " + moved.message();
            return false;
        }
    entries_.push_back(std::move(entry));
    return true;
}

bool RunJournal::noteRegistryValue(const fs::path& root, const std::string& key, const std::string& name,
                                   const std::optional<std::string>& before, std::string& error) {
    if (!write({"registry", root.string(), key, name, before ? "1" : "0", before.value_or("")}, error)) return false;
    if (beforeChange) beforeChange();
    Entry entry = Entry::of(Entry::Kind::Registry, root);
    entry.key = key;
    entry.name = name;
    entry.before = before;
    entries_.push_back(std::move(entry));
    return true;
}

bool RunJournal::noteTables(const DatabaseLogin& login, std::string& error) {
    if (!write({"tables", login.connection, login.user}, error)) return false;
    if (beforeChange) beforeChange();
    Entry entry = Entry::of(Entry::Kind::Tables);
    entry.login = login;
    entries_.push_back(std::move(entry));
    return true;
}

void RunJournal::tablesMade(const std::string& mark) {
    for (auto it = entries_.rbegin(); it != entries_.rend(); ++it)
        if (it->kind == Entry::Kind::Tables) {
            it->mark = mark;
            break;
        }
    // Not noted, the tables stay when a kill follows; a failing run still drops them.
    std::string ignored;
    write({"tables-made", mark}, ignored);
}

std::string RunJournal::tablesMark(platform::ado::Connection& connection) {
    auto c = connection.shared_from_this();
    platform::ado::Recordset rs;
    rs.Open("select cast(cast(to_regclass('vorpix_setup') as oid) as bigint) as mark", platform::com::Variant(c));
    std::string mark = rs.Eof() ? "" : platform::vb::TextOf(rs.Fields(std::size_t{0}).Value());
    rs.Close();
    return mark;
}

std::string RunJournal::undoEntries(const DatabaseLogin& login) {
    std::string failures;
    auto note = [&](const std::string& what) {
        if (!what.empty()) failures += (failures.empty() ? "" : "; ") + what;
    };
    for (auto it = entries_.rbegin(); it != entries_.rend(); ++it) {
        switch (it->kind) {
        case Entry::Kind::Path: {
            // What was noted but never moved aside stands where it stood: it is left alone.
            if (!it->kept.empty() && !there(it->kept)) break;
            std::error_code ec;
            fs::remove_all(it->made, ec);
            // A path below something that is no folder never came to be.
            if (ec && there(it->made)) note(it->made.string() + ": " + ec.message());
            else if (!it->kept.empty())
                if (std::error_code back = move(it->kept, it->made)) note(it->made.string() + ": " + back.message());
            break;
        }
        case Entry::Kind::Registry: {
            platform::win32::Registry r(it->made);
            if (it->before) {
                if (!r.setString(platform::win32::HKEY_LOCAL_MACHINE, it->key, it->name, *it->before))
                    note("the registry value " + it->key + " under " + it->made.string() + ": " + std::strerror(errno));
            } else {
                r.deleteValue(platform::win32::HKEY_LOCAL_MACHINE, it->key, it->name);
            }
            break;
        }
        case Entry::Kind::Tables: {
            if (it->mark.empty()) break;  // never committed
            // The password is the run's own, or that of the run taking this one back.
            DatabaseLogin use = it->login;
            if (use.password.empty() && login.connection == use.connection && login.user == use.user) use.password = login.password;
            try {
                auto drop = std::make_shared<platform::ado::Connection>();
                drop->Open(use.connection, use.user, use.password, platform::ado::OpenMode::Existing);
                // Tables made later in their place (after they were dropped by hand) are not ours.
                if (tablesMark(*drop) == it->mark) {
                    drop->BeginTrans();
                    for (const auto& t : vorpix::Schema::tables()) drop->Execute("DROP TABLE IF EXISTS " + t.name);
                    drop->CommitTrans();
                }
                drop->Close();
            } catch (const platform::com::ComError& e) {
                // The connection text may hold a password: the database is named by its user.
                note("the tables it made in its database (user " + use.user + "): " + e.description());
            } catch (const std::exception& e) {
                note("the tables it made in its database (user " + use.user + "): " + e.what());
            }
            break;
        }
        }
    }
    return failures;
}

std::string RunJournal::undo() {
    const std::string failures = undoEntries({});
    // What could not be taken back stays noted, for a later try; the rest is forgotten.
    if (failures.empty()) clear();
    else reset();
    return failures;
}

void RunJournal::commit() {
    // Noted as completed, a kill while clearing up leaves the clearing up to takeBackStopped; when
    // that cannot be noted, the file goes first, so the run is never taken for an unfinished one.
    std::string ignored;
    if (!file_.empty() && !write({"committed"}, ignored)) {
        std::error_code ec;
        fs::remove(file_, ec);
        file_.clear();
    }
    clear();
}

std::vector<StoppedRun> RunJournal::takeBackStopped(const fs::path& runsFolder, const std::string& installDir,
                                                    const DatabaseLogin& login) {
    std::vector<StoppedRun> out;
    std::error_code ec;
    std::vector<fs::path> files;
    for (auto it = fs::directory_iterator(runsFolder, ec); !ec && it != fs::directory_iterator(); it.increment(ec))
        if (it->path().extension() == kSuffix) files.push_back(it->path());
    for (const fs::path& file : files) {
        // A lock still held is a run under way, or one whose program was killed a moment ago and
        // has not ended yet (its files are closed as it ends, its tables' session a little later):
        // a run into the same folder waits a while for it, else it would find that run's
        // folder and tables in its way.
        auto lock = platform::win32::FileLock::tryTake(file, platform::win32::LockKind::Exclusive, ec);
        if (!lock && !ec && !installDir.empty()) {
            const auto notes = notesOf(file);
            if (!notes.empty() && notes.front().size() >= 2 && notes.front()[0] == "install" &&
                fs::path(notes.front()[1]) == fs::path(installDir))
                lock = platform::win32::FileLock::takeWithin(file, platform::win32::LockKind::Exclusive, kEndingRun, ec);
        }
        if (!lock || !there(file)) continue;
        RunJournal j;
        bool committed = false;
        for (const auto& n : notesOf(file)) {
            const std::string& kind = n.front();
            if (kind == "install" && n.size() >= 2) j.installDir_ = n[1];
            else if (kind == "keep" && n.size() >= 2) j.keep_ = n[1];
            else if (kind == "path" && n.size() >= 3) j.entries_.push_back(Entry::of(Entry::Kind::Path, n[1], n[2]));
            else if (kind == "registry" && n.size() >= 6) {
                Entry e = Entry::of(Entry::Kind::Registry, n[1]);
                e.key = n[2];
                e.name = n[3];
                if (n[4] == "1") e.before = n[5];
                j.entries_.push_back(std::move(e));
            } else if (kind == "tables" && n.size() >= 3) {
                Entry e = Entry::of(Entry::Kind::Tables);
                e.login = {n[1], n[2], ""};
                j.entries_.push_back(std::move(e));
            } else if (kind == "tables-made" && n.size() >= 2) {
                for (auto e = j.entries_.rbegin(); e != j.entries_.rend(); ++e)
                    if (e->kind == Entry::Kind::Tables) {
                        e->mark = n[1];
                        break;
                    }
            } else if (kind == "committed") {
                committed = true;
            }
        }
        if (!installDir.empty() && j.installDir_ != fs::path(installDir)) continue;
        j.file_ = file;
        StoppedRun run;
        run.installDir = j.installDir_.string();
        run.kept = j.keptInstallation();
        run.completed = committed;
        // Taken back under the writer's hold of the folder: no host starts on it meanwhile.
        const auto hold = vorpix::writeInstallation(j.installDir_);
        if (hold.refused()) {
            run.left = j.installDir_.string() + (hold.refusedBy == vorpix::FolderUse::Served
                                                     ? " is being served by vorpix-web: stop it first"
                                                     : " is being written by another program: wait until it has ended");
            out.push_back(std::move(run));
            continue;
        }
        if (committed) {
            // Completed: only the note and what was kept aside were left to clear.
            std::ifstream note(j.installDir_ / vorpix::kUnfinishedNote, std::ios::binary);
            const std::string text((std::istreambuf_iterator<char>(note)), std::istreambuf_iterator<char>());
            if (text.rfind(kNotePrefix, 0) == 0) vorpix::leaveNote(j.installDir_, "");
            j.clear();
        } else {
            run.left = j.undoEntries(login);
            if (run.left.empty()) j.clear();
        }
        if (run.left.empty()) run.kept.clear();
        out.push_back(std::move(run));
    }
    return out;
}

std::string unfinishedNoteText(const fs::path& kept) {
    return std::string(kNotePrefix) + ": start the wizard again, which puts back what stood here before the run" +
           (kept.empty() ? std::string() : " (meanwhile it lies in " + kept.string() + ")");
}

}  // namespace tools::setup
