// OldInstallation.h - test installations for the upgrade: a 3.0 site with a few rows in every
// copied table, and a freshly made 3.1 site, each a folder with its start-up file and database.
//
// The 3.0 database has the 3.1 schema but for VORPIX_USERS, which names the job title
// "function". Its rows are made from the copy descriptors and the schema's kinds: three rows
// per table with the ids 5, 7 and 9 (so kept ids are told from renumbered ones), texts with an
// apostrophe and letters outside ASCII, and in the last row NULL in every column that may take
// one (texts of forms t, u and s, the date columns); a language's own character set is 3.
#pragma once

#include <filesystem>
#include <memory>
#include <string>

#include "cms/testsupport/TestDatabase.h"
#include "platform/ado/Connection.h"
#include "platform/com/Variant.h"
#include "tools/upgrade/TableCopy.h"

namespace tools::upgrade::testing {

// A folder of its own under the system's temporary folder, removed with it.
struct TempFolder {
    TempFolder();
    ~TempFolder();
    std::filesystem::path path;
};

// Writes folder/wwwroot/global.asa naming the library and the data source.
void writeStartupFile(const std::filesystem::path& folder, const std::string& dll, const std::string& dataSource);

// The value the fixture puts in a column of a row (row 0, 1 or 2).
platform::com::Variant fixtureValue(const TableCopy& copy, const CopyColumn& column, int row);

// Turns the database into a 3.0 one and fills every copied table.
void fillOldDatabase(platform::ado::Connection& conn);

// A value as the comparisons read it: "NULL", digits, or the text.
std::string shown(const platform::com::Variant& value);

// A new 3.1 installation as the installation wizard's run makes it (a new site, frameless,
// without the server components), in a folder of its own; on PostgreSQL its database is an empty
// schema of the test server that the wizard fills. Raises std::runtime_error when the run fails.
struct NewInstallation {
    explicit NewInstallation(platform::ado::Engine engine);
    TempFolder folder;
    std::unique_ptr<vorpix::testsupport::TestDatabase> schema;  // PostgreSQL only
    std::string connectionText;
    std::shared_ptr<platform::ado::Connection> conn;
    std::filesystem::path path() const { return folder.path / "site31"; }
    std::string dir() const { return path().string(); }
};

struct Site {
    Site(platform::ado::Engine engine, const std::string& dll);
    TempFolder folder;
    vorpix::testsupport::TestDatabase db;
    std::shared_ptr<platform::ado::Connection> conn;
    std::string dir() const { return folder.path.string(); }
};

}  // namespace tools::upgrade::testing
