// Automation.h - the late-bound face that the toolbar control and the objects it hands out
// share: members by name or by dispatch id, and the four by-name property accessors
// (setProperty, getProperty, getPropertyString, getPropertyInteger, getPropertyBoolean).
//
// A class answers `member` for its own member names; an unknown name raises 438. The by-name
// accessors reach the same members as property reads and writes and swallow every failure.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/com/Dispatch.h"
#include "platform/com/DispatchIds.h"
#include "platform/com/Variant.h"

namespace scrivane {

enum class CallKind { Method, PropertyGet, PropertyPut };

class Automation : public platform::com::Dispatch {
public:
    // The class's member of that name; for PropertyPut the value is args[0].
    virtual platform::com::Variant member(std::string_view name, CallKind kind,
                                          std::vector<platform::com::Variant>& args) = 0;
    virtual const platform::com::DispatchIds& ids() const = 0;

    // By dispatch id; an unknown id raises 438.
    platform::com::Variant Invoke(std::int32_t dispId, CallKind kind, std::vector<platform::com::Variant>& args);

    platform::com::Variant get(std::string_view name) override;
    void put(std::string_view name, const platform::com::Variant& value) override;
    platform::com::Variant call(std::string_view name, std::vector<platform::com::Variant>& args) override;

    void setProperty(const std::string& name, const platform::com::Variant& value);
    platform::com::Variant getProperty(const std::string& name);
    std::string getPropertyString(const std::string& name);
    std::int32_t getPropertyInteger(const std::string& name);
    bool getPropertyBoolean(const std::string& name);

protected:
    // Serves the five accessors for `member` implementations; false when `name` is none of them.
    bool accessor(std::string_view name, std::vector<platform::com::Variant>& args, platform::com::Variant& result);
};

// An argument, or Empty when the caller left it out.
const platform::com::Variant& Arg(const std::vector<platform::com::Variant>& args, std::size_t i);

}  // namespace scrivane
