// WholeFile.h - a file that a user names, read whole or by its first bytes: the one read behind
// the editor's documents, style sheets and pictures.
//
// Only a regular file is read. A folder, a named pipe, a device or a socket is refused with a
// reason that says what it is, and is never read from: it is opened without waiting (a pipe that
// no program writes to would hold the open for ever) and looked at before any byte is read (a
// device such as /dev/zero never ends). A file larger than the bound is refused before it is
// read, and so is one that has grown past it while it is read, so what a file reports as its size
// (files of /proc report 0) never decides how much is read. A refusal or a failure leaves `bytes`
// as it was; reasons are short clauses ("it is a named pipe, not a file") for the caller's
// sentence.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace platform::fso {

// The largest file the editor takes whole: a document, a style sheet, a file to insert.
inline constexpr std::uint64_t kLargestEditable = std::uint64_t(64) << 20;
// No bound on the size (what is not a regular file is refused all the same).
inline constexpr std::uint64_t kAnySize = UINT64_MAX;

// True with the file's whole content in `bytes`; false with the reason in `error`.
bool ReadWholeFile(const std::string& path, std::string& bytes, std::string& error,
                   std::uint64_t largest = kLargestEditable);

// A regular file opened for reading (a descriptor the caller closes), its size as the file reports
// it in `size`; -1 with the reason in `error`.
int OpenRegularFile(const std::string& path, std::uint64_t& size, std::string& error);

// True with the first `count` bytes of the file in `bytes` (all of a shorter file); false with
// the reason in `error`.
bool ReadFileStart(const std::string& path, std::size_t count, std::string& bytes, std::string& error);

}  // namespace platform::fso
