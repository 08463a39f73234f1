// RightsInternal.h - small helpers shared by the rights' topic files; internal to the rights.
#pragma once

#include <string>
#include <string_view>

#include "platform/ado/Recordset.h"
#include "platform/vb/Conversions.h"
#include "platform/vb/Strings.h"

namespace vorpix::rights {

// A field as text, trimmed (Null reads as empty).
inline std::string trimmedText(const platform::ado::Recordset& rs, std::string_view field) {
    return platform::vb::Trim(platform::vb::TextOf(rs[field].Value()));
}

}  // namespace vorpix::rights
