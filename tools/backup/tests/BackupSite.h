// BackupSite.h - demo installations for the backup and restore programs' tests, and what the
// tests read of a site: its files, the about page's text in its database, and its leftovers.
#pragma once

#include <sys/types.h>

#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "cms/testsupport/WholeDatabase.h"
#include "webhost/tests/ProgramRun.h"

namespace tools::backup::testing {

using webhost::testing::Ran;

inline const std::filesystem::path kBin = VORPIX_BIN_DIR;
inline bool has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// A folder of its own below /tmp, removed afterwards (every account may pass through it).
class TempRoot {
public:
    TempRoot();
    ~TempRoot();
    const std::filesystem::path& path() const { return path_; }

private:
    std::filesystem::path path_;
};

using ScratchDatabase = vorpix::testsupport::WholeDatabase;

// Makes the demo installation in `folder` (on PostgreSQL when `database` is given).
bool makeDemo(const std::filesystem::path& folder, const std::string& database = "");

// Runs one of the build's programs with a PATH that leads nowhere: what they start they find themselves.
Ran runTool(const std::filesystem::path& folder, const std::string& program, const std::vector<std::string>& args);

// The about page's live text in the database `text` (a connection text), and a change of it.
std::string aboutText(const std::string& text);
void setAboutText(const std::string& text, const std::string& body);

// Every entry below `folder` with its bytes (links as "-> target"), by its path inside it, but
// for the database files, the search folder (written anew by a restore) and global.asa.
std::map<std::string, std::string> siteFiles(const std::filesystem::path& folder);

// The entries of `folder` other than `except`.
std::vector<std::string> entriesBeside(const std::filesystem::path& folder, const std::filesystem::path& except);

// A program started without waiting for it, killed with SIGKILL once `reached` answers true
// (asked again and again while it runs); answers whether it was killed before it ended.
bool killWhen(const std::vector<std::string>& argv, const std::function<bool()>& reached);

}  // namespace tools::backup::testing
