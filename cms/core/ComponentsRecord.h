// ComponentsRecord.h - the installation's note of the server library installed for it.
//
// The wizard copies the server components into the bin folder beside the installation folder,
// which several installations side by side may share. The file kComponentsRecord in the
// installation folder says that its components were installed there, and which library file is
// its own: one line, that file's path relative to the installation folder. A host serves the
// installation with the recorded file, and with no other beside it: without the record the
// folder's neighbours' bin folder is not the installation's.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace vorpix {

inline constexpr const char* kComponentsRecord = ".vorpix-components";

// The record's text for `library`, installed for `installation`.
std::string componentsRecordText(const std::filesystem::path& library, const std::filesystem::path& installation);

// The server library the record of `installation` names, absolute; nullopt when it has no record.
// A record that cannot be read, or that names nothing, raises std::runtime_error saying why.
std::optional<std::filesystem::path> recordedServerLibrary(const std::filesystem::path& installation);

}  // namespace vorpix
