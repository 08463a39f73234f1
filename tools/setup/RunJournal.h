// RunJournal.h - what an installation run changed, so that a run that fails leaves nothing of
// itself behind.
//
// Before the run makes anything at a path it asks the journal to make way (makeWay): a path that
// did not exist is noted, and undo removes what the run put there; a file or folder that stood
// there is moved aside into the journal's keep folder (beside the installation folder) and undo
// puts it back. Paths inside something the run made need no note. What is not a path (a registry
// value, tables made on a database server) is undone by an action the step hands over (onUndo).
// undo takes everything back in reverse order; commit, at the end of a completed run, removes
// what was kept aside and empties the journal. A journal lives in the run state from Start to the
// end of the run, across the steps of the window's ticks.
#pragma once

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace tools::setup {

class RunJournal {
public:
    // The run installs into `installDir`; what is moved aside goes into a folder beside it.
    void begin(const std::filesystem::path& installDir);
    bool active() const { return !installDir_.empty(); }

    // Makes way for the run at `path`: afterwards nothing stands there. False, with `error`, when
    // what stands there cannot be moved aside (nothing is changed then).
    bool makeWay(const std::filesystem::path& path, std::string& error);
    // From now on what stood in the installation folder before the run is kept: makeWay refuses
    // to move it aside (the run installs into a folder of the user's, which it never empties).
    void keepWhatStands() { keepWhatStands_ = true; }
    // True when the run made `path` or a folder holding it.
    bool madeByRun(const std::filesystem::path& path) const;
    // An action that takes back something the run did outside the file system; it answers what
    // it could not take back (empty when all went well).
    void onUndo(std::function<std::string()> action);

    // Takes back everything noted, latest first; answers what could not be taken back.
    std::string undo();
    // The run completed: what was kept aside is removed and the journal emptied.
    void commit();

private:
    struct Entry {
        std::filesystem::path made;  // the path the run makes; empty for an action
        std::filesystem::path kept;  // where what stood there was moved; empty when nothing stood
        std::function<std::string()> action;
    };
    std::filesystem::path keepFolder(std::string& error);
    void reset();

    std::filesystem::path installDir_;
    std::filesystem::path keep_;
    int kept_ = 0;
    bool keepWhatStands_ = false;
    std::vector<Entry> entries_;
};

}  // namespace tools::setup
