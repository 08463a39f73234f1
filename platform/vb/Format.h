// Format.h - the runtime's Format, FormatDateTime, MonthName and WeekdayName.
//
// Texts are those of an English (United States) server. Format takes either a number pattern
// ("0", "00", "#,##0.00", "0.0%", "0.00E+00", sections split by ";" for positive, negative and
// zero) or a date pattern ("yyyymmdd", "dd.mm.yyyy", "hh:nn:ss", "mmmm d, yyyy", "h:mm AM/PM",
// "ddd", "ww", "q", ...), or a named format ("General Number", "Fixed", "Standard", "Percent",
// "Scientific", "Currency", "Yes/No", "True/False", "On/Off", "General Date", "Long Date",
// "Medium Date", "Short Date", "Long Time", "Medium Time", "Short Time"). A pattern with digit
// placeholders (0, #) is a number pattern; otherwise letters d m y h n s w q c t make it a date
// pattern, "m" meaning minutes right after an hour or right before seconds. "\x" and "..."
// are literal text. A value that does not fit the pattern (a text that is no number or date)
// comes back as its text; Null gives "". Numbers round halves away from zero, as Format does.
#pragma once

#include <string>
#include <string_view>

#include "platform/com/Variant.h"

namespace platform::vb {

std::string Format(const com::Variant& expression, std::string_view format = "");

// 0 general date, 1 long date ("Wednesday, January 31, 2024"), 2 short date ("1/31/2024"),
// 3 long time ("2:05:09 PM"), 4 short time ("14:05"); anything else raises 5.
std::string FormatDateTime(com::DateValue date, int namedFormat = 0);

// English names; a month outside 1..12 or a week day outside 1..7 raises 5.
std::string MonthName(int month, bool abbreviate = false);
std::string WeekdayName(int weekday, bool abbreviate = false, int firstDayOfWeek = 1);

}  // namespace platform::vb
