// Recordset.h - the rows of a query or a table, with their fields by name.
//
// The four ways the system opens a recordset:
//   forward-only, read-only, text     rows are read from the engine as the caller moves on;
//                                     RecordCount answers -1 and only MoveNext moves
//   dynamic, read-only, text          all rows are read at Open: RecordCount, MoveFirst,
//                                     MoveNext, MovePrevious, MoveLast, Eof and Bof
//   dynamic, pessimistic, text        as dynamic; fields of the current row may be changed and
//                                     Update writes them to exactly that row (identified by the
//                                     engine's row key, never by the values read), then reads the
//                                     row back; AddNew appends a row to the query's table
//   dynamic, pessimistic, table name  opens the table to append: no rows are read; AddNew, set
//                                     fields, Update inserts the row and reads it back, so the
//                                     identity the database gave is in its field
// (a pessimistic lock updates in any cursor; a table opened read-only reads all its rows).
// Only a query that reads one table (no join, grouping, distinct or set operation) can be
// updated; Update on any other raises kNotSupported. Updates are made by row key inside the
// connection's transaction, if any; no row locks are taken at read time.
//
// Moving away from a row with changes, or calling AddNew again, updates first, as the access
// library does. A failed Update keeps the changes pending (CancelUpdate drops them) and leaves the
// row as it was.
//
// Field names match without regard to case; an unknown name raises kItemNotFound. Values are
// Variants: Null for NULL; whole numbers as Integer for 16-bit columns and Long for wider ones
// (a value beyond 32 bits as Double); Double for floating columns; text as String (UTF-8);
// date-and-time columns as Date; binary columns as Bytes. Values written are converted by the
// engine to the column's type: a text that does not convert raises kProviderError with the
// engine's message. Boolean values are written as 1 and 0.
//
// The source of a text command is one statement, adjusted as Connection::Execute adjusts SQL. A
// recordset opened with a connection text opens a connection of its own, closed with it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/ado/Connection.h"
#include "platform/com/Variant.h"

namespace platform::ado {

enum class CursorType { ForwardOnly, Dynamic };
enum class LockType { ReadOnly, Pessimistic };
enum class CommandType { Text, Table };

class Field;

class Recordset {
public:
    struct Impl;

    Recordset();
    ~Recordset();
    Recordset(Recordset&&) noexcept;
    Recordset& operator=(Recordset&&) noexcept;

    // `activeConnection`: an open Connection (as a Variant object) or a connection text.
    // Raises kObjectOpen when already open, the engine's error for a query it refuses.
    void Open(std::string_view source, const com::Variant& activeConnection, CursorType cursor = CursorType::ForwardOnly,
              LockType lock = LockType::ReadOnly, CommandType command = CommandType::Text);
    void Open(std::string_view source, const std::shared_ptr<Connection>& connection,
              CursorType cursor = CursorType::ForwardOnly, LockType lock = LockType::ReadOnly,
              CommandType command = CommandType::Text);
    // A text command whose "?" placeholders are bound in order to `values` (as Connection's
    // Execute binds them); read while a ReadSnapshot lasts, it is kept by its text and values.
    void Open(std::string_view source, const std::shared_ptr<Connection>& connection,
              const std::vector<com::Variant>& values, CursorType cursor = CursorType::ForwardOnly,
              LockType lock = LockType::ReadOnly);
    // Drops pending changes; harmless when closed.
    void Close();
    bool IsOpen() const { return impl_ != nullptr; }

    bool Eof() const;
    bool Bof() const;
    // Rows read (-1 for a forward-only read).
    std::int32_t RecordCount() const;
    // Raise kNoCurrentRecord when moving past an end, kNotSupported when a forward-only read
    // is asked to move back.
    void MoveFirst();
    void MoveNext();
    void MovePrevious();
    void MoveLast();

    Field operator[](std::string_view name) const;
    Field Fields(std::string_view name) const;
    // 0-based, in the order of the query's columns.
    Field Fields(std::size_t index) const;
    std::size_t FieldCount() const;

    void AddNew();
    void Update();
    void CancelUpdate();

private:
    void open(std::string_view source, const std::shared_ptr<Connection>& connection,
              const std::vector<com::Variant>* values, CursorType cursor, LockType lock, CommandType command);
    Impl& impl() const;
    std::unique_ptr<Impl> impl_;
};

// One field of the current row; valid while its recordset is open.
class Field {
public:
    const std::string& Name() const;
    // Raises kNoCurrentRecord at Eof or Bof.
    const com::Variant& Value() const;
    // Raises kNotSupported on a read-only recordset, kDataConversion for arrays and objects.
    void SetValue(const com::Variant& value);
    Field& operator=(const com::Variant& value) {
        SetValue(value);
        return *this;
    }
    bool IsNull() const { return Value().isNull(); }

private:
    friend class Recordset;
    Field(Recordset::Impl* rs, std::size_t index) : rs_(rs), index_(index) {}
    Recordset::Impl* rs_;
    std::size_t index_;
};

}  // namespace platform::ado
