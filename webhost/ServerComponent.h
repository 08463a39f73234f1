// ServerComponent.h - the server library vorpix-web serves with: the installation's own copy, or
// the build's, loaded and its classes registered in the process's object registry.
//
// An installation's own copy is the one the installation wizard put into the bin folder beside it
// (<installation>/../bin/libvorpix_3_1.so) and named in the installation's record
// (cms/core/ComponentsRecord.h); an installation without a record (the demo, a site whose
// components were not installed) is served by the build's own copy beside the program
// (<program folder>/../lib/libvorpix_3_1.so), even when a neighbour's bin folder lies beside it. What the wizard registered for the ProgIDs is not
// asked: registrations are the machine's, and a host must never serve one installation with the
// copy of another. A file that cannot be loaded is an error, never quietly replaced by another
// copy. The library takes the platform (object context, registry, Application store) from the
// program that loads it, which exports its own symbols for that.
#pragma once

#include <filesystem>
#include <string>

namespace webhost {

// The file to serve `installation` with, and in a few words why that one.
struct ServerComponentChoice {
    std::filesystem::path file;
    std::string why;
};
// Raises ComError 429 when the installation's record cannot be read.
ServerComponentChoice chooseServerComponent(const std::filesystem::path& installation,
                                            const std::filesystem::path& programFolder);
std::filesystem::path serverComponentFile(const std::filesystem::path& installation,
                                          const std::filesystem::path& programFolder);

// Loads `file` (once per process) and registers its classes; answers the file the loader really
// mapped. Raises ComError 429 naming the file and the loader's reason when it cannot. With a
// `hostStamp`, a library built from another source revision (its vorpix_3_1_buildStamp) is refused
// before any of its classes is registered: it shares the host's platform objects, whose layout
// may have changed since (an installation's copy left from before the software was upgraded).
std::filesystem::path loadServerComponent(const std::filesystem::path& file, const std::string& hostStamp = {});

}  // namespace webhost
