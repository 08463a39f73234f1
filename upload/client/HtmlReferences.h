// HtmlReferences.h - finding the local files an HTML text refers to, and rewriting references
// to one file; the work the local file scanner does on its worker.
//
// The scan starts at the body tag (references in the head are left alone) and walks the tags,
// passing over comments and declarations; script text after a start tag is scanned like any
// other text, so a tag written inside a script string is found too. Quoted attribute values are
// never mistaken for tags. Positions are byte offsets; every marker searched for is ASCII.
#pragma once

#include <string>
#include <string_view>

namespace scrivane::upload {

// The existing local files named by src, href and background attributes (in three passes, in
// that order): path, delimiter, description (the tag's title, else its alt, else empty), with
// the delimiter between items. A path already standing anywhere in the list is not added again.
std::string FindLocalFileList(std::string_view html, std::string_view delimiter);

// Replaces every reference to oldName (or its percent-encoded form) after the body tag by
// newName; "\" counts as "/" in both names, letters match without regard to case, and a "/" or
// "\" in the HTML matches any character of the name. When the name follows a folder or a file:
// prefix inside an attribute value, the whole value up to the name is replaced. newName is
// written escaped for an attribute value ("&", quotes and angle brackets as references), so that
// whatever it holds it stays one value.
std::string ReplaceFileReferences(std::string_view html, std::string oldName, std::string newName);

// -1 when both files exist, have the same size and image extension number, and the same sum
// over their first 4096 bytes; else 0.
int SameFileContent(const std::string& first, const std::string& second);

}  // namespace scrivane::upload
