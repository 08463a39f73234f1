// DatabaseOutage.cpp - the engines' messages of an unreachable or unwritable database.
#include "webhost/DatabaseOutage.h"

#include <initializer_list>
#include <span>
#include <string>

#include "platform/com/NoCase.h"

namespace webhost {

namespace {
// What PostgreSQL (libpq and the server) and SQLite say when the database, not the statement, is
// at fault; compared without regard to case.
constexpr std::string_view outageMarks[] = {
    // PostgreSQL: no server, or the connection lost
    "could not connect to server",
    "connection to server",
    "server closed the connection",
    "no connection to the server",
    "could not receive data from server",
    "could not send data to server",
    "terminating connection",
    "the database system is",  // starting up, shutting down, in recovery mode
    "too many clients",
    "remaining connection slots are reserved",
    "connection refused",
    "connection timed out",
    "ssl syscall error",
    "could not extend file",
    "no space left on device",
    "could not write to file",
    "cannot execute",  // ... in a read-only transaction, as a standby server answers
    // a statement that waited its longest (another writer's lock held too long): busy, as SQLite's lock below
    "canceling statement due to statement timeout",
    "canceling statement due to lock timeout",
    // what the driver meets next on a connection lost in the middle of a batch of reads
    "not allowed in pipeline mode",
    // SQLite: the file
    "database or disk is full",
    "disk i/o error",
    "unable to open database file",
    "database is locked",
};

// What the data layer and libpq say of a server that stays silent for the wait.
constexpr std::string_view silenceMarks[] = {
    "said nothing for",  // given up in the middle of a statement
    "timeout expired",   // no answer to a new connection
    "connection timed out",
};

bool markedBy(std::string_view errorText, std::initializer_list<std::string_view> engines,
              std::span<const std::string_view> marks) {
    const std::string text = platform::com::asciiLowerCopy(errorText);
    bool named = false;
    for (std::string_view engine : engines) named = named || text.find(engine) != std::string::npos;
    if (!named) return false;
    for (std::string_view mark : marks)
        if (text.find(mark) != std::string::npos) return true;
    return false;
}
}  // namespace

bool isDatabaseOutage(std::string_view errorText) {
    return markedBy(errorText, {"postgresql: ", "sqlite: "}, outageMarks);
}

bool isDatabaseSilent(std::string_view errorText) { return markedBy(errorText, {"postgresql: "}, silenceMarks); }

}  // namespace webhost
