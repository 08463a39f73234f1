// PlainFileName.h - reduces a file name that came from outside (a posting, a browser form) to a
// plain file name that can only name a file directly inside the folder it is stored in.
//
// Both "\" and "/" count as separators and only the text after the last one is kept; control
// characters (below 32, and 127) are removed; leading dots and blanks are removed, so ".." and
// hidden names cannot be made. The answer is empty when nothing usable is left; callers refuse
// such a name.
#pragma once

#include <string>
#include <string_view>

namespace scrivane::upload {

std::string plainFileName(std::string_view name);

// The text of `name` up to and including its last "\" or "/" (empty when it has none).
std::string_view clientFolderPart(std::string_view name);

}  // namespace scrivane::upload
