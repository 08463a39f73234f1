// Variant.cpp - kinds and raw access of the automation value.
#include "platform/com/Variant.h"

#include <limits>

#include "platform/com/Dispatch.h"
#include "platform/com/Verify.h"

namespace platform::com {

// Holds each value in a std::variant whose index is read as the VarType, so the enum and the list
// of alternatives must keep the same order. The accessors check the kind and abort on a mismatch
// rather than convert, so callers test the kind first.
Variant::Variant(std::int64_t i) {
    // 2147483647 stays a Long, while 2147483648 becomes a Double, which can round whole numbers
    // beyond 2^53.
    if (i >= std::numeric_limits<std::int32_t>::min() && i <= std::numeric_limits<std::int32_t>::max())
        value_ = static_cast<std::int32_t>(i);
    else
        value_ = static_cast<double>(i);
}

bool Variant::isNumber() const noexcept {
    auto t = type();
    // Boolean and Date do not count, although a Date holds a double inside.
    return t == VarType::Integer || t == VarType::Long || t == VarType::Double;
}

bool Variant::asBool() const {
    VERIFY(type() == VarType::Boolean);
    return std::get<bool>(value_);
}
std::int16_t Variant::asInteger() const {
    VERIFY(type() == VarType::Integer);
    return std::get<std::int16_t>(value_);
}
std::int32_t Variant::asLong() const {
    VERIFY(type() == VarType::Long);
    return std::get<std::int32_t>(value_);
}
double Variant::asDouble() const {
    VERIFY(type() == VarType::Double);
    return std::get<double>(value_);
}
DateValue Variant::asDate() const {
    VERIFY(type() == VarType::Date);
    return std::get<DateValue>(value_);
}
// The reference points into this Variant and ends with it, or when another value is assigned.
const std::string& Variant::asString() const {
    VERIFY(type() == VarType::String);
    return std::get<std::string>(value_);
}
const Bytes& Variant::asBytes() const {
    VERIFY(type() == VarType::Bytes);
    return std::get<Bytes>(value_);
}
const VariantArray& Variant::asArray() const {
    VERIFY(type() == VarType::Array);
    return std::get<VariantArray>(value_);
}
VariantArray& Variant::asArray() {
    VERIFY(type() == VarType::Array);
    return std::get<VariantArray>(value_);
}
const ObjectRef& Variant::asObject() const {
    VERIFY(type() == VarType::Object);
    return std::get<ObjectRef>(value_);
}

std::string Variant::typeName() const {
    switch (type()) {
    case VarType::Empty: return "Empty";
    case VarType::Null: return "Null";
    case VarType::Boolean: return "Boolean";
    case VarType::Integer: return "Integer";
    case VarType::Long: return "Long";
    case VarType::Double: return "Double";
    case VarType::Date: return "Date";
    case VarType::String: return "String";
    case VarType::Bytes: return "Byte()";
    case VarType::Array: return "Variant()";
    case VarType::Object: {
        // An Object may hold a null reference, which still has the kind Object but has no instance
        // to ask for a name.
        const auto& o = std::get<ObjectRef>(value_);
        return o ? o->typeName() : "Nothing";
    }
    }
    return "Empty";
}

// The kinds are compared before the values, so an Integer 1 and a Long 1 differ; arrays compare
// element by element through this same operator.
bool Variant::operator==(const Variant& other) const { return value_ == other.value_; }

}  // namespace platform::com
