// DatabaseSettings.h - the one reader of an installation's database settings.
//
// The start-up file names the database and how long to wait for it:
//     vorpix_odbc            the connection text (sqlite:<path>, postgresql://... or host=... dbname=...)
//     vorpix_odbc_user       its user, and
//     vorpix_odbc_password   its password, where they are not in the text
//     vorpix_odbc_timeout    seconds to wait for a database server to open a connection, and for
//                            one that falls silent in the middle of a statement (2 to 600,
//                            default 5); see platform/ado/DataSource.h for every wait it bounds.
//                            A database server ends a session left idle inside its transaction
//                            after twice that wait (a host frozen while it held rows), and a
//                            lock is waited for at most three times it
// The web host, the library's own connections, the index and demo programs, the mailing job and
// the upgrade program all take them from here, from the Application store or from the file's
// lines, so every one of them waits as the installation says. A timeout that is no whole number
// in its range raises ComError 5 naming the setting: a program refuses to start on it rather than
// wait without a bound it was not told.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "cms/core/GlobalAsa.h"
#include "platform/ado/DataSource.h"
#include "platform/asp/Application.h"

namespace vorpix {

inline constexpr std::string_view kDatabaseTimeoutKey = "vorpix_odbc_timeout";

// A setting's text by its key, empty when it is not set.
using SettingText = std::function<std::string(std::string_view key)>;

platform::ado::DataSource dataSourceFrom(const SettingText& setting);
platform::ado::DataSource dataSourceOf(const platform::asp::Application& application);
// From the file's settings (readGlobalAsa); a later line wins.
platform::ado::DataSource dataSourceOf(const std::vector<StartupSetting>& settings);

}  // namespace vorpix
