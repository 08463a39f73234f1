// DocumentFile.h - modDocumentFile: a document file read whole and written whole, for the editor's
// Open and Save As and the container's Save.
//
// A read answers the file's bytes or nothing: a folder, a named pipe, a device or anything else
// that is no regular file, a file larger than the editor takes (platform/fso WholeFile.h), a file
// that cannot be opened or one whose reading fails part way is an error with its reason, and the
// caller's text stays as it was.
//
// A write puts the text into the file named, or leaves the file as it was and says why. A link is
// written through: the file it leads to gets the text and the link stays a link. The text goes to
// a new file beside that file first, with the old file's permissions (and its owner, where the
// user may give it), and replaces it only once it is written and flushed to the disk. Where the
// folder admits no new file but the file itself may be written, the file is rewritten in place;
// should that fail, its old content is put back.
#pragma once

#include <string>

namespace scrivane::modDocumentFile {

// True with the file's whole content in `bytes`; false with the reason in `error`.
bool ReadDocumentFile(const std::string& path, std::string& bytes, std::string& error);

// True when `text` is the file's whole content; false with the reason in `error`, the file as it
// was before.
bool WriteDocumentFile(const std::string& path, const std::string& text, std::string& error);

// A save of the document: WriteDocumentFile with the text's line breaks those of the file it
// replaces, LF for a new file (LineBreaks.h); a file whose last line ended with a line break
// keeps one at its end.
bool SaveDocumentFile(const std::string& path, const std::string& text, std::string& error);

}  // namespace scrivane::modDocumentFile
