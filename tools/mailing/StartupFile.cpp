// StartupFile.cpp - finding and reading the start-up file from the jobs folder.
#include "tools/mailing/StartupFile.h"

#include <system_error>

#include "cms/core/DatabaseSettings.h"
#include "cms/core/GlobalAsa.h"
#include "cms/core/InstallationPaths.h"
#include "platform/com/ComError.h"
#include "platform/com/NoCase.h"
#include "platform/mail/MailError.h"
#include "platform/vb/Conversions.h"
#include "platform/vb/Strings.h"

namespace tools::mailing {

namespace fs = std::filesystem;
namespace vb = platform::vb;
using platform::mail::MailError;

std::string removeSpaces(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (char c : text)
        if (c != ' ') out += c;
    return out;
}

namespace {

// The folder text with every "vorpix/jobs" (or "vorpix\jobs", any case) replaced.
std::string replaceJobsFolder(const std::string& folder, std::string_view with, bool& replaced) {
    // The search runs on the lowered copy while the pieces are cut from the original, which keeps
    // its case; ASCII lowering leaves the length alone, so positions fit both.
    std::string lower = platform::com::asciiLowerCopy(folder);
    std::string out;
    std::size_t pos = 0;
    replaced = false;
    for (;;) {
        std::size_t a = lower.find("vorpix/jobs", pos);
        std::size_t b = lower.find("vorpix\\jobs", pos);
        // npos is the largest size_t, so the minimum is the earlier match, and npos only when
        // neither spelling is left.
        std::size_t at = std::min(a, b);
        if (at == std::string::npos) break;
        out += folder.substr(pos, at - pos);
        out += with;
        // Both spellings are 11 characters long.
        pos = at + 11;
        replaced = true;
    }
    return out + folder.substr(pos);
}

std::string textSetting(const std::vector<vorpix::StartupSetting>& settings, std::string_view key) {
    return vb::TextOf(vorpix::startupValue(settings, key));
}

// A whole number setting; empty gives `fallback`.
long numberSetting(const std::vector<vorpix::StartupSetting>& settings, std::string_view key, long fallback) {
    const std::string text = vb::Trim(textSetting(settings, key));
    if (text.empty()) return fallback;
    auto number = vb::parseNumber(text);
    // Accepts 0 to 1000000 without a fraction: "587" passes, while "2.5" is cut to 2 by the cast,
    // differs from itself and raises.
    if (!number || *number != static_cast<double>(static_cast<long>(*number)) || *number < 0 || *number > 1e6)
        platform::mail::raiseMail(MailError::BadSettings,
                                  "The start-up setting " + std::string(key) + " is not a whole number.");
    return static_cast<long>(*number);
}

fs::path inFolder(const fs::path& folder, const std::string& path) {
    fs::path p(path);
    // Normalising works on the text alone, so the folder need not exist yet.
    return p.is_absolute() ? p : (folder / p).lexically_normal();
}

}  // namespace

std::vector<fs::path> startupFilePlaces(const fs::path& currentFolder) {
    const std::string folder = currentFolder.string();
    bool replaced = false;
    // For /srv/site/vorpix/jobs this gives /srv/site/wwwroot/global.asa, and the second place
    // below gives /srv/site/global.asa. Without a match the folder stays as it is and is the only
    // place.
    std::vector<fs::path> places = {fs::path(replaceJobsFolder(folder, "wwwroot", replaced)) / "global.asa"};
    if (replaced) places.push_back((fs::path(replaceJobsFolder(folder, "", replaced)) / "global.asa").lexically_normal());
    return places;
}

fs::path startupFilePath(const fs::path& currentFolder) {
    const auto places = startupFilePlaces(currentFolder);
    std::error_code ec;
    // With the error_code overload, a place that cannot be examined counts as absent instead of
    // throwing, and the search goes on.
    for (const auto& place : places)
        if (fs::exists(place, ec)) return place;
    return places.front();
}

// Works in a fixed order: locate the file, derive the installation folder, settle the data source
// against that folder, then fill the mail settings. Failures leave by exception, so a caller never
// receives half-filled values.
StartupValues readStartupFile(const fs::path& currentFolder) {
    StartupValues values;
    values.file = startupFilePath(currentFolder);
    std::error_code ec;
    // The path stays in values.file although found is false, so the caller can still name the
    // place.
    if (!fs::exists(values.file, ec)) return values;
    values.found = true;
    // A directory called global.asa passes the existence test and is stopped here.
    if (!fs::is_regular_file(values.file, ec))
        throw platform::com::ComError(platform::com::err::FileNotFound, values.file.string(),
                                      "The start-up file is not a file that can be read.");
    const std::string text = vorpix::readStartupText(values.file);
    const auto settings = vorpix::parseGlobalAsa(text, vorpix::StartupScope::ApplicationOnStart);
    // The installation folder: relative paths mean paths inside it, never inside the public web
    // root, which a start-up file in wwwroot/ sits in.
    fs::path base = values.file.parent_path();
    // /srv/site/wwwroot/global.asa and /srv/site/global.asa thus both give the base /srv/site.
    if (platform::com::iequals(base.filename().string(), "wwwroot")) base = base.parent_path();

    // The database's settings are found wherever a line of the start event assigns them, also in
    // a second statement after ":" or in a Session(...) line, which the value-line reader passes
    // over; the last assignment counts.
    const auto lines = vorpix::startupLines(text, vorpix::StartupScope::ApplicationOnStart);
    // The loop has no early exit, since a later line must overwrite an earlier one; a key that no
    // line assigns comes back as empty text.
    values.database = vorpix::dataSourceFrom([&](std::string_view key) {
        std::string found;
        for (auto line : lines)
            if (auto v = vorpix::assignedValue(line, key)) found = *v;
        return found;
    });
    // A copy that names its original's folder or database would mail about the original's pages.
    if (const std::string why = vorpix::pathsInAnotherInstallation(base, textSetting(settings, "vorpix_install_path"),
                                                                   values.database.text);
        !why.empty())
        throw platform::com::ComError(platform::com::err::PathNotFound, values.file.string(),
                                      "It does not name this installation's own: " + why + ".");
    // Must follow the check above, which is given the data source as the file writes it, before it
    // is resolved against the base.
    values.database.text = vorpix::dataSourceIn(base, values.database.text);

    auto& mail = values.mail;
    mail.server = vb::Trim(textSetting(settings, "vorpix_smtp_server"));
    // A missing port is stored as 0, the same as a written 0; no default is chosen here.
    mail.port = static_cast<int>(numberSetting(settings, "vorpix_smtp_port", 0));
    mail.security = platform::mail::securityFromText(textSetting(settings, "vorpix_smtp_security"));
    // User and password are taken untrimmed, unlike the server name, so spaces in them count.
    mail.user = textSetting(settings, "vorpix_smtp_user");
    mail.password = textSetting(settings, "vorpix_smtp_password");
    const long seconds = numberSetting(settings, "vorpix_smtp_timeout", 60);
    // numberSetting lets 0 through, so the lower limit needs its own test.
    if (seconds < 1)
        platform::mail::raiseMail(MailError::BadSettings, "The start-up setting vorpix_smtp_timeout must be at least 1.");
    mail.connectTimeout = std::chrono::seconds(seconds);
    mail.responseTimeout = std::chrono::seconds(seconds);
    // The whole exchange gets five times the single wait: the default 60 gives 300 seconds.
    mail.totalTimeout = std::chrono::seconds(seconds * 5);
    const std::string pickup = vb::Trim(textSetting(settings, "vorpix_mail_pickup"));
    // An empty setting gives mail/pickup under the base; an absolute path is used as written.
    mail.pickupFolder = inFolder(base, pickup.empty() ? std::string("mail/pickup") : pickup);
    return values;
}

}  // namespace tools::mailing
