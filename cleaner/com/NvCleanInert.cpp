// NvCleanInert.cpp - members that accept every call and do nothing.
#include "cleaner/com/NvCleanInert.h"

namespace scrivane::cleaner::com {

using platform::com::Variant;

// Looks a name up in the member table given at construction and answers a listed one with Empty;
// other names go to Dispatch.
Variant InertObject::get(std::string_view name) {
    if (FindMember(members_, name)) return {};
    return Dispatch::get(name);
}

void InertObject::put(std::string_view name, const Variant& value) {
    const MemberInfo* m = FindMember(members_, name);
    // A listed name of any other kind cannot be assigned, so it goes to Dispatch too.
    if (m && m->kind == MemberKind::ReadWriteProperty) return;
    Dispatch::put(name, value);
}

Variant InertObject::call(std::string_view name, std::vector<Variant>& args) {
    if (FindMember(members_, name)) return {};
    return Dispatch::call(name, args);
}

}  // namespace scrivane::cleaner::com
