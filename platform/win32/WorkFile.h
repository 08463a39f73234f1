// WorkFile.h - a file that appears under its name whole or not at all.
//
// The bytes go into a work file beside the target (its name from workFilePrefix and six random
// letters or digits), are flushed to disk, and only then does the work file take the target's
// name, in one rename: a reader, or a process killed at any point, never sees the name on a
// partial file. Either the name is replaced (Replace) or it is taken only while nothing (no file,
// folder or link) has it (Exclusive). On any failure the work file is removed. What a killed
// process leaves is a work file, which removeLeftWorkFile and removeWorkFiles sweep away; each
// writer's work file is its own, and a sweep never takes one that a writer is still writing.
#pragma once

#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace platform::win32 {

enum class Naming { Replace, Exclusive };

// Writes through `fill`, which gets the open descriptor of the work file and answers 0 or an
// errno value; answers 0 when the file has its name, else the errno value of the failure (EEXIST
// when an Exclusive name is taken).
int writeWholeFile(const std::filesystem::path& target, Naming naming, const std::function<int(int fd)>& fill);

// The same with `bytes` as the file's content.
int writeWholeFile(const std::filesystem::path& target, Naming naming, std::string_view bytes);

// Many files written as writeWholeFile writes one, with one flush for many: each is written into
// its work file as it is added, and held by its writer against sweeps (removeLeftWorkFile) until it
// has its name; the files are flushed, every file system they lie on once, and then given their
// targets' names in the order added, at the commit, or a part of them whenever the batch holds as
// many work files as it keeps open at once. Each file still appears whole or not at all, and a
// process killed before its file was named leaves only its work file. What is not named is removed
// with the batch.
class WorkFileBatch {
public:
    explicit WorkFileBatch(Naming naming);
    ~WorkFileBatch();
    WorkFileBatch(const WorkFileBatch&) = delete;
    WorkFileBatch& operator=(const WorkFileBatch&) = delete;

    // Writes `bytes` for `target`; answers the file's place in the batch (its result's index).
    std::size_t add(const std::filesystem::path& target, std::string_view bytes);
    // 0 for each file that has its name, else the errno value of its failure (its write's, the
    // flush's, or its rename's; EEXIST for an Exclusive name taken). The batch is empty after.
    std::vector<int> commit();

private:
    struct Pending {
        std::filesystem::path target;
        std::string work;  // the work file's path
        int held = -1;     // its open descriptor until it is named or gone
        int failed = 0;
    };
    // Flushes and names the work files held.
    void namePending();

    Naming naming_;
    std::vector<Pending> files_;
    std::size_t held_ = 0;       // work files held open
    std::size_t firstHeld_ = 0;  // files before it are named or gone
};

// Writes all of `bytes` to `fd`: 0, or the errno value of the failure. A write that takes only
// part is given the rest, so a disk that fills up answers ENOSPC, as the system says it.
int writeAll(int fd, std::string_view bytes);

// A copy of `source` as `target`, whole or not at all (0, or an errno value).
int copyWholeFile(const std::filesystem::path& source, const std::filesystem::path& target, Naming naming);

// True for the name of a work file written by writeWholeFile.
bool isWorkFileName(std::string_view name);

// The name of the target a work file was written for (cut short as the work file's name cut it, for
// a name near the system's longest); "" when `name` is not a work file's.
std::string workFileTarget(std::string_view name);

// Removes a work file that its writer left (a process killed before the rename), and none that a
// writer is writing now, in this process or another, on this computer or another one sharing the
// folder: every writer holds its own work file (a lock of the file) from its making until it
// takes its name or goes. True when the file was removed or was not there.
bool removeLeftWorkFile(const std::filesystem::path& path);

// Removes the work files a killed process left in `dir` and its sub-folders (links are not
// followed), as removeLeftWorkFile; answers how many.
std::size_t removeWorkFiles(const std::filesystem::path& dir);

}  // namespace platform::win32
