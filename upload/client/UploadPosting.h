// UploadPosting.h - the bytes of the client's upload posting and the reading of the reply.
//
// A posting begins with its delimiter line ("---" and the boundary), so the receiver can take
// its delimiter from the first line; each text field is a part, then the file part (always
// declared "image/gif", whatever the file), then a line "Upload File" between two delimiter
// lines in place of a closing delimiter. The receiver reads exactly these bytes; do not tidy
// them. Texts are written as UTF-8.
//
// The reply is read with plain text searches in the island between "<XML ID=NorvakFileIO>" and
// "</XML>"; element values are taken as they stand (no character references decoded).
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "upload/client/DataItemList.h"
#include "upload/client/UploadFileRecord.h"

namespace scrivane::upload {

inline constexpr std::string_view kBoundary = "---------------7d237d5a03c6";

std::string delimiterLineOf(std::string_view boundary);
// The request's Content-Type (a comma before "boundary", as the receiver's pages expect).
std::string postingContentType(std::string_view boundary);

void WriteFieldParts(std::string& body, std::string_view boundary, const DataItemList& items);
// The file part's header lines, then the file's bytes; false when the file could not be read.
bool WriteFilePart(std::string& body, std::string_view boundary, const std::string& path, UploadFileRecord& record);
void WriteClosingLines(std::string& body, std::string_view boundary);

// The island of a reply, or nothing.
std::optional<std::string_view> ReadReplyIsland(std::string_view reply);
// True when "<" + name and a ">" after it are in the island; the value is set when its end tag
// follows too.
bool ReadReplyElement(std::string_view island, std::string_view name, std::string& value);
// Whether a value of the reply that names an address (FURL, THUMBURL, THUMBHREF) is one: a path or
// an http(s) URL, without blanks, control characters, quotes, backquotes or angle brackets. What a
// site answers is data: anything else would become markup where the editor writes it.
bool IsReplyAddress(std::string_view value);

// Why a reply gave no values.
enum class ReplyFault { None, NoIsland, NotAnAddress };
// Reads the reply's values; false (and nothing changed) when there is no island, or when one of
// its addresses is not an address (IsReplyAddress); `fault`, when given, says which.
bool ParseUploadReply(std::string_view reply, ReplyValues& values, ReplyFault* fault = nullptr);

}  // namespace scrivane::upload
