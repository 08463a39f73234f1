// ComShell.cpp - members by name and by dispatch id, and the arguments as the members take them.
#include "upload/client/ComShell.h"

#include "platform/com/ComError.h"
#include "platform/com/NoCase.h"
#include "platform/vb/Conversions.h"

namespace scrivane::upload {

using platform::com::Variant;

// An id missing from the table is refused here, so through this path member() sees only listed
// ids.
Variant ComShell::Invoke(std::int32_t dispId, std::vector<Variant>& args) {
    if (!ids().nameOf(dispId)) platform::com::raise(platform::com::err::NotSupported);
    return member(dispId, args);
}

// Turns the name into its id and ends in the same member() as Invoke; an unknown name raises the
// same error as an unknown id.
Variant ComShell::call(std::string_view name, std::vector<Variant>& args) {
    auto id = ids().idOf(name);
    if (!id) platform::com::raise(platform::com::err::NotSupported);
    return member(*id, args);
}

Variant ComShell::get(std::string_view name) {
    // call() takes its arguments by non-const reference, so an empty list needs a variable.
    std::vector<Variant> none;
    return call(name, none);
}

// Accepts the default interface by id or by name, ignoring case.
bool ComShell::InterfaceSupportsErrorInfo(std::string_view interfaceId) const {
    return platform::com::iequals(interfaceId, identity_.defaultInterfaceId) ||
           platform::com::iequals(interfaceId, identity_.defaultInterface);
}

std::string ComShell::Text(const std::vector<Variant>& args, std::size_t i) {
    return i < args.size() ? platform::vb::CStr(args[i]) : std::string();
}

// A missing or Empty argument counts as 0; anything else, Null included, is left to CLng.
std::int32_t ComShell::Number(const std::vector<Variant>& args, std::size_t i) {
    return i < args.size() && !args[i].isEmpty() ? platform::vb::CLng(args[i]) : 0;
}

}  // namespace scrivane::upload
