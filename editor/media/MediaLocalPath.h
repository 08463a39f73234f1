// MediaLocalPath.h - where a local media location lies in this machine's file system.
//
// The media classes keep locations as the editor's pages write them: forward or backward
// slashes, "file:" addresses, network paths "\\server\share\..." (or "//server/share/..."). Only
// when a file is read or written is the text turned into a path here: a "file:" prefix and the
// slashes after it go, backslashes become "/", and a network path becomes the share's mounted
// folder under the automounter's convention, "/net/server/share/...". A server or share name that
// is not a plain name (empty, ".", "..", or holding control characters) names no folder at all,
// so the answer is empty and nothing is touched.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "editor/foundation/FileFunctions.h"

namespace scrivane::media {

// The file-system path of the location; "" when it names nothing on this machine.
std::string FileSystemPath(std::string_view location);
// A location as the user reads it in a dialog: a local one as this machine writes its paths, any
// other as it is.
std::string ShownLocation(const std::string& location, bool local);
// The length of the regular file at the location; -1 when it cannot be read.
std::int64_t LocalFileLength(std::string_view location);
// A path segment that stays where it is written (the foundation's check).
using modFileFunctions::IsPlainSegment;

}  // namespace scrivane::media
