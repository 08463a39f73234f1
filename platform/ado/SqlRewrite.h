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

#include <array>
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

namespace lexing {

// The classes of a byte, looked up once a byte: the tokenizer reads every byte of every statement.
enum ByteClass : unsigned char { kWordStart = 1, kWordChar = 2, kDigit = 4, kSpace = 8 };
inline constexpr auto kByteClasses = [] {
    std::array<unsigned char, 256> t{};
    for (int c = 0; c < 256; ++c) {
        const bool start = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_' || c == '@' || c == '#' || c >= 0x80;
        const bool digit = c >= '0' && c <= '9';
        t[c] = static_cast<unsigned char>((start ? kWordStart : 0) | (start || digit || c == '$' ? kWordChar : 0) |
                                          (digit ? kDigit : 0));
    }
    for (unsigned char c : std::string_view(" \t\n\r\f\v")) t[c] = kSpace;
    return t;
}();
inline bool isWordStart(unsigned char c) { return kByteClasses[c] & kWordStart; }
inline bool isWordChar(unsigned char c) { return kByteClasses[c] & kWordChar; }
inline bool isDigit(unsigned char c) { return kByteClasses[c] & kDigit; }
inline bool isSpace(unsigned char c) { return kByteClasses[c] & kSpace; }

// Whether the two bytes make one symbol: "||", "<>", "<=", ">=", "!=", "::".
inline bool twoByteSymbol(char a, char b) {
    switch (a) {
    case '|': return b == '|';
    case '<': return b == '>' || b == '=';
    case '>':
    case '!': return b == '=';
    case ':': return b == ':';
    default: return false;
    }
}

// End of a literal quoted by q starting at i (the opening quote); a doubled quote stays inside.
inline std::size_t quotedEnd(std::string_view s, std::size_t i, char q) {
    for (std::size_t j = i + 1; j < s.size(); ++j) {
        if (s[j] != q) continue;
        if (j + 1 < s.size() && s[j + 1] == q) {
            ++j;
            continue;
        }
        return j + 1;
    }
    return s.size();
}

}  // namespace lexing

// Hands each token of the text to `emit` in turn, blanks too; an unterminated literal or comment
// runs to the end of the text. Those that keep no list of the tokens (a statement's shape) read
// them here as tokenize() does.
template <typename Emit>
void eachToken(std::string_view s, Emit&& emit) {
    using namespace lexing;
    int depth = 0;
    std::size_t i = 0;
    while (i < s.size()) {
        auto c = static_cast<unsigned char>(s[i]);
        std::size_t j = i + 1;
        TokenKind kind = TokenKind::Symbol;
        // Names and keywords first, the most of a statement's tokens (but N' begins a literal).
        if (isWordStart(c) && !((c == 'N' || c == 'n') && j < s.size() && s[j] == '\'')) {
            while (j < s.size() && isWordChar(static_cast<unsigned char>(s[j]))) ++j;
            kind = TokenKind::Word;
        } else if (isSpace(c)) {
            while (j < s.size() && isSpace(static_cast<unsigned char>(s[j]))) ++j;
            kind = TokenKind::Space;
        } else if (c == '-' && j < s.size() && s[j] == '-') {
            j = s.find('\n', i);
            j = j == std::string_view::npos ? s.size() : j;
            kind = TokenKind::Comment;
        } else if (c == '/' && j < s.size() && s[j] == '*') {
            j = s.find("*/", i + 2);
            j = j == std::string_view::npos ? s.size() : j + 2;
            kind = TokenKind::Comment;
        } else if (c == '\'') {
            j = quotedEnd(s, i, '\'');
            kind = TokenKind::String;
        } else if ((c == 'N' || c == 'n') && j < s.size() && s[j] == '\'') {
            j = quotedEnd(s, j, '\'');
            kind = TokenKind::UnicodeString;
        } else if (c == '"') {
            j = quotedEnd(s, i, '"');
            kind = TokenKind::QuotedName;
        } else if (isDigit(c) || (c == '.' && j < s.size() && isDigit(static_cast<unsigned char>(s[j])))) {
            while (j < s.size() && (isDigit(static_cast<unsigned char>(s[j])) || s[j] == '.')) ++j;
            if (j < s.size() && (s[j] == 'e' || s[j] == 'E')) {
                std::size_t k = j + 1;
                if (k < s.size() && (s[k] == '+' || s[k] == '-')) ++k;
                if (k < s.size() && isDigit(static_cast<unsigned char>(s[k]))) {
                    j = k;
                    while (j < s.size() && isDigit(static_cast<unsigned char>(s[j]))) ++j;
                }
            }
            kind = TokenKind::Number;
        } else if (j < s.size() && twoByteSymbol(s[i], s[j])) {
            j = i + 2;
        }
        if (kind == TokenKind::Symbol && c == ')') --depth;
        emit(Token{kind, std::string_view(s.data() + i, j - i), depth});
        if (kind == TokenKind::Symbol && c == '(') ++depth;
        i = j;
    }
}

// Splits the text into tokens (eachToken); without `blanks` the runs of blanks are left out (the
// tokens around them then do not touch).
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
// oneQuery's answer, null where it answers none; the few hundred texts a thread asked last are
// kept by the text, for the texts the system reads with on every request are adjusted once, not
// at every read.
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
