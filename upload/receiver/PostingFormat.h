// PostingFormat.h - the upload posting as the receiver reads it and the XML reply it writes.
//
// A posting is a multipart body handled as bytes: its first line is the delimiter, each part is
// found by the exact header text "Content-Disposition: form-data; name=" and a double quote.
// The reply is a text of CR LF ended lines in which values stand as they are, unescaped; the
// transfer client reads it back with plain text searches. The error codes and their texts are
// the ones receiving pages and the client know.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace scrivane::upload {

class CNvFileObject;

inline constexpr std::string_view kPartHeader = "Content-Disposition: form-data; name=\"";
inline constexpr std::string_view kFileNameMarker = "filename=\"";
inline constexpr std::string_view kResponseId = "NorvakFileIO";
inline constexpr std::string_view kCrLf = "\r\n";
inline constexpr std::string_view kBlankLine = "\r\n\r\n";
// Names longer than this are never matched.
inline constexpr std::size_t kMaxFieldName = 120;
// Refused before any scanning of data: a client file name or a header block longer than these.
inline constexpr std::size_t kMaxClientFileName = 1024;
inline constexpr std::size_t kMaxHeaderBlock = 16384;

namespace code {
inline constexpr std::int32_t FieldNotFound = 101;
inline constexpr std::int32_t NoPartHeader = 102;
inline constexpr std::int32_t NoFileName = 103;
inline constexpr std::int32_t BadFileName = 104;
inline constexpr std::int32_t BadExtensionOrData = 105;
inline constexpr std::int32_t FileExists = 106;
inline constexpr std::int32_t SizeMismatch = 107;
}  // namespace code

namespace text {
inline constexpr std::string_view FieldNotFound = "Error: Form Field Name not found.";
inline constexpr std::string_view NoPartHeader = "Error: Can not locate 'Content-Disposition' text.";
inline constexpr std::string_view NoFileName = "Error: Can not locate 'filename=\"' in form fields.";
inline constexpr std::string_view BadFileName = "Error: Bad Form Filename.";
inline constexpr std::string_view NoFileData = "Error: Can not locate binary file data.";
inline constexpr std::string_view NoFieldData = "Error: Can not locate form field data.";
inline constexpr std::string_view FileExists = "Error: File Already Exists.";
inline constexpr std::string_view SizeMismatch = "Error: The file data does not match the declared file_size.";
}  // namespace text

// "Error: Invalid extension for '" + name + "'" (no period).
std::string invalidExtensionText(std::string_view clientFileName);

// The reply's FTYPE for a stored name: "image/", "audio/", "video/" or "other/" + extension,
// the extension being the text after the last "." (the whole name without one), trimmed and
// lower-cased.
std::string fileTypeFor(std::string_view storedName);

// The reply for the records in order, and the probe reply.
std::string buildUploadReply(const std::vector<std::shared_ptr<CNvFileObject>>& records);
std::string buildProbeReply();

// The posting's delimiter line: every byte before the first CR LF (the whole posting without one).
std::string_view delimiterLine(std::string_view posting);

}  // namespace scrivane::upload
