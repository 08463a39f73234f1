// RunJournal.h - what an installation run changed, written down as it goes, so that a run that
// fails, or a program killed in the middle of a run, leaves nothing of itself behind.
//
// Before the run makes anything at a path it asks the journal to make way (makeWay): a path that
// did not exist is noted, and undo removes what the run put there; a file or folder that stood
// there is moved aside into the journal's keep folder (beside the installation folder) and undo
// puts it back. Paths inside something the run made need no note. The registry values the run
// sets and the tables it makes on a database server are noted too (noteRegistryValue, noteTables
// and tablesMade). undo takes everything back in reverse order; commit, at the end of a completed
// run, removes what was kept aside and empties the journal. A journal lives in the run state from
// Start to the end of the run, across the steps of the window's ticks.
//
// Given a runs folder (begin), every note is written to a file there before the change it notes
// is made, and the file stays locked for as long as the journal's program lives. A program killed
// during a run leaves that file unlocked: takeBackStopped, which the next run into the same folder
// and the wizard's window at its start call, finds it and takes the run back as undo would (what
// was noted but never moved aside stays where it stands), or says what it could not take back and
// where what stood at the installation folder lies meanwhile. No password is written into the
// file: a stopped run's tables are dropped with the login of the run that takes it back, when it
// names the same database, and only when they are still the tables the stopped run made.
#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/win32/FileLock.h"

namespace platform::ado {
class Connection;
}

namespace tools::setup {

// A database and the login a run uses on it.
struct DatabaseLogin {
    std::string connection, user, password;
};

// A run whose program ended before the run did, as takeBackStopped left it.
struct StoppedRun {
    std::string installDir;
    std::filesystem::path kept;  // where what stood at installDir lies, while it was not put back
    std::string left;            // what could not be taken back; empty when all was
    bool completed = false;      // the run had completed and only its clearing up was left
};

class RunJournal {
public:
    RunJournal() = default;
    // A journal that goes with changes neither undone nor committed leaves its file, for
    // takeBackStopped.
    ~RunJournal();
    RunJournal(const RunJournal&) = delete;
    RunJournal& operator=(const RunJournal&) = delete;

    // The run installs into `installDir`; what is moved aside goes into a folder beside it. With a
    // `runsFolder`, the notes are also written to a file there (made at the first note).
    void begin(const std::filesystem::path& installDir, const std::filesystem::path& runsFolder = {});
    bool active() const { return !installDir_.empty(); }

    // Makes way for the run at `path`: afterwards nothing stands there. False, with `error`, when
    // what stands there cannot be moved aside or the note cannot be written (nothing is changed
    // then).
    bool makeWay(const std::filesystem::path& path, std::string& error);
    // From now on what stood in the installation folder before the run is kept: makeWay refuses
    // to move it aside (the run installs into a folder of the user's, which it never empties).
    void keepWhatStands() { keepWhatStands_ = true; }
    // True when the run made `path` or a folder holding it.
    bool madeByRun(const std::filesystem::path& path) const;
    // The registry value `name` of `key` (below HKEY_LOCAL_MACHINE of the registry at `root`) is
    // about to be set; `before` is what it holds now. False, with `error`, when it cannot be noted.
    bool noteRegistryValue(const std::filesystem::path& root, const std::string& key, const std::string& name,
                           const std::optional<std::string>& before, std::string& error);
    // The schema's tables are about to be made in the database of `login` (its password is kept
    // in memory only); tablesMade follows once they are committed, with their mark (tablesMark).
    bool noteTables(const DatabaseLogin& login, std::string& error);
    void tablesMade(const std::string& mark);
    // What tells the schema's tables in a database server apart from any made later in their
    // place: the database's own id of one of them. Raises the data layer's error.
    static std::string tablesMark(platform::ado::Connection& connection);

    // Where what stood at the installation folder lies meanwhile; empty when nothing was moved.
    std::filesystem::path keptInstallation() const;

    // Takes back everything noted, latest first; answers what could not be taken back (the file
    // then stays, for takeBackStopped to try again).
    std::string undo();
    // The run completed: what was kept aside is removed and the journal emptied.
    void commit();

    // Called before each change the journal is asked to make way for (after its note, where it
    // needs one); tests stop a run there.
    std::function<void()> beforeChange;

    // Takes back the runs noted in `runsFolder` whose programs ended before the runs did (every
    // one, or those into `installDir` only). A run's tables are dropped with `login` when it names
    // the run's database and user, else with the run's user and no password.
    static std::vector<StoppedRun> takeBackStopped(const std::filesystem::path& runsFolder, const std::string& installDir = {},
                                                   const DatabaseLogin& login = {});

private:
    struct Entry {
        enum class Kind { Path, Registry, Tables } kind = Kind::Path;
        std::filesystem::path made;  // Path: what the run makes; Registry: the registry's root
        std::filesystem::path kept;  // Path: where what stood there was moved; empty when nothing stood
        std::string key, name;       // Registry
        std::optional<std::string> before;
        DatabaseLogin login;  // Tables
        std::string mark;     // Tables: set once they were committed

        static Entry of(Kind kind, std::filesystem::path made = {}, std::filesystem::path kept = {}) {
            Entry e;
            e.kind = kind;
            e.made = std::move(made);
            e.kept = std::move(kept);
            return e;
        }
    };
    std::filesystem::path keepFolder(std::string& error);
    // Writes one note (its fields) to the file, making the file at the first; true without a file.
    bool write(const std::vector<std::string>& fields, std::string& error);
    std::string undoEntries(const DatabaseLogin& login);
    // Removes the journal's file and keep folder and forgets everything.
    void clear();
    void reset();

    std::filesystem::path installDir_;
    std::filesystem::path runsFolder_;
    std::filesystem::path file_;  // the journal's file; empty until the first note
    int fd_ = -1;                 // open on file_, for appending
    platform::win32::FileLock lock_;
    std::string id_;  // of this run: names the file and the keep folder
    std::filesystem::path keep_;
    int kept_ = 0;
    bool keepWhatStands_ = false;
    std::vector<Entry> entries_;
};

// The note (cms/core/InstallationUse.h) an installation folder carries while a run into it is under
// way, for a host to refuse it and say why; `kept` is where what stood there lies meanwhile.
std::string unfinishedNoteText(const std::filesystem::path& kept);

}  // namespace tools::setup
