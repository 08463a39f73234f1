// StartupFile.h - what the mailing job takes from the installation's start-up file, global.asa.
//
// The job runs in the installation's jobs folder. Its start-up file is found from that folder:
// every "vorpix/jobs" in it (either separator, any case) becomes "wwwroot", and global.asa is
// looked for there; where that file does not exist, the installation folder itself (the jobs
// folder's path without "vorpix/jobs"), where this system's web host keeps its start-up file, is
// looked at as well. A folder without "vorpix/jobs" in it reads the global.asa right below it.
//
// The file is read with the web host's reader (cms/core/GlobalAsa.h), taking the lines of its
// application start event only. The data source, its user and password are taken from any
// assignment of their keys in those lines, wherever it stands on the line (after another statement
// and ":", or a Session(...) one); the other settings from the value lines. Besides the data source, its user and password, the file
// carries the mail settings of the installation (all optional):
//     vorpix_smtp_server    the SMTP server; none: each mail goes into the pickup folder
//     vorpix_smtp_port      its port (default 587 with STARTTLS, 465 with tls, 25 with none)
//     vorpix_smtp_security  starttls (the default), tls or none
//     vorpix_smtp_user, vorpix_smtp_password   the login, if the server wants one
//     vorpix_smtp_timeout   seconds to wait for the server to connect or answer (default 60)
//     vorpix_mail_pickup    the pickup folder (default "mail/pickup" in the installation folder)
// Relative paths (a SQLite file, the pickup folder) are taken in the installation folder, as the
// web host takes them: the folder that holds the start-up file, or its parent when that is the
// public web root wwwroot/ (so no mail is ever written where the web server serves files).
#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "platform/ado/DataSource.h"
#include "platform/mail/MailSettings.h"

namespace tools::mailing {

// Every space character (code 32) removed; tabs and other white space stay.
std::string removeSpaces(std::string_view text);

// The places the job looks for its start-up file from `currentFolder`, in order (see above).
std::vector<std::filesystem::path> startupFilePlaces(const std::filesystem::path& currentFolder);
// The first of them that holds a file; the first place when none does.
std::filesystem::path startupFilePath(const std::filesystem::path& currentFolder);

struct StartupValues {
    bool found = false;  // a start-up file was there to read
    std::filesystem::path file;
    platform::ado::DataSource database;  // the data source, its login and its waits
    platform::mail::MailSettings mail;
};

// Reads the file startupFilePath(currentFolder) names. A file that is not there leaves every
// value empty (found false); one that cannot be read raises ComError 53; a mail setting that
// cannot work (a port or time-out that is no number, an unknown security word) raises MailError
// BadSettings, a database time-out that cannot ComError 5 (cms/core/DatabaseSettings.h). A SQLite data source given by a relative path is made absolute.
StartupValues readStartupFile(const std::filesystem::path& currentFolder);

}  // namespace tools::mailing
