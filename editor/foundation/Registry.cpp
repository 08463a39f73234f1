// Registry.cpp - registry texts read and written through the platform's settings store.
#include "editor/foundation/Registry.h"

#include <exception>

#include "platform/com/PassedOver.h"

namespace scrivane {

// Reads, writes and deletes through registry_ and turns a std::exception from it into false, so
// callers test the result and need no try of their own. Only QueryValue changes value_, which
// Value hands out until the next read.
bool CRegistry::QueryValue(std::int32_t root, const std::string& subkey, const std::string& valueName) {
    // Emptied before the read, so a failed one cannot leave the text of an earlier value behind.
    value_.clear();
    try {
        if (auto text = registry_.queryString(root, subkey, valueName)) {
            value_ = *text;
            return true;
        }
    } catch (const std::exception&) {
        platform::com::passOver("the setting is taken as not set");
    }
    return false;
}

bool CRegistry::WriteValue(std::int32_t root, const std::string& subkey, const std::string& valueName,
                           const std::string& text) {
    try {
        return registry_.setString(root, subkey, valueName, text);
    } catch (const std::exception&) {
        return false;
    }
}

bool CRegistry::DeleteKey(std::int32_t root, const std::string& subkey) {
    try {
        return registry_.deleteKey(root, subkey);
    } catch (const std::exception&) {
        return false;
    }
}

}  // namespace scrivane
