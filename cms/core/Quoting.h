// Quoting.h - the text quoting and encoding helpers that every class of the server library
// carries with one behaviour: SQL literals, script literals, feed parameters, query strings.
//
// All are pure text functions. sqlQuote doubles apostrophes and nothing else; the caller writes
// the surrounding apostrophes (and N before them for Unicode columns). jsQuote (jsEncode is the
// same function) escapes backslashes, then apostrophes, then double quotes with a backslash.
// convertSpecial writes each character's code in the ANSI code page (Windows-1252; "?" for a
// character it cannot represent) as "%" and two upper-case hexadecimal digits when the code lies
// in 33-47, 58-63 or 123-126, and as the character itself otherwise. urlencode encodes a whole
// query string with the web server's URL encoding and then turns "%3D" back into "=" and "%26"
// into "&" (any letter case), so name=value pairs keep their separators. A failure of the web
// server's encoder reaches the caller, whose own handler reports it. htmlAttribute is the web
// server's HTML encoding with apostrophes as "&#39;" too: a stored name written into an attribute
// value, whichever quote the attribute stands in, stays inside it.
#pragma once

#include <initializer_list>
#include <string>
#include <string_view>

namespace platform::asp {
class Server;
}

namespace vorpix {

std::string sqlQuote(std::string_view text);
// sqlQuote's text appended to `out`.
void appendSqlQuoted(std::string& out, std::string_view text);
// The parts put together in one piece, in one allocation where a chain of + grows the text again
// at each part: for the SQL texts written on every view.
std::string joinedText(std::initializer_list<std::string_view> parts);
std::string jsQuote(std::string_view text);
std::string jsEncode(std::string_view text);
std::string convertSpecial(std::string_view text);
std::string htmlAttribute(std::string_view text);
// With the request's Server object, or with the web server's encoder directly.
std::string urlencode(std::string_view queryString, const platform::asp::Server& server);
std::string urlencode(std::string_view queryString);

}  // namespace vorpix
