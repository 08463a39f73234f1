// WebHosts.cpp - the rows of VORPIX_HOSTS and VORPIX_HOST_SESSIONS.
#include "cms/core/WebHosts.h"

#include <string>
#include <vector>

#include "cms/core/DayTime.h"
#include "cms/core/Quoting.h"
#include "platform/ado/Recordset.h"
#include "platform/ado/UnitOfWork.h"
#include "platform/vb/Clock.h"
#include "platform/vb/Conversions.h"
#include "platform/vb/Strings.h"
#include "platform/win32/ProcessMark.h"
#include "platform/win32/TempFiles.h"

namespace vorpix::hosts {

namespace vb = platform::vb;
using platform::ado::Connection;
using platform::com::DateValue;
using platform::com::Variant;

namespace {

constexpr const char* kRelease = "update VORPIX_LOGINS set sessionId = '', currentSite = '', siteLock = '' where ";

std::string keyOf(const platform::asp::Application& application) {
    return vb::Trim(vb::TextOf(application.Value(kHostKey)));
}

DateValue before(DateValue at, std::chrono::seconds span) {
    return DateValue{at.serial - static_cast<double>(span.count()) / 86400.0};
}

// The hosts other than `self` that are known to have ended or have been silent too long.
std::vector<std::string> deadHosts(Connection& c, const std::string& self, DateValue now) {
    const double limit = before(now, kSilentFor).serial;
    std::vector<std::string> dead;
    platform::ado::Recordset rs;
    rs.Open("select hostKey, process, seen from VORPIX_HOSTS", c.shared_from_this());
    for (; !rs.Eof(); rs.MoveNext()) {
        const std::string key = vb::Trim(vb::TextOf(rs["hostKey"].Value()));
        if (key == self) continue;
        const Variant& seen = rs["seen"].Value();
        if (seen.isNull() || seen.isEmpty() || vb::CDate(seen).serial < limit ||
            platform::win32::processKnownEnded(vb::Trim(vb::TextOf(rs["process"].Value()))))
            dead.push_back(key);
    }
    return dead;
}

// The login rows of the hosts' sessions are released, and the hosts' rows go, in one transaction.
void release(Connection& c, const std::vector<std::string>& keys) {
    for (std::size_t from = 0; from < keys.size(); from += 100) {
        std::string list;
        for (std::size_t i = from; i < keys.size() && i < from + 100; ++i)
            list += (i > from ? ", '" : "'") + sqlQuote(keys[i]) + "'";
        platform::ado::Transaction tx(c);
        c.Execute(std::string(kRelease) + "sessionId in (select sessionId from VORPIX_HOST_SESSIONS where hostKey in (" +
                  list + "))");
        c.Execute("delete from VORPIX_HOST_SESSIONS where hostKey in (" + list + ")");
        c.Execute("delete from VORPIX_HOSTS where hostKey in (" + list + ")");
        tx.commit();
    }
}

void insertHost(const platform::asp::Application& application, Connection& c, const std::string& key, DateValue now) {
    c.Execute("insert into VORPIX_HOSTS (hostKey, process, computerName, installPath, started, seen) values ('" + key +
              "', '" + sqlQuote(platform::win32::currentProcessMark()) + "', N'" +
              sqlQuote(platform::win32::computerName()) + "', N'" +
              sqlQuote(vb::TextOf(application.Value("vorpix_install_path"))) + "', " + sqlDateTime(now) + ", " +
              sqlDateTime(now) + ")");
}

}  // namespace

void start(platform::asp::Application& application, Connection& own) {
    const DateValue now = vb::Now();
    const std::string key = platform::win32::randomHex(16);
    insertHost(application, own, key, now);
    {
        platform::asp::ApplicationLock hold(application);
        application.SetValue(kHostKey, Variant(key));
        application.SetValue(kHeardAt, Variant(now));
    }
    release(own, deadHosts(own, key, now));
    // Sessions that no host recorded are held by none.
    own.Execute(std::string(kRelease) +
                "sessionId <> '' and sessionId not in (select s.sessionId from VORPIX_HOST_SESSIONS s inner join "
                "VORPIX_HOSTS h on h.hostKey = s.hostKey)");
}

void keep(platform::asp::Application& application, Connection& own) {
    const std::string key = keyOf(application);
    if (key.empty()) return;
    const DateValue now = vb::Now();
    const Variant heard = application.Value(kHeardAt);
    if (!heard.isEmpty() && now.serial - vb::CDate(heard).serial < kHeartbeat.count() / 86400.0) return;
    // A row another host took for dead (this one was silent too long) comes back; the sessions
    // released with it stay released.
    if (own.Execute("update VORPIX_HOSTS set seen = " + sqlDateTime(now) + " where hostKey = '" + sqlQuote(key) + "'") == 0)
        insertHost(application, own, key, now);
    {
        platform::asp::ApplicationLock hold(application);
        application.SetValue(kHeardAt, Variant(now));
    }
    release(own, deadHosts(own, key, now));
    // The records of this host's sessions that no login row names any more (logged out, or
    // displaced by a later login); a record younger than a heartbeat may belong to a login whose
    // row is being written.
    own.Execute("delete from VORPIX_HOST_SESSIONS where hostKey = '" + sqlQuote(key) + "' and made < " +
                sqlDateTime(before(now, kHeartbeat)) +
                " and sessionId not in (select sessionId from VORPIX_LOGINS where sessionId <> '')");
}

void stop(platform::asp::Application& application, Connection& own) {
    const std::string key = keyOf(application);
    if (key.empty()) return;
    release(own, {key});
    platform::asp::ApplicationLock hold(application);
    application.SetValue(kHostKey, Variant(""));
}

void recordSession(const platform::asp::Application& application, Connection& connection, std::string_view sessionId) {
    const std::string key = keyOf(application);
    if (key.empty() || vb::Trim(sessionId).empty()) return;
    connection.Execute("insert into VORPIX_HOST_SESSIONS (hostKey, sessionId, made) values ('" + sqlQuote(key) + "', '" +
                       sqlQuote(vb::Trim(sessionId)) + "', " + sqlDateTime(vb::Now()) + ")");
}

}  // namespace vorpix::hosts
