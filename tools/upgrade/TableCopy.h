// TableCopy.h - how one table of a 3.0 database is copied into a 3.1 database, given as data.
//
// Every table step of the upgrade has the same shape: delete the target's rows, switch the
// identity insert on where the table keeps its ids, read the source table row by row, run one
// insert statement per row, switch the identity insert off, and for three tables copy the date
// columns in a second pass keyed by the table's id. What differs per table is only its name,
// whether it keeps identity values, its columns with the form each value takes, and its date
// pass; TableCopy holds exactly that, and CopyTables.h lists all of them.
//
// Value forms, as the insert statement carries a source value:
//   n  the value's text form, unquoted; a NULL fails the step, and so does a value that is no
//      number (the source is outside input: nothing but a number goes into the statement bare)
//   t  '...' with every apostrophe doubled; a NULL gives ''
//   u  N'...' as t
//   s  as t, a NULL giving '' as well: the required visitor texts of a 3.0 installation may be
//      NULL (its demo's are), and one such row must not stop the whole upgrade
//   d  left out of the statement; copied by the date pass (a NULL stays NULL)
//   constant  a fixed number written for every row, the source not read
// A quoted value that goes into a number column of the 3.1 schema is written as the number it
// holds (an empty text as 0, as the previous database read it): PostgreSQL refuses a quoted
// text in a number column once it is not a plain literal, and '' in any case.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/ado/Connection.h"
#include "platform/com/Variant.h"

namespace tools::upgrade {

enum class ValueForm { n, t, u, s, d, constant };

struct CopyColumn {
    std::string name;        // as the statement names it
    ValueForm form = ValueForm::n;
    std::string source;      // the source field; empty: the same name
    std::string constant;    // the text written for ValueForm::constant

    const std::string& sourceName() const { return source.empty() ? name : source; }
};

struct TableCopy {
    std::string table;
    bool identityInsert = false;
    std::vector<CopyColumn> columns;  // insert order; the d columns in date pass order
    std::string dateKey;              // the date pass's key column; empty: no date pass

    bool hasDatePass() const { return !dateKey.empty(); }
};

// Every apostrophe doubled, nothing else changed.
std::string sqlQuote(std::string_view text);

// The value as it stands in the values list. `numberColumn`: the 3.1 column holds numbers.
// Raises ComError 94 "Invalid use of Null" for a NULL in form n, and 13 "Type mismatch" for
// an n value that is no number or a quoted value for a number column that holds no number.
std::string valueText(ValueForm form, const platform::com::Variant& value, bool numberColumn = false);

// The insert statement of one source row; `field` reads a source field by name.
std::string insertStatement(const TableCopy& copy,
                            const std::function<platform::com::Variant(const std::string&)>& field);

// Runs the copy of one table from `source` to `target`. Raises the first error as it comes (the
// caller turns it into the step's message); `sqlText` always holds the statement last built.
void copyTable(const TableCopy& copy, const std::shared_ptr<platform::ado::Connection>& source,
               const std::shared_ptr<platform::ado::Connection>& target, std::string& sqlText);

}  // namespace tools::upgrade
