// SchemaReport.h - what a saved XML document breaks of its schema.
#pragma once

#include <string>

namespace scrivane {
class Scrivane;
}

namespace scrivane::container {

// The message for the user when `saved`, the text just saved from the editor, is an XML document
// whose schema the editor holds and that does not follow it; "" otherwise (no XML document, no
// schema for its namespace, or a valid one). `before` is the text the document had when it was
// opened or last saved: the message says the document "no longer" follows its schema only when
// that text did.
std::string SchemaBreak(Scrivane& editor, const std::string& saved, const std::string& before);

}  // namespace scrivane::container
