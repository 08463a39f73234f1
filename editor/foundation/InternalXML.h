// InternalXML.h - the two texts built into the editor library: the built-in configuration
// (INTERNALCFG) and the built-in English locale (INTERNALLOCALE).
//
// The built-in configuration is what the editor falls back to when the page names no
// configuration or the named one fails; the built-in locale when a named locale fails to load.
// Both are plain XML carried in the library (editor/foundation/resources) with CR LF line ends.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace scrivane::InternalXML {

const std::string& InternalConfig();
const std::string& InternalLocale();
// One character per byte, in order (each byte read as the character of that code).
std::string BytesToText(const std::vector<std::uint8_t>& bytes);

}  // namespace scrivane::InternalXML
