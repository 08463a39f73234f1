// BoundValues.h - the values a statement's text carries, taken out of it to be bound; internal to
// platform/ado.
//
// The system writes the values it compares with into its statements (`where pageId = 1031`,
// `nodeId in ('01.en.20', '01.en.21')`). Sent so, every page's statement is a text of its own,
// which the engine parses and plans anew and keeps prepared for a few pages only. Before a
// statement reaches its engine, the values that stand alone on the right of a comparison and the
// lists of an "in" are taken out and bound instead, so that one prepared statement serves every
// page, site and visitor:
//   - a text literal, or a whole number of 32 bits, right after =, <>, !=, <, >, <= or >=;
//   - a list of such literals, all texts or all numbers, as the whole of "in (...)" (also
//     "not in"): on PostgreSQL one array value (`= any($1)`, `<> all($1)`); on SQLite one value
//     each, the list padded with its last value to the next of a few fixed lengths (a short
//     list alone in a read's condition, whose order no column changes, as comparisons with its
//     values in their order: `(nodeId is ?1 or nodeId is ?2)`, see BoundValues.cpp);
//   - a list of values bound by the caller as one array (a Variant array in "in (?)"); on
//     PostgreSQL a caller's Variant array anywhere else is one array value, whose type the text
//     names where it holds no numbers alone (`unnest(cast(? as text[]))`).
// A number is bound as a whole number of 32 bits (as its literal types on both engines), a text
// as a text whose type the engine infers from what it is compared with (as its literal). Every
// other literal stays in the text: a pattern of "like" (the engine plans its prefix from the
// value), "limit", values of an insert, numbers with a fraction or a sign. Texts with comments
// or dollar quotes pass as they are. What callers see of a statement (its text, its answer, the
// reads kept by text) does not change.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/ado/Driver.h"
#include "platform/ado/Engine.h"

namespace platform::ado::detail {

// How a bound value is to be typed where the engine is told types (PostgreSQL): left to the
// engine to infer, a whole number of 32 bits, or an array of them.
enum class BoundType : std::uint8_t { Inferred, Integer, IntegerArray };

struct BoundStatement {
    std::string text;                // with the engine's numbered placeholders
    Params values;                   // the caller's values first, then those taken out
    std::vector<BoundType> types;    // one for each value
    std::size_t textHash = 0;        // textHash of text, for the tables of prepared statements
    // SQLite: the statement bound with its list of numbers as comparisons, to be run instead
    // where the column (of the table) holds no texts; none where this binding is the only one.
    std::shared_ptr<const BoundStatement> ifNumbers;
    std::string numbersColumn, numbersTable;
};

// The statement `sql` (adjusted for `engine`, its own values numbered 1..params.size() in the
// engine's placeholders) with its values taken out; none when there is nothing to take out and
// no array to spread, so that it runs as given. Only reads and writes of rows (select, insert,
// update, delete) are looked at. On SQLite, a Variant array among `params` that does not stand
// alone in an "in (...)" raises kDataConversion. A text without values of the caller's that the thread bound
// lately is answered from what was made of it then (shared, never changed), without reading
// it again.
std::shared_ptr<const BoundStatement> bindValues(std::string_view sql, const Params& params, Engine engine);

// The longest list of an "in" taken out; a longer one stays in the text.
inline constexpr std::size_t kMaxBoundList = 4096;

}  // namespace platform::ado::detail
