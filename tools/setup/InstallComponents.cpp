// InstallComponents.cpp - the server components copied into the bin folder beside the
// installation and registered by ProgID.
#include "tools/setup/InstallRun.h"

#include <cerrno>
#include <chrono>
#include <cstring>
#include <system_error>

#include "cms/core/ComponentsRecord.h"
#include "cms/core/Registration.h"
#include "platform/com/ObjectRegistry.h"
#include "platform/win32/Process.h"
#include "platform/win32/Registry.h"
#include "platform/win32/WorkFile.h"
#include "tools/setup/FileSystem.h"

namespace tools::setup {

namespace fs = std::filesystem;

namespace {

struct Component {
    const char* name;           // the deliverable
    const char* removeMessage;  // failMessage when the old copy stays
    const char* installMessage; // failMessage when the new copy is not made
};
const Component components[] = {
    {"vorpix_3_1", "could not remove the Vorpix component", "could not install the Vorpix component"},
    {"vorpix_UPL", "could not remove the Vorpix upload component", "could not install the Vorpix upload component"},
};

// The built file of a deliverable in `folder`: "<name>.so" or "lib<name>.so"; empty when absent.
fs::path builtFile(const fs::path& folder, const std::string& name) {
    std::error_code ec;
    for (const std::string& file : {name + ".so", "lib" + name + ".so"})
        if (fs::is_regular_file(folder / file, ec)) return folder / file;
    return {};
}

}  // namespace

void InstallRun::installComponents() {
    if (state_.setupFailed || !choice_.installComponents) return;
    const fs::path bin = binFolder();
    FileSystem::createFolder(state_, bin);
    std::error_code ec;
    // A bin folder that could not be made fails the copy below with its message.
    for (const auto& c : components) {
        for (const std::string& file : {std::string(c.name) + ".so", "lib" + std::string(c.name) + ".so"}) {
            if (!fs::exists(bin / file, ec)) continue;
            if (std::string error = FileSystem::removePath(state_, bin / file); !error.empty()) {
                state_.fail(c.removeMessage, error);
                return;
            }
        }
    }
    platform::win32::Registry registry(sources_.registryRoot);
    std::string noteError;
    // A value set is put back as it was when the run is taken back; false (errno says why) when it
    // cannot be written.
    auto setValue = [&](const std::string& key, const char* name, const std::string& value) {
        const auto before = registry.queryString(platform::win32::HKEY_LOCAL_MACHINE, key, name);
        if (!state_.journal.noteRegistryValue(sources_.registryRoot, key, name, before, noteError)) return false;
        return registry.setString(platform::win32::HKEY_LOCAL_MACHINE, key, name, value);
    };
    auto unregistered = [&](const Component& c) {
        state_.fail(c.installMessage, !noteError.empty() ? noteError
                                                         : "the registry under " + sources_.registryRoot.string() +
                                                               " cannot be written: " + std::strerror(errno));
    };
    for (const auto& c : components) {
        fs::path source = builtFile(sources_.componentsFolder, c.name);
        if (source.empty()) continue;  // a component this build lacks is skipped
        fs::path target = bin / source.filename();
        if (std::string error = FileSystem::copyContent(state_, source, target); !error.empty()) {
            state_.fail(c.installMessage, error);
            return;
        }
        fs::permissions(target, fs::perms::owner_write, fs::perm_options::add, ec);
        // A build with the debugger's information makes a library many times its size: the
        // installed copy goes without it. Where no strip tool is at hand the copy stays whole.
        platform::win32::runAndWait({"strip", "--strip-debug", target.string()}, std::chrono::seconds(60));
        // Registration: the component and, for the server library, each class's ProgID name the
        // installed file, as the platform's registry keys say where a component lives.
        if (!setValue(std::string("SOFTWARE\\Vorpix\\Components\\") + c.name, "Path", target.string())) return unregistered(c);
        if (std::string(c.name) == "vorpix_3_1") {
            // The installation's note that this copy is its own: a host serves it with no other.
            const fs::path record = install() / vorpix::kComponentsRecord;
            std::string error = FileSystem::removePath(state_, record);
            if (error.empty())
                if (const int failed = platform::win32::writeWholeFile(record, platform::win32::Naming::Replace,
                                                                      vorpix::componentsRecordText(target, install())))
                    error = record.string() + ": " + std::strerror(failed);
            if (!error.empty()) {
                state_.fail(c.installMessage, error);
                return;
            }
            platform::com::ObjectRegistry classes;
            vorpix::registerClasses(classes);
            for (const auto& progId : classes.progIds())
                if (!setValue("SOFTWARE\\Classes\\" + progId + "\\InprocServer32", "", target.string())) return unregistered(c);
        }
    }
}

}  // namespace tools::setup
