// InstallationPaths.cpp - finding the installation a path of the start-up file lies in.
#include "cms/core/InstallationPaths.h"

#include <optional>
#include <system_error>

#include "platform/ado/Connection.h"
#include "platform/com/ComError.h"
#include "platform/com/NoCase.h"

namespace vorpix {

namespace fs = std::filesystem;

namespace {

// Resolves the configured folder and SQLite file to real paths and climbs from each towards the
// root until a folder turns out to be an installation. The own folder goes through the same
// resolution, because the climb compares paths as written and a link would otherwise look like
// another place. The install path is judged before the data source, and the first conflict found
// is the one reported.
fs::path realPlace(const fs::path& path) {
    std::error_code ec;
    // The path need not exist yet: its existing leading part is resolved through links, the rest
    // is only folded as text.
    fs::path real = fs::weakly_canonical(path, ec);
    return ec ? path.lexically_normal() : real;
}

bool isInstallation(const fs::path& folder) {
    std::error_code ec;
    // A start-up file in wwwroot/ belongs to the folder above it, which is the installation.
    if (platform::com::iequals(folder.filename().string(), "wwwroot")) return false;
    for (const char* mark : {"global.asa", "wwwroot/global.asa", ".vorpix-install"})
        if (fs::exists(folder / mark, ec)) return true;
    return false;
}

// The installation `place` lies in other than `own`; nullopt when it lies in `own` or in none.
std::optional<fs::path> otherInstallation(const fs::path& own, fs::path place) {
    for (;;) {
        // Tested before the marks, since the own folder may bear one too. From /a/site/db with own
        // /a/site, the climb ends here at its second step; a marked folder /a/site/old would be
        // met earlier and reported.
        if (place == own) return std::nullopt;
        if (isInstallation(place)) return place;
        // The root is its own parent, so without this test the loop would not end.
        if (!place.has_relative_path()) return std::nullopt;
        place = place.parent_path();
    }
}

}  // namespace

std::string pathsInAnotherInstallation(const fs::path& installation, const std::string& installPath,
                                       const std::string& dataSource) {
    const fs::path own = realPlace(fs::absolute(installation));
    auto inside = [&](const std::string& text) {
        std::string p = text;
        // Makes "..\data\site.db" count as levels also where a backslash is an ordinary character
        // in a name.
        for (char& c : p)
            if (c == '\\') c = '/';
        const fs::path path(p);
        // Relative texts start from the installation, not from the directory the program was
        // started in.
        return realPlace(path.is_absolute() ? path : own / path);
    };
    if (!installPath.empty()) {
        const fs::path folder = inside(installPath);
        if (auto other = otherInstallation(own, folder))
            return "the folder " + folder.string() + " that vorpix_install_path names lies in another installation, " +
                   other->string() + " (as in a copy of a start-up file that names its original by absolute paths): name " +
                   "this installation's own folder, as \".\"";
    }
    std::optional<platform::ado::ConnectionTarget> target;
    try {
        target = platform::ado::parseConnectionText(dataSource);
    } catch (const platform::com::ComError&) {
        return "";  // no engine takes it: opening it says so
    }
    if (!target || target->engine != platform::ado::Engine::SQLite || target->target.empty() || target->target == ":memory:")
        return "";
    const fs::path file = inside(target->target);
    // The climb starts at the file's folder, as the file itself cannot be an installation.
    if (auto other = otherInstallation(own, file.parent_path()))
        return "the database file " + file.string() + " that vorpix_odbc names lies in another installation, " +
               other->string() + " (as in a copy of a start-up file that names its original by absolute paths): name " +
               "this installation's own database, as \"sqlite:" + file.filename().string() + "\" for the file in its folder";
    return "";
}

}  // namespace vorpix
