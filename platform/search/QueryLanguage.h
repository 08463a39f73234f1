// QueryLanguage.h - the query texts of the site search read into Xapian queries.
//
// The subset the search writes: parentheses; the Boolean operators AND, OR, NOT and AND NOT (a NOT
// standing first means "every entry but"); NEAR between two words; a content restriction "@name"
// (the words that follow, up to the closing parenthesis, are looked for in that property: "all"
// and "contents" for the whole text) and a free-text restriction "$name" (any of the words, by
// their stems, ranked); words, words ending in "*" (any word beginning so) and phrases in double
// quotes; "#filename=" followed by a file-name pattern where "*" stands for any run of characters
// and "?" for one. Operators are read in any letter case. Words that follow one another without an
// operator form a phrase in a content restriction and alternatives in a free-text one; among those
// alternatives, the language's stop words count only when nothing else is left. Stems are the
// language's (Language.h), as the catalog cut them.
//
// Nothing a text holds runs anything: a text that is not of this form (an unbalanced parenthesis
// or quote, an operator without operand) raises ComError 5 "Syntax error in the query".
#pragma once

#include <string_view>

namespace Xapian {
class Database;
class Query;
}  // namespace Xapian

namespace platform::search {

// `db` answers the file-name patterns (the names cataloged are matched against them); `language`
// is an ISO 639 code, "" for none.
Xapian::Query parseQuery(std::string_view text, const Xapian::Database& db, std::string_view language);

}  // namespace platform::search
