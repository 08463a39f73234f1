// WebHosts.h - the hosts that serve an installation over one database, and the web sessions their
// administrators logged in with, so that a host's start, stop or death touches only its own.
//
// Each process that starts the web application becomes a host: a row of VORPIX_HOSTS with a key
// of its own (kept in the Application as vorpix_host_key), the mark of its process
// (platform/win32/ProcessMark.h) and the time it was last heard of. A login through a host
// records its web session under the host's key (VORPIX_HOST_SESSIONS) before the login row names
// the session. A host that stops releases the login rows of its own sessions; one that is known
// to have ended (its process mark says so) or has not been heard of for kSilentFor is dead, and
// any host releases what it left: the sessionId, currentSite and siteLock of the login rows its
// sessions hold (edit locks, which hold a session, are honoured only while that session is
// logged in). A starting host also releases the login rows whose session no host recorded (left
// by a version that did not record them, or by a program that is no host).
//
// Every member runs on the connection given (the start-up's own) and raises what it raises; the
// clock is the runtime's (platform/vb/Clock.h).
#pragma once

#include <chrono>
#include <string_view>

#include "platform/ado/Connection.h"
#include "platform/asp/Application.h"

namespace vorpix::hosts {

// The Application values of this host: its key, and when it last said it was alive.
inline constexpr const char* kHostKey = "vorpix_host_key";
inline constexpr const char* kHeardAt = "vorpix_host_heard";

// A host says it is alive at most this often, and counts as dead after this long in silence.
inline constexpr std::chrono::seconds kHeartbeat{30};
inline constexpr std::chrono::minutes kSilentFor{5};

// The web application starts in this process: a new host row, then what dead hosts left and the
// sessions no host recorded are released.
void start(platform::asp::Application& application, platform::ado::Connection& own);
// While the host runs: says it is alive (at most every kHeartbeat) and releases what dead hosts
// left. Nothing without a key (the web application was not started here).
void keep(platform::asp::Application& application, platform::ado::Connection& own);
// The web application stops: the login rows of this host's sessions are released, its rows go.
void stop(platform::asp::Application& application, platform::ado::Connection& own);

// A login of the web session through this host, recorded before the login row names the session;
// nothing when the web application was not started in this process.
void recordSession(const platform::asp::Application& application, platform::ado::Connection& connection,
                   std::string_view sessionId);

}  // namespace vorpix::hosts
