// Compare.cpp - loose comparison of Variants.
#include "platform/vb/Compare.h"

#include "platform/com/ComError.h"
#include "platform/vb/Conversions.h"

namespace platform::vb {

namespace {

using com::VarType;

// Orders two Variants by sorting each side into text or number and then comparing within or across
// those kinds. compareValues settles Null, uncomparable types and Empty before it converts
// anything, and valuesEqual reduces its result to a bool.
bool isNumeric(VarType t) {
    return t == VarType::Boolean || t == VarType::Integer || t == VarType::Long || t == VarType::Double ||
           t == VarType::Date;
}

}  // namespace

std::optional<int> compareValues(const com::Variant& a, const com::Variant& b, CompareMode mode) {
    VarType ta = a.type(), tb = b.type();
    if (ta == VarType::Null || tb == VarType::Null) return std::nullopt;
    auto comparable = [](VarType t) { return t == VarType::Empty || t == VarType::String || isNumeric(t); };
    if (!comparable(ta) || !comparable(tb)) com::raise(com::err::TypeMismatch);
    if (ta == VarType::Empty && tb == VarType::Empty) return 0;
    // Empty is text only beside a text: against "" it compares equal through StrComp, against 0 it
    // becomes 0 through CDbl.
    bool aText = ta == VarType::String || (ta == VarType::Empty && tb == VarType::String);
    bool bText = tb == VarType::String || (tb == VarType::Empty && ta == VarType::String);
    if (aText && bText) return StrComp(CStr(a), CStr(b), mode);
    if (aText) return 1;   // a text is greater than any number
    if (bText) return -1;
    double x = CDbl(a), y = CDbl(b);
    return x < y ? -1 : (x > y ? 1 : 0);
}

bool valuesEqual(const com::Variant& a, const com::Variant& b, CompareMode mode) {
    auto c = compareValues(a, b, mode);
    // An unknown result counts as not equal.
    return c && *c == 0;
}

}  // namespace platform::vb
