// DomText.h - the small text helpers the document model's sources share.
//
// Internal to platform/dom. Tag and attribute names and markup are ASCII, so case folds ASCII
// letters only.
#pragma once

#include <string>
#include <string_view>

#include "platform/com/Ascii.h"
#include "platform/com/ComError.h"
#include "platform/dom/ElementInfo.h"

namespace platform::dom {

// ASCII letters in lower case, every other byte as it is.
inline std::string lower(std::string_view s) { return info::lowerName(s); }

// The name, its ASCII letters in any case, is `lowered` (given in lower case): for the names of
// units and end points that range members are called with for every word of a walk.
inline bool namedAs(std::string_view name, std::string_view lowered) {
    if (name.size() != lowered.size()) return false;
    return name == lowered || com::startsWithNoCase(name, 0, lowered);
}

// HTML's white space.
inline bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f'; }

// The runtime's error 5, raised for an argument the model cannot take.
[[noreturn]] inline void refuse() {
    throw com::ComError(com::err::InvalidProcedureCall, "Invalid procedure call or argument");
}

}  // namespace platform::dom
