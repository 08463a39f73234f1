// SiteDatabase.cpp - global.asa read through the shared readers, the SQLite files placed.
#include "tools/backup/SiteDatabase.h"

#include "cms/core/DatabaseSettings.h"
#include "platform/ado/Connection.h"
#include "platform/ado/ToolConnection.h"
#include "platform/com/ComError.h"
#include "platform/vb/Conversions.h"
#include "platform/vb/Strings.h"
#include "tools/backup/Refusal.h"

namespace tools::backup {

namespace fs = std::filesystem;
using platform::ado::Engine;

// The settings come back as the shared reader finds them, in the file's own state: restoreBackup
// calls this on the new tree before rewriting it, and so still sees the saved values.
std::vector<vorpix::StartupSetting> startupSettingsOf(const fs::path& install) {
    const fs::path file = install / "global.asa";
    std::error_code ec;
    if (!fs::exists(file, ec))
        throw Refusal(ExitCode::Installation, "there is no start-up file " + file.string() +
                                                  ": " + install.string() + " is no installation folder");
    try {
        auto settings = vorpix::readGlobalAsa(file);
        // A file that reads well but sets nothing is refused too, so callers can count on at least
        // one setting.
        if (settings.empty()) throw Refusal(ExitCode::Installation, "the start-up file " + file.string() + " sets no value");
        return settings;
    } catch (const platform::com::ComError&) {
        throw Refusal(ExitCode::Installation, "the start-up file " + file.string() +
                                                  " cannot be read (run this as root or as the account that owns it)");
    }
}

// Takes the login and the text from the file, lets `override` replace the text, then has the text
// parsed to learn the engine. For PostgreSQL the two file paths stay empty.
SiteDatabase siteDatabaseOf(const fs::path& install, const std::vector<vorpix::StartupSetting>& settings,
                            const std::string& override) {
    SiteDatabase db;
    try {
        db.source = vorpix::dataSourceOf(settings);
    } catch (const platform::com::ComError& e) {
        throw Refusal(ExitCode::Installation, "the start-up file " + (install / "global.asa").string() + " says " +
                                                  e.description());
    }
    // Only the text is replaced; user, password and timeout remain those of the start-up file.
    if (!override.empty()) db.source.text = override;
    // Tested after the replacement, so a blank vorpix_odbc is no obstacle when a database was
    // given. A text of spaces alone counts as none.
    if (platform::vb::Trim(db.source.text).empty())
        throw Refusal(ExitCode::Installation,
                      "the start-up file " + (install / "global.asa").string() + " names no database (vorpix_odbc)");
    platform::ado::ConnectionTarget target{};
    try {
        target = platform::ado::parseConnectionText(db.source.text);
    } catch (const platform::com::ComError&) {
        throw Refusal(ExitCode::Installation, std::string(override.empty() ? "vorpix_odbc in " + (install / "global.asa").string()
                                                                           : "the database given")
                                                  + " names no known engine (sqlite:<file> or a PostgreSQL connection text)");
    }
    db.engine = target.engine;
    if (!override.empty() && db.engine == Engine::PostgreSQL) {
        platform::ado::ToolConnection given;
        try {
            // The text is read with an empty login beside it, so a password found here can only
            // have come from the text itself and not from the start-up file.
            given = platform::ado::toolConnection(platform::ado::DataSource{override, {}, {}, {}});
        } catch (const platform::com::ComError& e) {
            throw Refusal(ExitCode::CommandLine, "the database given cannot be read: " + e.description());
        }
        // Every account reads a command line while the program runs.
        if (!given.password.empty())
            throw Refusal(ExitCode::CommandLine, "the database given holds a password, which every account of the machine "
                                                 "could read on the command line: leave it out (the start-up file's "
                                                 "vorpix_odbc_user and vorpix_odbc_password are used)");
    }
    if (db.engine == Engine::SQLite) {
        fs::path file = target.target;
        // With the site in /srv/shop, "sqlite:./data/site.db" becomes /srv/shop/data/site.db; an
        // absolute path keeps its place.
        if (file.is_relative()) file = install / file;
        db.mainFile = file.lexically_normal();
        db.apartFile = platform::ado::sqliteApartFile(db.mainFile.string());
        // The text is written back with the full path, so opening the database does not depend on
        // the program's working directory.
        db.source.text = "sqlite:" + db.mainFile.string();
    }
    return db;
}

}  // namespace tools::backup
