// KeyedValues.h - the face that Application and Session share: values by key, without regard to
// case, a key never set reading as Empty, and the late-bound members over them.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/com/Dispatch.h"

namespace platform::asp {

class KeyedValues : public com::Dispatch {
public:
    virtual com::Variant Value(std::string_view key) const = 0;
    virtual void SetValue(std::string_view key, com::Variant value) = 0;
    virtual void Remove(std::string_view key) = 0;
    virtual std::vector<std::string> Keys() const = 0;

protected:
    // The late-bound value members: Value/Item/Contents (key) reads, (key, value) writes, Remove
    // (key). Answers the call's result, or nothing when `name` is none of them.
    std::optional<com::Variant> callValueMember(std::string_view name, std::vector<com::Variant>& args);
};

}  // namespace platform::asp
