// XmlError.h - the error report of a document load and the error numbers of the XML layer.
//
// A load that fails (not well formed, not valid against the schemas it was given, not readable)
// leaves a ParseError on the document, as the parser's error object did: a number, the reason,
// the line and the position in the line (characters, from 1), the position in the document, the
// text of the offending line and the document's address. A load that succeeds leaves code 0.
#pragma once

#include <cstdint>
#include <string>

namespace platform::xml {

struct ParseError {
    // 0 when the load succeeded; otherwise a negative number (see err below).
    std::int32_t code = 0;
    // The underlying library's own error number (0 when the failure did not come from it).
    int libraryCode = 0;
    std::string reason;
    int line = 0;
    int linepos = 0;
    // Characters from the start of the document up to and including the error position.
    long filepos = 0;
    std::string srcText;
    std::string url;
};

namespace err {
// Parse and validation errors: ParseBase + the library's error number, so every code is negative
// and outside the 16-bit range, as the old parser's codes were.
inline constexpr std::int32_t ParseBase = static_cast<std::int32_t>(0xC00CE000u);
// Generic failure (an invalid schema, a namespace that differs from the schema's own, a style
// sheet that does not compile, a transformation that fails).
inline constexpr std::int32_t Fail = static_cast<std::int32_t>(0x80004005u);
// A document whose entity references expand past the layer's bound (Document.h): ParseBase + the
// library's number for an entity reference loop, as the library itself refuses one.
inline constexpr std::int32_t Expansion = ParseBase + 89;
// A transformation stopped because it built more than its bound, or ran longer than its time
// (XslTemplate.h): the system's out-of-memory and time-out errors.
inline constexpr std::int32_t TooLarge = static_cast<std::int32_t>(0x8007000Eu);
inline constexpr std::int32_t TooLong = static_cast<std::int32_t>(0x800705B4u);
// A resource that is not there or cannot be read.
inline constexpr std::int32_t NotFound = static_cast<std::int32_t>(0x800C0006u);
// A resource that the caller did not allow to be read (outside the allowed folder, a network
// address without an allowed source, an external entity or document type definition).
inline constexpr std::int32_t AccessDenied = static_cast<std::int32_t>(0x80070005u);
// An XPath expression that does not compile or does not select nodes.
inline constexpr std::int32_t XPath = static_cast<std::int32_t>(0x80004005u);
// A tree edit the DOM does not allow (a node of another document, a cycle, a wrong node kind).
inline constexpr std::int32_t Hierarchy = static_cast<std::int32_t>(0x80004005u);
}  // namespace err

}  // namespace platform::xml
