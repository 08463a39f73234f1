// Conversions.h - the language runtime's conversions of Variants, with its rounding and errors.
//
// Every conversion of a value from one kind to another in the system goes through here, so
// that all code rounds and fails alike:
//   - numbers round halves to the even neighbour (CInt(2.5) = 2, CInt(3.5) = 4);
//   - a result outside the target's range raises 6 "Overflow";
//   - a text that is no number (or no date, or no truth value) raises 13 "Type mismatch";
//   - Null raises 94 "Invalid use of Null"; Empty converts to 0, "" or False.
// Number texts are read as the runtime reads them on an English (United States) server:
// surrounding blanks, a sign, "," thousands separators, "." decimals, an exponent, "&H"/"&O".
// True converts to -1. Dates convert to and from their serial (see Dates.h).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/com/Variant.h"

namespace platform::vb {

using com::DateValue;
using com::Variant;

std::string CStr(const Variant& value);
std::int16_t CInt(const Variant& value);
std::int32_t CLng(const Variant& value);
std::uint8_t CByte(const Variant& value);
double CDbl(const Variant& value);
bool CBool(const Variant& value);
DateValue CDate(const Variant& value);

// The value as the runtime's `value & ""` gives it: Null becomes "", everything else CStr.
std::string TextOf(const Variant& value);

// The leading number of a text: blanks, tabs and line feeds anywhere are skipped, reading stops
// at the first character that cannot continue a number; no number gives 0. Raises 6 only for a
// number beyond the Double range.
double Val(std::string_view text);

// Numbers, Booleans, Empty and texts that CDbl accepts; not Null, dates, or anything else.
bool IsNumeric(const Variant& value);
bool IsEmpty(const Variant& value);
bool IsNull(const Variant& value);
// Dates and texts that CDate accepts.
bool IsDate(const Variant& value);

// Rounding as CInt does it, to `digits` decimals (halves to even).
double Round(double value, int digits = 0);
// Int rounds down, Fix toward zero.
double Int(double value);
double Fix(double value);

// Upper-case hexadecimal text of a whole number; negative Integers give 4 digits and negative
// Longs 8 (two's complement), as the runtime prints them.
std::string Hex(const Variant& value);

// The runtime's printing of a Double: up to 15 significant digits, "1E+20" and "1E-05" style
// exponents outside 1E-4 <= |x| < 1E15.
std::string doubleText(double value);

// The number a text spells as CDbl reads it; nullopt when it is no number. Whole hexadecimal or
// octal texts come back as their value.
std::optional<double> parseNumber(std::string_view text);

}  // namespace platform::vb
