// FasciaProperties.cpp - the facades' property bag over their own get and put.
#include "editor/foundation/FasciaProperties.h"

#include "platform/com/PassedOver.h"
#include "platform/vb/Conversions.h"

namespace scrivane::modFasciaProperties {

namespace vb = platform::vb;
using platform::com::Variant;
using platform::com::VarType;

// Reads and writes a facade's properties by name through its automation get and put, turning
// failures of those calls into defaults. The string form feeds the integer form, while the Boolean
// form converts the raw value itself. No state is kept between calls.
void SetProperty(platform::com::Dispatch& facade, const std::string& name, const Variant& value) {
    try {
        facade.put(name, value);
    } catch (...) {
        platform::com::passOver("the property keeps the value it had");
    }
}

Variant GetProperty(platform::com::Dispatch& facade, const std::string& name) {
    try {
        return facade.get(name);
    } catch (...) {
        return {};
    }
}

std::string GetPropertyString(platform::com::Dispatch& facade, const std::string& name) {
    try {
        const Variant v = facade.get(name);
        // Booleans are caught before TextOf so that scripts get the lower-case words.
        if (v.type() == VarType::Boolean) return v.asBool() ? "true" : "false";
        return vb::TextOf(v);
    } catch (...) {
        return {};
    }
}

std::int32_t GetPropertyInteger(platform::com::Dispatch& facade, const std::string& name) {
    try {
        // A failed read arrives here as empty text, so it too ends as 0.
        return vb::CLng(Variant(GetPropertyString(facade, name)));
    } catch (...) {
        return 0;
    }
}

bool GetPropertyBoolean(platform::com::Dispatch& facade, const std::string& name) {
    try {
        // Converted from the value itself, not from its text.
        return vb::CBool(facade.get(name));
    } catch (...) {
        return false;
    }
}

}  // namespace scrivane::modFasciaProperties
