// Dispatch.h - late-bound access to an object: properties and methods called by name.
//
// Only code whose behaviour needs calls by name (properties read by name, objects created from a
// ProgID held in configuration) goes through this face; everything else calls C++ members directly.
// Names match without regard to case. An unknown name raises 438.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/com/Variant.h"

namespace platform::com {

class Dispatch : public std::enable_shared_from_this<Dispatch> {
public:
    virtual ~Dispatch() = default;

    // The class name that the runtime's TypeName answers for the object.
    virtual std::string typeName() const = 0;
    virtual Variant get(std::string_view name);
    virtual void put(std::string_view name, const Variant& value);
    // Arguments are passed by reference, so a method may write back into them.
    virtual Variant call(std::string_view name, std::vector<Variant>& args);
};

}  // namespace platform::com
