// ComponentsRecord.cpp - writing and reading the installation's record of its server library.
#include "cms/core/ComponentsRecord.h"

#include <fstream>
#include <stdexcept>
#include <system_error>

namespace vorpix {

namespace fs = std::filesystem;

std::string componentsRecordText(const fs::path& library, const fs::path& installation) {
    // Relative, so that a copy of the installation made with its bin folder (another server's)
    // names its own copy.
    return library.lexically_relative(installation).generic_string() + "\n";
}

std::optional<fs::path> recordedServerLibrary(const fs::path& installation) {
    const fs::path record = installation / kComponentsRecord;
    std::error_code ec;
    if (!fs::exists(fs::symlink_status(record, ec))) return std::nullopt;
    std::ifstream in(record, std::ios::binary);
    std::string line;
    if (!in || !std::getline(in, line))
        throw std::runtime_error(record.string() + " cannot be read");
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.empty()) throw std::runtime_error(record.string() + " names no server library");
    const fs::path named(line);
    return (named.is_absolute() ? named : installation / named).lexically_normal();
}

}  // namespace vorpix
