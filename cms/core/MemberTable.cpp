// MemberTable.cpp - the conversions of arguments passed by name.
#include "cms/core/MemberTable.h"

#include "platform/vb/Conversions.h"

namespace vorpix::byname {

namespace vb = platform::vb;
using platform::com::Variant;

// Turns argument i of a call by name into the C++ type a member takes. The forms without a default
// go through required, which raises only when the list is too short, so an Empty there is still
// converted. The forms with a default ask omitted first, which counts an Empty as left out too.
const Variant& required(const Args& args, std::size_t i) {
    if (i >= args.size()) platform::com::raise(platform::com::err::InvalidProcedureCall);
    return args[i];
}
std::string text(const Args& args, std::size_t i) { return vb::CStr(required(args, i)); }
std::string text(const Args& args, std::size_t i, std::string_view otherwise) {
    // A Null is not omitted: it reaches CStr and raises 94.
    return omitted(args, i) ? std::string(otherwise) : vb::CStr(args[i]);
}
std::int16_t shortInt(const Args& args, std::size_t i) { return vb::CInt(required(args, i)); }
std::int16_t shortInt(const Args& args, std::size_t i, std::int16_t otherwise) {
    return omitted(args, i) ? otherwise : vb::CInt(args[i]);
}
double number(const Args& args, std::size_t i) { return vb::CDbl(required(args, i)); }
bool flag(const Args& args, std::size_t i) { return vb::CBool(required(args, i)); }
bool flag(const Args& args, std::size_t i, bool otherwise) { return omitted(args, i) ? otherwise : vb::CBool(args[i]); }

}  // namespace vorpix::byname
