// KeyedValues.cpp - the late-bound value members of Application and Session.
#include "platform/asp/KeyedValues.h"

#include "platform/asp/AspInternal.h"
#include "platform/vb/Conversions.h"

namespace platform::asp {

using com::Variant;

// Turns a late-bound name and its arguments into a read, write or removal by key; a second
// argument makes a default-member call a write.
std::optional<Variant> KeyedValues::callValueMember(std::string_view name, std::vector<Variant>& args) {
    if (internal::isDefaultMember(name)) {
        std::string key = vb::CStr(internal::arg(args, 0));
        if (args.size() >= 2) {
            SetValue(key, args[1]);
            // Empty still means handled; nullopt would send Application::call on to its other
            // names.
            return Variant();
        }
        return Value(key);
    }
    if (com::iequals(name, "Remove")) {
        Remove(vb::CStr(internal::arg(args, 0)));
        return Variant();
    }
    return std::nullopt;
}

}  // namespace platform::asp
