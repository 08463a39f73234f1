// Escape.h - values and texts written into XML markup so that they read back as they were.
//
// Every road that writes a value into an XML document goes through these: a value holding
// markup characters, both quotes or line breaks is written with references, never left to break
// the document.
#pragma once

#include <string>
#include <string_view>

namespace platform::xml {

// A text between tags: "&", "<" and ">" as references.
std::string escapeText(std::string_view text);
// An attribute value with its quotes: the double quote unless the value holds one and no
// apostrophe; "&", "<", ">", the quote in use, tabs and line breaks as references (a reader
// turns a bare line break into a space).
std::string quoteAttribute(std::string_view value);
// A value already in markup form (with or without its quotes) made well-formed: the references
// it holds stay, every other "&", "<", ">", quote in use, tab and line break becomes one.
std::string quoteMarkupValue(std::string_view markup);
// The value a markup form stands for: character references and the five predefined entities
// read; any other reference (an entity of the document's own) stays as written.
std::string decodeReferences(std::string_view markup);

}  // namespace platform::xml
