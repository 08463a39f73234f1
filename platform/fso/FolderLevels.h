// FolderLevels.h - a folder made level by level below a folder that is there: the one way the
// library makes the folders its work needs (a site's and a language's folders, the search copies'
// folders, the folders repeated on the other servers).
//
// Each missing level below `base` is made in turn, the outermost first. A level that is there is
// success, also one that another process or server made between the look and the making: two
// changes that need one folder at once both succeed. A file in the way of a level, or a level that
// cannot be made, raises what CreateFolder raises (58 "File already exists", 70 "Permission
// denied", ...), and the levels made before it stay. `base` itself is never made: a missing base
// raises 76 "Path not found". A `folder` that does not lie below `base`, or a level "." or "..",
// raises 5 "Invalid procedure call or argument" before anything is made. Confinement and the
// letter-case fallback are the FileSystemObject's.
#pragma once

#include <string_view>

#include "platform/fso/FileSystemObject.h"

namespace platform::fso {

// `folder` is `base` followed by the levels ("/" or "\" separators); `folder` equal to `base`
// makes nothing.
void makeFolderLevels(const FileSystemObject& fso, std::string_view base, std::string_view folder);

// The one folder `folder`, whose parent must be there (76 when it is not): a folder already there
// is success.
void makeFolder(const FileSystemObject& fso, std::string_view folder);

}  // namespace platform::fso
