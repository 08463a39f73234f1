// MimeText.h - the encodings a MIME message is written in: base64, quoted-printable bodies and
// RFC 2047 encoded words for header texts.
#pragma once

#include <string>
#include <string_view>

namespace platform::mail {

std::string base64(std::string_view bytes);

// Quoted-printable (RFC 2045): lines of at most 76 characters ending in CR LF, soft line breaks
// where a line is longer; LF and CR LF in the text are line breaks, a lone CR is encoded; a dot
// at the start of a line is encoded too, so no line of the body can end an SMTP transfer.
std::string quotedPrintable(std::string_view text);

// A header value: control characters (line breaks included) become spaces; printable ASCII
// that needs no encoding is kept; anything else becomes UTF-8 "B" encoded words of at most 75
// characters, never splitting a character, folded onto continuation lines. `used` is the length
// of the header line before the value ("Subject: " = 9).
std::string headerText(std::string_view text, std::size_t used);

}  // namespace platform::mail
