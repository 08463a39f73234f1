// ServerComponent.h - the server library vorpix-web serves with: the component file found by
// the path its ProgIDs are registered under, loaded, and its classes registered in the process's
// object registry.
//
// The file is the one registered for "vorpix_3_1.Setup" (HKEY_LOCAL_MACHINE
// SOFTWARE\Classes\vorpix_3_1.Setup\InprocServer32, written by the installation wizard when it
// installs the components into an installation's bin folder); where nothing registered it, the
// build's own copy beside the program (<program folder>/../lib/libvorpix_3_1.so). A registered
// file that is missing, relative or cannot be loaded is an error, never quietly replaced by another
// copy. The library takes the platform (object context, registry, Application store) from the
// program that loads it, which exports its own symbols for that.
#pragma once

#include <filesystem>

#include "platform/win32/Registry.h"

namespace webhost {

inline constexpr const char* kServerComponentProgId = "vorpix_3_1.Setup";

std::filesystem::path serverComponentFile(const platform::win32::Registry& registry,
                                          const std::filesystem::path& programFolder);

// Loads `file` (once per process) and registers its classes; answers the file the loader really
// mapped. Raises ComError 429 naming the file and the loader's reason when it cannot.
std::filesystem::path loadServerComponent(const std::filesystem::path& file);

}  // namespace webhost
