// DispatchIds.h - the dispatch ids of an object's members, for hosts that call members by number
// as well as by name.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/com/NoCase.h"

namespace platform::com {

class DispatchIds {
public:
    DispatchIds(std::initializer_list<std::pair<const char*, std::int32_t>> members) : members_(members) {}

    // The member's name of an id; nullopt for an id the object does not have.
    std::optional<std::string> nameOf(std::int32_t id) const {
        for (const auto& [name, dispId] : members_)
            if (dispId == id) return std::string(name);
        return std::nullopt;
    }
    // The id of a member name (any case); nullopt for a name the object does not have.
    std::optional<std::int32_t> idOf(std::string_view name) const {
        for (const auto& [member, dispId] : members_)
            if (iequals(member, name)) return dispId;
        return std::nullopt;
    }

private:
    std::vector<std::pair<const char*, std::int32_t>> members_;
};

}  // namespace platform::com
