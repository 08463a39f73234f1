// Language.h - the stemmer and the stop words of a language, shared by the catalog (indexing) and
// the query side, so that both cut a word to the same stem.
//
// Languages are ISO 639 codes ("de"); a code is read from locale texts as pages carry them ("DE",
// "de-CH", "de_CH.UTF-8"). A language Xapian has no stemmer for is left unstemmed; one without a
// stop-word list here has no stop words.
#pragma once

#include <xapian.h>

#include <string>
#include <string_view>

namespace platform::search {

// The language code of a locale text, lower case; "" when the text names none.
std::string languageCode(std::string_view text);
// Xapian's stemmer for the language, or the stemmer that leaves every word as it is.
Xapian::Stem stemmerOf(std::string_view language);
// The language's most common words, which a free-text query does not rank by; nullptr for none.
const Xapian::Stopper* stopperOf(std::string_view language);

}  // namespace platform::search
