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

// Why `text`, the editor's XML document read for saving, would not read back as XML; "" where it
// would, where the document is no XML document, or where `before` did not read as XML either (a
// document opened broken is saved as it is). Such a text is never saved.
std::string XmlReadBreak(Scrivane& editor, const std::string& text, const std::string& before);

}  // namespace scrivane::container
