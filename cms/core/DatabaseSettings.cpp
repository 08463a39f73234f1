// DatabaseSettings.cpp - the database's settings by key, and the wait given in seconds.
#include "cms/core/DatabaseSettings.h"

#include <charconv>

#include "platform/com/ComError.h"
#include "platform/vb/Conversions.h"
#include "platform/vb/Strings.h"

namespace vorpix {

namespace {
// Turns text settings into a data source with its waits. Both public overloads only supply a
// lookup by key, so Application values and file lines go through the same timeout check.
// Connection text, user and password pass through unchanged.
constexpr long kMostSeconds = 600;
}

platform::ado::DataSource dataSourceFrom(const SettingText& setting) {
    platform::ado::DataSource source;
    source.text = setting("vorpix_odbc");
    source.user = setting("vorpix_odbc_user");
    source.password = setting("vorpix_odbc_password");
    const std::string timeout = platform::vb::Trim(setting(kDatabaseTimeoutKey));
    if (!timeout.empty()) {
        long seconds = 0;
        const auto [end, ec] = std::from_chars(timeout.data(), timeout.data() + timeout.size(), seconds);
        // from_chars stops at the first character it cannot use, so the whole text must have been
        // consumed: "5s" reads as 5 but is refused, and so is "5.5". A number too large for long
        // sets ec.
        if (ec != std::errc() || end != timeout.data() + timeout.size() ||
            seconds < platform::ado::DatabaseWaits::kLeastConnect.count() || seconds > kMostSeconds)
            throw platform::com::ComError(platform::com::err::InvalidProcedureCall, std::string(kDatabaseTimeoutKey),
                                          std::string(kDatabaseTimeoutKey) + " is \"" + timeout +
                                              "\": it must be a whole number of seconds from " +
                                              std::to_string(platform::ado::DatabaseWaits::kLeastConnect.count()) +
                                              " to " + std::to_string(kMostSeconds));
        // Set before the two waits below, which are multiples of it: 10 gives 20 seconds idle and
        // 30 for a lock. Without a setting they multiply the default already in the source.
        source.waits.connect = std::chrono::seconds(seconds);
    }
    // A frozen host's transaction is ended, and a lock waited for, within a few of those waits.
    source.waits.idleInTransaction = 2 * source.waits.connect;
    source.waits.lock = 3 * source.waits.connect;
    return source;
}

platform::ado::DataSource dataSourceOf(const platform::asp::Application& application) {
    return dataSourceFrom([&](std::string_view key) { return platform::vb::TextOf(application.Value(key)); });
}

platform::ado::DataSource dataSourceOf(const std::vector<StartupSetting>& settings) {
    return dataSourceFrom([&](std::string_view key) { return platform::vb::TextOf(startupValue(settings, key)); });
}

}  // namespace vorpix
