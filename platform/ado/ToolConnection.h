// ToolConnection.h - the connection text of a PostgreSQL database for a program the system starts
// on it (the server's dump and restore programs), with its password kept apart.
//
// A command line is readable by every account of the machine while the program runs, so the text
// handed to such a program names the server, database and user and never the password: that goes
// to the program in a password file only its owner may read (passwordFileLine). The waits of the
// data source bound the program's connection as they bound the system's own.
#pragma once

#include <string>

#include "platform/ado/DataSource.h"

namespace platform::ado {

struct ToolConnection {
    std::string conninfo;  // keyword='value' pairs, without any password
    std::string password;  // the password the source gives (apart, or inside its text); may be empty
};

// The source's text taken apart by the server's own client library (a URI or keyword pairs), the
// user and password given apart winning over the text's. A text that is no PostgreSQL connection
// text raises kProviderError without repeating it (it may hold a password).
ToolConnection toolConnection(const DataSource& source);

// One line of a password file that gives `password` to every server, database and user, with
// the characters the file's format reserves (":" and "\") escaped; ends in a line break.
std::string passwordFileLine(const std::string& password);

}  // namespace platform::ado
