// AspInternal.h - small helpers shared by the late-bound faces of the intrinsic objects.
#pragma once

#include <string_view>
#include <vector>

#include "platform/com/ComError.h"
#include "platform/com/NoCase.h"
#include "platform/com/Variant.h"

namespace platform::asp::internal {

// Session("k"), Application.Value("k"), Request.Item("k"): the default member under its names.
inline bool isDefaultMember(std::string_view name) {
    return name.empty() || com::iequals(name, "Item") || com::iequals(name, "Value") || com::iequals(name, "Contents");
}

// Argument `i`; a missing argument raises 5.
inline const com::Variant& arg(const std::vector<com::Variant>& args, std::size_t i) {
    if (i >= args.size()) com::raise(com::err::InvalidProcedureCall);
    return args[i];
}

// Refuses CR and LF in a header line part, so no value can start a header of its own.
inline void checkHeaderText(std::string_view text, const char* what) {
    if (text.find_first_of("\r\n") != std::string_view::npos)
        throw com::ComError(com::err::InvalidProcedureCall, std::string(what) + " must not contain a line break");
}

}  // namespace platform::asp::internal
