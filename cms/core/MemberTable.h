// MemberTable.h - a class's members called by name, as the site's pages call an object they
// created by ProgID: one table per class of its methods and properties, and the conversions of
// the arguments.
//
// Names match without regard to case. call runs a method, or reads a property when no argument is
// given; get reads a property, or runs a method without arguments; put writes a read-write
// property. Any other name raises 438. Arguments convert as the runtime converts them (Null to a
// text raises 94, a text that is no number 13); a required argument left out raises 5, and an
// optional one left out or passed as Empty takes its default.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "platform/com/ComError.h"
#include "platform/com/NoCase.h"
#include "platform/com/Variant.h"

namespace vorpix::byname {

using Args = std::vector<platform::com::Variant>;

// Whether argument i was left out (or passed as Empty, as a page leaves an optional one out).
inline bool omitted(const Args& args, std::size_t i) { return i >= args.size() || args[i].isEmpty(); }
// Argument i as it was passed; 5 when it was left out.
const platform::com::Variant& required(const Args& args, std::size_t i);
std::string text(const Args& args, std::size_t i);
std::string text(const Args& args, std::size_t i, std::string_view otherwise);
std::int16_t shortInt(const Args& args, std::size_t i);
std::int16_t shortInt(const Args& args, std::size_t i, std::int16_t otherwise);
double number(const Args& args, std::size_t i);
bool flag(const Args& args, std::size_t i);
bool flag(const Args& args, std::size_t i, bool otherwise);

template <typename T>
class MemberTable {
public:
    using Method = std::function<platform::com::Variant(T&, Args&)>;
    using Read = std::function<platform::com::Variant(T&)>;
    using Write = std::function<void(T&, const platform::com::Variant&)>;
    struct Property {
        Read read;
        Write write = nullptr;  // none: read only
    };

    using Methods = std::vector<std::pair<const char*, Method>>;
    using Properties = std::vector<std::pair<const char*, Property>>;

    MemberTable(const Methods& methods, const Properties& properties = {}) {
        for (const auto& [name, method] : methods) methods_.emplace(name, method);
        for (const auto& [name, property] : properties) properties_.emplace(name, property);
    }

    platform::com::Variant call(T& object, std::string_view name, Args& args) const {
        if (auto m = methods_.find(std::string(name)); m != methods_.end()) return m->second(object, args);
        if (args.empty())
            if (auto p = properties_.find(std::string(name)); p != properties_.end()) return p->second.read(object);
        platform::com::raise(platform::com::err::NotSupported);
    }
    platform::com::Variant get(T& object, std::string_view name) const {
        if (auto p = properties_.find(std::string(name)); p != properties_.end()) return p->second.read(object);
        Args none;
        return call(object, name, none);
    }
    void put(T& object, std::string_view name, const platform::com::Variant& value) const {
        auto p = properties_.find(std::string(name));
        if (p == properties_.end() || !p->second.write) platform::com::raise(platform::com::err::NotSupported);
        p->second.write(object, value);
    }

private:
    template <typename V>
    using ByName = std::unordered_map<std::string, V, platform::com::NoCaseHash, platform::com::NoCaseEqual>;
    ByName<Method> methods_;
    ByName<Property> properties_;
};

}  // namespace vorpix::byname
