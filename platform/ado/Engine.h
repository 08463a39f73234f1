// Engine.h - the database engines the data layer drives.
//
// Code above the layer writes one SQL dialect (the common subset of both engines); it only needs
// to know the engine where it generates engine-specific text itself, such as table definitions.
#pragma once

#include <string_view>

namespace platform::ado {

enum class Engine { SQLite, PostgreSQL };

inline std::string_view engineName(Engine e) { return e == Engine::SQLite ? "SQLite" : "PostgreSQL"; }

// SQLite keeps the tables that must accept a write while another connection holds a write
// transaction on the main file (the audit trail) in an attached file of their own, reached under
// this schema name; queries name such tables unqualified. PostgreSQL needs no such arrangement.
inline constexpr std::string_view kApartSchema = "vorpix_audit";

// PostgreSQL tables carry this hidden identity key so that rows read by a query can be updated in
// place; the layer never shows it as a field. SQLite uses its rowid instead.
inline constexpr std::string_view kRowKeyColumn = "vorpix_rowid";

}  // namespace platform::ado
