// FasciaProperties.h - the property bag of the editor's script facades: a facade's own
// properties set and read by name through its automation interface.
//
// Names compare without regard to case (as the facade's get and put do). A name the facade does
// not have, or a value it refuses, is ignored on set and gives the empty value on get; nothing
// reaches the script as an error.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/com/Dispatch.h"
#include "platform/com/NoCase.h"

namespace scrivane::modFasciaProperties {

void SetProperty(platform::com::Dispatch& facade, const std::string& name, const platform::com::Variant& value);
platform::com::Variant GetProperty(platform::com::Dispatch& facade, const std::string& name);
// A Boolean becomes "true" or "false", anything else its text.
std::string GetPropertyString(platform::com::Dispatch& facade, const std::string& name);
// Through the text form, so a Boolean property answers 0.
std::int32_t GetPropertyInteger(platform::com::Dispatch& facade, const std::string& name);
bool GetPropertyBoolean(platform::com::Dispatch& facade, const std::string& name);

// Whether the name a script gave a facade's get, put or call is the member `member`.
inline bool IsMember(std::string_view name, std::string_view member) { return platform::com::iequals(name, member); }

}  // namespace scrivane::modFasciaProperties
