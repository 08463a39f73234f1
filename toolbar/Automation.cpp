// Automation.cpp - members by dispatch id and the by-name property accessors.
#include "toolbar/Automation.h"

#include "platform/com/ComError.h"
#include "platform/com/NoCase.h"
#include "platform/com/PassedOver.h"
#include "platform/vb/Conversions.h"

namespace scrivane {

using platform::com::Variant;
namespace vb = platform::vb;

// A missing argument yields one shared static Empty, so the reference outlives the call; a
// reference to a real argument is good only while the vector is neither resized nor destroyed.
const Variant& Arg(const std::vector<Variant>& args, std::size_t i) {
    static const Variant empty;
    return i < args.size() ? args[i] : empty;
}

// The id is turned back into its name and answered by member, so a name in the ids table must be
// one that member tests for.
Variant Automation::Invoke(std::int32_t dispId, CallKind kind, std::vector<Variant>& args) {
    auto name = ids().nameOf(dispId);
    if (!name) platform::com::raise(platform::com::err::NotSupported);
    return member(*name, kind, args);
}

Variant Automation::get(std::string_view name) {
    std::vector<Variant> none;
    return member(name, CallKind::PropertyGet, none);
}

void Automation::put(std::string_view name, const Variant& value) {
    std::vector<Variant> args{value};
    member(name, CallKind::PropertyPut, args);
}

Variant Automation::call(std::string_view name, std::vector<Variant>& args) {
    return member(name, CallKind::Method, args);
}

// The catch also covers a failed conversion inside member, so a value of the wrong type is dropped
// the same way as an unknown name.
void Automation::setProperty(const std::string& name, const Variant& value) {
    try {
        put(name, value);
    } catch (...) {
        platform::com::passOver("the property keeps the value it had");
    }
}

Variant Automation::getProperty(const std::string& name) {
    try {
        return get(name);
    } catch (...) {
        return {};
    }
}

std::string Automation::getPropertyString(const std::string& name) {
    try {
        Variant v = get(name);
        // Booleans are taken out before CStr so that the text is lower case.
        if (v.type() == platform::com::VarType::Boolean) return v.asBool() ? "true" : "false";
        return vb::CStr(v);
    } catch (...) {
        return {};
    }
}

std::int32_t Automation::getPropertyInteger(const std::string& name) {
    try {
        Variant v = get(name);
        // True counts as 1 here, where VB's own conversion to a number gives -1.
        if (v.type() == platform::com::VarType::Boolean) return v.asBool() ? 1 : 0;
        return vb::CLng(v);
    } catch (...) {
        return 0;
    }
}

bool Automation::getPropertyBoolean(const std::string& name) {
    try {
        return vb::CBool(get(name));
    } catch (...) {
        return false;
    }
}

// Implementations of member call this first. The get and put behind the five accessors lead back
// into member with the key as the name, so getProperty("CmdCaption") ends as a plain read of
// CmdCaption. The result is written only when true is returned.
bool Automation::accessor(std::string_view name, std::vector<Variant>& args, Variant& result) {
    using platform::com::iequals;
    const std::string key = vb::CStr(Arg(args, 0));
    if (iequals(name, "setProperty")) {
        setProperty(key, Arg(args, 1));
        result = Variant();
    } else if (iequals(name, "getProperty")) {
        result = getProperty(key);
    } else if (iequals(name, "getPropertyString")) {
        result = Variant(getPropertyString(key));
    } else if (iequals(name, "getPropertyInteger")) {
        result = Variant(getPropertyInteger(key));
    } else if (iequals(name, "getPropertyBoolean")) {
        result = Variant(getPropertyBoolean(key));
    } else {
        return false;
    }
    return true;
}

}  // namespace scrivane
