// SqlText.h - a LIKE prefix search built from data, safe on both engines.
//
// Text values in SQL go through sqlQuote; a LIKE pattern built from data must in addition keep
// the pattern characters of the data from acting as wildcards. Neither engine gives "[" a meaning
// in LIKE, but the system's original database did, so it is escaped as well and the pattern means
// the same everywhere.
#pragma once

#include <string>
#include <string_view>

namespace platform::ado {

// The literal and its escape clause for "<column> LIKE <result>", matching every text that begins
// with `prefix` (letter case ignored as the column compares): the prefix with apostrophes doubled
// and "%", "_", "[" and the escape character "!" escaped, followed by "%", in apostrophes, then
// " ESCAPE '!'". An empty prefix matches every text that is not NULL.
//   likePrefix("50%_a'b") == "'50!%!_a''b%' ESCAPE '!'"
std::string likePrefix(std::string_view prefix);

}  // namespace platform::ado
