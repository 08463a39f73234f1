// CustomizationFiles.h - where a customization's files go, and the line-per-value text form of
// the toggle and popup files: a text between double quotes as it is, a Boolean as #TRUE# or
// #FALSE#, lines ending in CR LF.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace scrivane {

// The path of the customization `name` with `extension` (".skv", ".tgl", ".pp2") in the
// temporary folder; nullopt for a name that is no plain file name.
std::optional<std::string> CustomizationPath(const std::string& name, const std::string& extension);

struct QuotedValue {
    std::string text;
    bool isBoolean = false;
    bool boolean = false;
};

// Writes the values, one a line, to a fresh file; false when the file cannot be written.
bool WriteQuotedValues(const std::string& path, const std::vector<QuotedValue>& values);
// The values of a file, up to the first one that cannot be read; nullopt when it cannot be opened.
std::optional<std::vector<QuotedValue>> ReadQuotedValues(const std::string& path);

bool FileExists(const std::string& path);

}  // namespace scrivane
