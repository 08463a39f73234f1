// DateText.h - date values (the runtime's serial) to and from the ISO text that the engines store.
//
// SQLite keeps date-and-time columns as "yyyy-mm-dd hh:mm:ss" text (with ".fff" when the value
// has milliseconds) and PostgreSQL prints timestamps the same way, so one pair of conversions
// serves both drivers. Internal to the data layer.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/com/Variant.h"

namespace platform::ado::detail {

// "yyyy-mm-dd hh:mm:ss[.fff]", rounded to the millisecond.
std::string dateToText(com::DateValue date);
// Reads "yyyy-mm-dd", "yyyy-mm-dd hh:mm[:ss[.f...]]" (a "T" may stand for the blank, a trailing
// time-zone offset is ignored); nullopt when the text is no such date.
std::optional<com::DateValue> textToDate(std::string_view text);

}  // namespace platform::ado::detail
