// GlobalAsa.h - the reader of an installation's start-up file, global.asa.
//
// The installation wizard writes the values that only the installation knows (data source, user,
// password, installation folder, frames switch) into global.asa, one per line:
//     Application("vorpix_odbc") = "sqlite:/srv/site/vorpix.db"
// The web host loads them into the Application store before Setup.initApplication runs; the
// mailing job and the upgrade program read the same file to find the database. This is the one
// reader all of them share.
//
// A value line is: optional blanks, the word Application (any case), "(", the key in double quotes,
// ")", "=", then the value in double quotes (a doubled quote inside stands for one quote), and
// nothing after it but blanks or a comment ("'" or REM). A bare True/False or whole number is
// accepted as well, as the script language would read it. Every other line (script tags, Sub ... End
// Sub, comments, statements of any other form) is not a value line and is passed over; but a line
// that sets an Application value and is no value line, or that leaves a quote open, makes the
// file unreadable to readGlobalAsa (unreadableStartupLine), so no value is dropped without a word.
//
// The web host takes the value lines of the whole file. The mailing job takes only those inside
// the application start event: from a line holding "Sub Application_OnStart" (any case) to the
// next line holding "End Sub", those two lines not read; a later such block is read as well.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/com/Variant.h"

namespace vorpix {

struct StartupSetting {
    std::string key;
    platform::com::Variant value;  // String for quoted values; Boolean or a number for bare ones
};

// Which lines of the file are read for value lines.
enum class StartupScope { WholeFile, ApplicationOnStart };

// One line of the file; nullopt when it is not a value line.
std::optional<StartupSetting> parseStartupLine(std::string_view line);

// The lines of a whole file text that `scope` reads, in file order (a leading UTF-8 byte order
// mark skipped, a line's CR kept).
std::vector<std::string_view> startupLines(std::string_view text, StartupScope scope);

// The value a line assigns to `key` wherever in the line the assignment stands: ("key") = found
// without regard to case, blanks allowed between its parts, whatever comes before it (Application
// or Session, a statement and ":"); the value is the first quoted text after it (a doubled quote
// inside stands for one). nullopt when the line has no such assignment or no quoted text after it.
// The mailing job finds its data source this way, so it reads every line that assigns one.
std::optional<std::string> assignedValue(std::string_view line, std::string_view key);

// Every value line of a whole file text, in file order. A leading UTF-8 byte order mark is skipped;
// lines may end in LF or CR LF.
std::vector<StartupSetting> parseGlobalAsa(std::string_view text, StartupScope scope = StartupScope::WholeFile);

// The text of the file. A file that does not exist or cannot be read raises ComError 53
// "File not found" with the path in the source.
std::string readStartupText(const std::filesystem::path& file);

// The number of the error raised for a line of the file that cannot be read (the script
// language's "Syntax error").
inline constexpr std::int32_t kUnreadableStartupLine = 1002;

// The first line of a whole file text that is neither read nor one of the other constructs the
// file holds, as one text: its number, the line as written and what it may be; "" when there is
// none. Such a line assigns an Application value ('Application ("key") =') but is no value line,
// or holds a text without its closing quote: the value would be dropped without a word, where the
// script language would not run the file at all. Comments, blank lines, script tags, Sub ... End
// Sub and other statements are passed over, as the readers pass over them.
std::string unreadableStartupLine(std::string_view text);

// Raises kUnreadableStartupLine with the file in the source and unreadableStartupLine's text as
// the description when the text holds such a line.
void refuseUnreadableStartupLine(std::string_view text, const std::filesystem::path& file);

// Reads and parses the file. A file that does not exist or cannot be read raises ComError 53
// "File not found" with the path in the source; a line that cannot be read raises
// kUnreadableStartupLine.
std::vector<StartupSetting> readGlobalAsa(const std::filesystem::path& file,
                                          StartupScope scope = StartupScope::WholeFile);

// Whether a value can stand between the quotes of a value line and read back as written by every
// reader of the file: it holds no double quote, no line break or other control character, and no
// "End Sub" (in any case), which ends the start event's block for the readers that take only it.
bool startupValueWritable(std::string_view value);

// The value of key (matched without regard to case; a later line wins over an earlier one), or an
// Empty variant when the file does not set it.
platform::com::Variant startupValue(const std::vector<StartupSetting>& settings, std::string_view key);

// The settings of the file whose value cannot be read as the kind the system reads it as (a yes/no
// value such as vorpix_frames = "yes"), as one line: the setting, its value as written and what it
// may be; "" when every such setting that the file sets can be read. A program refuses to start on
// such a file rather than fail on every page that reads the value.
std::string unreadableStartupValues(const std::vector<StartupSetting>& settings);

// The database text vorpix_odbc with a SQLite file named relatively placed in `installation`, as
// the web host takes it, whatever folder a program runs in; any other text as written (a text no
// engine takes is left for opening to report).
std::string dataSourceIn(const std::filesystem::path& installation, const std::string& dataSource);

}  // namespace vorpix
