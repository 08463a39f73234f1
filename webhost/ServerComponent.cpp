// ServerComponent.cpp - finding and loading the server library component.
#include "webhost/ServerComponent.h"

#include <dlfcn.h>

#include <optional>
#include <string>
#include <system_error>

#include "cms/core/ComponentsRecord.h"
#include "platform/com/ComError.h"
#include "platform/com/ObjectRegistry.h"

namespace webhost {

namespace fs = std::filesystem;
using platform::com::ComError;

namespace {
// Both names are looked up by exact spelling, so the library must export them unmangled. The casts
// to Entry and Stamp are unchecked: a changed signature on either side still loads and then
// misbehaves when called.
constexpr const char* kEntry = "vorpix_3_1_registerClasses";
constexpr const char* kStamp = "vorpix_3_1_buildStamp";
using Entry = void (*)(platform::com::ObjectRegistry*);
using Stamp = const char* (*)();

// Never returns, so the checks in loadServerComponent go on without an else, each relying on the
// one before it.
[[noreturn]] void refuse(const fs::path& file, const std::string& why) {
    throw ComError(platform::com::err::CannotCreateObject, "vorpix-web",
                   "the server library " + file.string() + " cannot be used: " + why);
}
}  // namespace

ServerComponentChoice chooseServerComponent(const fs::path& installation, const fs::path& programFolder) {
    fs::path folder = installation.lexically_normal();
    if (!folder.has_filename()) folder = folder.parent_path();  // "/srv/site/" is /srv/site
    std::optional<fs::path> own;
    // A record that cannot be read ends the choice here; only an empty answer, not a failure,
    // leads on to the build's copy.
    try {
        own = vorpix::recordedServerLibrary(folder);
    } catch (const std::exception& e) {
        throw ComError(platform::com::err::CannotCreateObject, "vorpix-web", std::string("the server library: ") + e.what());
    }
    if (own) return {*own, std::string("the installation's own, named by its ") + vorpix::kComponentsRecord};
    // A bin folder beside the installation without the record is a neighbour's.
    return {(programFolder / ".." / "lib" / "libvorpix_3_1.so").lexically_normal(),
            std::string("the build's: the installation has no ") + vorpix::kComponentsRecord};
}

fs::path serverComponentFile(const fs::path& installation, const fs::path& programFolder) {
    return chooseServerComponent(installation, programFolder).file;
}

fs::path loadServerComponent(const fs::path& file, const std::string& hostStamp) {
    // A bare or relative name would be looked up along the loader's search path instead.
    if (!file.is_absolute()) refuse(file, "its path is not absolute");
    // With an error code, a path that cannot be examined counts as no regular file and is refused
    // below, rather than throwing a filesystem error of another type.
    std::error_code ec;
    if (!fs::is_regular_file(file, ec)) refuse(file, "there is no such file");
    // RTLD_NOW resolves the library's functions at once, so a missing one fails here with the
    // loader's reason instead of at its first call during a request. RTLD_LOCAL keeps its symbols
    // from serving libraries loaded later.
    void* library = ::dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!library) refuse(file, ::dlerror());
    auto entry = reinterpret_cast<Entry>(::dlsym(library, kEntry));
    if (!entry) refuse(file, std::string("it has no entry point ") + kEntry);
    // An empty stamp skips the comparison. Otherwise it has to come before `entry` runs, since
    // that call hands the library the host's registry.
    if (!hostStamp.empty()) {
        constexpr const char* what = " than this host; copy the library of the host's own build (its lib/libvorpix_3_1.so) over it";
        auto stamp = reinterpret_cast<Stamp>(::dlsym(library, kStamp));
        if (!stamp) refuse(file, std::string("it is of an older build") + what);
        // A null stamp reads as "", which cannot equal the non-empty host stamp, so it is refused
        // as well.
        const std::string built = stamp() ? stamp() : "";
        if (built != hostStamp)
            refuse(file, "it is of another build (" + built + ", this host " + hostStamp + ")" + what);
    }
    entry(&platform::com::ObjectRegistry::instance());
    // The library stays loaded for the life of the process: its classes are registered.
    Dl_info info{};
    // Asks which mapped file holds the entry point, then resolves links in its name. If either
    // step fails, the library is loaded all the same and the requested path is answered.
    if (::dladdr(reinterpret_cast<void*>(entry), &info) && info.dli_fname) {
        fs::path mapped = fs::canonical(info.dli_fname, ec);
        if (!ec) return mapped;
    }
    return file;
}

}  // namespace webhost
