// Compare.h - the runtime's comparison of two Variants, as its "=" and "<" operators do it.
//
// Both numbers (Booleans and dates count as numbers): compared as numbers. Both texts: compared
// as texts in the mode given. A number and a text: the number is the smaller. Empty stands for
// 0 beside a number and for "" beside a text. Null makes the result unknown. Arrays and
// objects cannot be compared (13 "Type mismatch").
#pragma once

#include <optional>

#include "platform/com/Variant.h"
#include "platform/vb/Strings.h"

namespace platform::vb {

// -1, 0 or 1; nullopt when either side is Null.
std::optional<int> compareValues(const com::Variant& a, const com::Variant& b,
                                 CompareMode mode = CompareMode::Binary);

// a = b as the runtime's If statement sees it: Null is never equal.
bool valuesEqual(const com::Variant& a, const com::Variant& b, CompareMode mode = CompareMode::Binary);

}  // namespace platform::vb
