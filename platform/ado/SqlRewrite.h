// SqlRewrite.h - the few adjustments the system's SQL needs on each engine, made by a tokenizer
// that respects quoted literals, quoted names and comments (never by plain text replacement).
//
// The system writes its SQL once, in the dialect of its original database. Each statement is
// split off at top-level semicolons and adjusted:
//   - N'...' Unicode literals become plain '...' literals on both engines (SQLite rejects them;
//     PostgreSQL types them as blank-padded character, which turns a case-insensitive comparison
//     case-sensitive);
//   - "+" next to a text literal is text concatenation and becomes "||" (the queries append "%"
//     to a column for subtree and sub-folder searches: `b.fld_id like a.fld_id + '%'`); a "+"
//     between two columns is left alone, since it cannot be told from addition;
//   - GetDate() becomes the engine's local date and time of the statement;
//   - a "?" (outside literals and names) is a value the caller binds: numbered in its statement
//     in order, as the engine writes its placeholders ("?1" on SQLite, "$1" on PostgreSQL);
//   - "set identity_insert T on|off" becomes an IdentityInsert statement for the driver (nothing
//     for SQLite; PostgreSQL moves the identity sequence past the copied ids when switched off).
// Everything else passes byte for byte. Internal to the data layer; tested on its own.
#pragma once

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/ado/Engine.h"
#include "platform/ado/HashedText.h"

namespace platform::ado::detail {

enum class TokenKind {
    Space,        // blanks and line breaks
    Comment,      // -- to end of line, or /* ... */
    Word,         // name or keyword
    Number,
    String,       // '...' with '' inside
    UnicodeString,  // N'...'
    QuotedName,   // "..." with "" inside
    Symbol,       // one operator or punctuation (||, <>, <=, >=, != count as one)
};

struct Token {
    TokenKind kind;
    std::string_view text;
    int depth = 0;  // parenthesis depth at the token
};

// Splits the text into tokens; an unterminated literal or comment runs to the end of the text.
// Without `blanks` the runs of blanks are left out (the tokens around them then do not touch).
std::vector<Token> tokenize(std::string_view sql, bool blanks = true);

struct Statement {
    enum class Kind { Sql, IdentityInsert } kind = Kind::Sql;
    std::string text;   // Sql: the adjusted statement, without its semicolon
    std::string table;  // IdentityInsert: the table named
    bool on = false;    // IdentityInsert: switched on (true) or off
};

// The statements of the text, adjusted for the engine; statements holding only blanks and
// comments are dropped.
std::vector<Statement> rewrite(std::string_view sql, Engine engine);

// The text adjusted for the engine when it is exactly one query (no identity switch); else none.
std::optional<std::string> oneQuery(std::string_view sql, Engine engine);
// oneQuery's answer, null where it answers none; kept for each thread by the text, for the texts
// the system reads with on every request are adjusted once, not at every read.
std::shared_ptr<const std::string> adjustedQuery(HashedText sql, Engine engine);

// What an updatable read needs to know of its query: the one table it reads, and where to add the
// row key. Queries over several tables, or with distinct, grouping or set operations, are not
// updatable (keyed false).
struct SelectShape {
    bool keyed = false;
    std::string table;       // as written, e.g. VORPIX_PAGES_DESIGN
    std::string qualifier;   // the alias when there is one, else the table
    std::string selectList;  // text between SELECT and FROM
    std::string fromItem;    // "table [alias]"
    std::size_t fromOffset = 0;  // where the top-level FROM begins in the statement
};
SelectShape analyseSelect(std::string_view statement);

// The statement with "<qualifier>.<key> AS vorpix_rowid" added to its select list.
std::string withRowKey(std::string_view statement, const SelectShape& shape, std::string_view keyColumn);

// An UPDATE or DELETE statement with `condition` added to its top-level WHERE (the statement's own
// condition in parentheses, then "and" the condition), or as its WHERE when it has none; none for
// any other statement, several statements, or a WHERE CURRENT OF.
//   withCondition("update t set a = 1 where b = 2 or c = 3", "x") == "update t set a = 1 where (b = 2 or c = 3) and x"
std::optional<std::string> withCondition(std::string_view statement, std::string_view condition);

// True when the text is a plain name or dotted name (letters, digits, underscore).
bool isPlainName(std::string_view name);

}  // namespace platform::ado::detail
