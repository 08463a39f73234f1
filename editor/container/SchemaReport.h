// SchemaReport.h - what a saved XML document breaks of its schema.
#pragma once

#include <string>

namespace scrivane {
class Scrivane;
}

namespace scrivane::container {

// The message for the user when `saved`, the text just saved from the editor, is an XML document
// whose schema the editor holds and that no longer follows it; "" otherwise (no XML document, no
// schema for its namespace, or a valid one).
std::string SchemaBreak(Scrivane& editor, const std::string& saved);

}  // namespace scrivane::container
