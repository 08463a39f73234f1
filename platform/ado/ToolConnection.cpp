// ToolConnection.cpp - PQconninfoParse takes the text apart; the password is left out of it.
#include "platform/ado/ToolConnection.h"

#include <libpq-fe.h>

#include <memory>
#include <vector>

#include "platform/ado/AdoError.h"
#include "platform/ado/Connection.h"
#include "platform/com/ComError.h"

namespace platform::ado {

namespace {
// A value between single quotes as keyword pairs take it.
std::string quoted(const std::string& value) {
    std::string out = "'";
    for (char c : value) {
        // The backslash is escaped as well, being the escape sign itself: it's becomes 'it\'s'.
        if (c == '\'' || c == '\\') out.push_back('\\');
        out.push_back(c);
    }
    return out + "'";
}
}  // namespace

ToolConnection toolConnection(const DataSource& source) {
    const ConnectionTarget target = parseConnectionText(source.text);
    if (target.engine != Engine::PostgreSQL)
        throw com::ComError(adoerr::kProviderError, "PostgreSQL", "the database is no PostgreSQL database");
    char* error = nullptr;
    std::unique_ptr<PQconninfoOption, void (*)(PQconninfoOption*)> options(
        PQconninfoParse(target.target.c_str(), &error), PQconninfoFree);
    if (!options) {
        // The library allocated this message, so it is freed by the library's own function; its
        // wording is not passed on, as it can quote the text.
        if (error) PQfreemem(error);
        throw com::ComError(adoerr::kProviderError, "PostgreSQL", "the connection text cannot be read as a PostgreSQL one");
    }
    ToolConnection tool;
    std::vector<std::string> pairs;
    bool timeout = false;
    // The array ends at an entry with a null keyword. Options without a value have a null val and
    // are left out of the pairs.
    for (const PQconninfoOption* o = options.get(); o->keyword; ++o) {
        const std::string key = o->keyword;
        if (!o->val) continue;
        if (key == "password") {
            tool.password = o->val;
            continue;
        }
        // Skipped here because the source's own user is added after the loop; otherwise the
        // keyword would stand twice.
        if (key == "user" && !source.user.empty()) continue;
        if (key == "connect_timeout") timeout = true;
        pairs.push_back(key + "=" + quoted(o->val));
    }
    if (!source.user.empty()) pairs.push_back("user=" + quoted(source.user));
    // A password given apart replaces the one from the text; an empty one leaves that in place.
    if (!source.password.empty()) tool.password = source.password;
    // A connect_timeout in the text is kept as it stands. Only without one does the source's wait
    // apply, raised to kLeastConnect when it is shorter.
    if (!timeout)
        pairs.push_back("connect_timeout=" +
                        std::to_string(std::max(source.waits.connect, DatabaseWaits::kLeastConnect).count()));
    for (const auto& p : pairs) tool.conninfo += (tool.conninfo.empty() ? "" : " ") + p;
    return tool;
}

std::string passwordFileLine(const std::string& password) {
    std::string escaped;
    for (char c : password) {
        // The colon separates the fields, so one inside the password must not end it: a:b\c gives
        // the line *:*:*:*:a\:b\\c.
        if (c == ':' || c == '\\') escaped.push_back('\\');
        escaped.push_back(c);
    }
    return "*:*:*:*:" + escaped + "\n";
}

}  // namespace platform::ado
