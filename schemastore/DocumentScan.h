// DocumentScan.h - the schema store's small markup scanner over a document's text: white
// space, the end of a markup item, the root start tag, and the default namespace declaration
// the store adds to a document that does not mention its namespace.
//
// Positions are 1-based character positions (not bytes) in the unchanged text. The scanner
// never fails: a position outside the text or an item without its end gives 0 (or the end of
// the text), and InsertDefaultNameSpace then leaves the text as it is.
#pragma once

#include <string>
#include <string_view>

namespace scrivane::schemastore {

// False for the empty text; otherwise whether the text occurs in the white-space set: space,
// carriage return, line feed, tab, form feed, zero-width space (U+200B).
bool IsWhiteSpace(std::string_view strChar);
// The first position at or after pRefStart that is not white space (one past the end when the
// text is white space to its end); 0 when pRefStart is below 1.
long SkipSpaces(std::string_view strHtml, long pRefStart);
// The position of the character that ends the markup item starting at `start` (the ">" of a
// tag, comment or section); 0 when there is no item there or it has no end.
long SkipMarkup(long start, std::string_view text);
// The position of the root element's start tag, after the XML declaration and any comments,
// document type declarations and processing instructions; 0 for a text without declaration.
long FindRootTagStart(std::string_view text);
// Adds " xmlns='<namespace>'" to the root start tag unless the text mentions the namespace
// anywhere (ignoring case) or the root start tag already declares a default namespace.
void InsertDefaultNameSpace(std::string& text, const std::string& nameSpace);
// The first character that is not white space is "<".
bool IsMarkupText(std::string_view document);

}  // namespace scrivane::schemastore
