// Engine.h - the database engines the data layer drives.
//
// Code above the layer writes one SQL dialect (the common subset of both engines); it only needs
// to know the engine where it generates engine-specific text itself, such as table definitions.
#pragma once

#include <string_view>

namespace platform::ado {

enum class Engine { SQLite, PostgreSQL };

inline std::string_view engineName(Engine e) { return e == Engine::SQLite ? "SQLite" : "PostgreSQL"; }

// How Connection::Open takes the database the text names.
enum class OpenMode {
    Existing,         // a missing SQLite file is an error (a read never creates an empty database)
    CreateIfMissing,  // SQLite creates the file; PostgreSQL databases must exist either way
    // The database is only read and nothing of it changes, whatever state it is in: a SQLite file
    // is taken as it stands and nothing is made or written beside it (a file whose log or journal
    // holds more is read from a private copy of the files); a PostgreSQL session refuses writes.
    // A SQLite file that is no database fails the opening.
    ReadOnly,
};

// SQLite keeps the tables that must accept a write while another connection holds a write
// transaction on the main file (the audit trail) in an attached file of their own, reached under
// this schema name; queries name such tables unqualified. PostgreSQL needs no such arrangement.
inline constexpr std::string_view kApartSchema = "vorpix_audit";

// PostgreSQL tables carry this hidden identity key so that rows read by a query can be updated in
// place; the layer never shows it as a field. SQLite uses its rowid instead.
inline constexpr std::string_view kRowKeyColumn = "vorpix_rowid";

// PostgreSQL: the trigger (and its function) on every table of the schema that notifies this
// channel with "<schema>.<table>" when a transaction that changed its rows commits, so that the
// answers hosts keep of reads of it are known to be old (SharedReads.h).
inline constexpr std::string_view kChangesChannel = "vorpix_changes";
inline constexpr std::string_view kChangesTrigger = "vorpix_changed";

}  // namespace platform::ado
