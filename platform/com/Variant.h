// Variant.h - the automation value: Empty, Null, Boolean, Integer, Long, Double, Date, String,
// byte array, array of Variant, or Object.
//
// A Variant only holds a value and tells its kind. The conversions between kinds follow the
// language runtime's rules and live in platform/vb (CStr, CInt, CDbl, ...), written once there.
// Strings are UTF-8. Dates are the runtime's serial: days since 1899-12-30, time as the fraction.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace platform::com {

class Dispatch;
class Variant;

struct NullValue {
    bool operator==(const NullValue&) const = default;
};
inline constexpr NullValue Null{};

struct DateValue {
    double serial = 0;
    bool operator==(const DateValue&) const = default;
};

using Bytes = std::vector<std::uint8_t>;
using VariantArray = std::vector<Variant>;
using ObjectRef = std::shared_ptr<Dispatch>;

enum class VarType { Empty, Null, Boolean, Integer, Long, Double, Date, String, Bytes, Array, Object };

class Variant {
public:
    Variant() = default;
    Variant(NullValue) : value_(NullValue{}) {}
    Variant(bool b) : value_(b) {}
    Variant(std::int16_t i) : value_(i) {}
    Variant(std::int32_t i) : value_(i) {}
    // Whole numbers wider than 32 bits are kept as Long when they fit, else as Double.
    Variant(std::int64_t i);
    Variant(double d) : value_(d) {}
    Variant(DateValue d) : value_(d) {}
    // Texts are made in place, not made and then moved in.
    Variant(const char* s) : value_(std::in_place_type<std::string>, s) {}
    Variant(std::string s) : value_(std::move(s)) {}
    Variant(std::string_view s) : value_(std::in_place_type<std::string>, s) {}
    Variant(Bytes b) : value_(std::move(b)) {}
    Variant(VariantArray a) : value_(std::move(a)) {}
    Variant(ObjectRef o) : value_(std::move(o)) {}
    template <typename T>
        requires std::is_base_of_v<Dispatch, T>
    Variant(std::shared_ptr<T> o) : value_(ObjectRef(std::move(o))) {}

    VarType type() const noexcept { return static_cast<VarType>(value_.index()); }
    bool isEmpty() const noexcept { return type() == VarType::Empty; }
    bool isNull() const noexcept { return type() == VarType::Null; }
    bool isString() const noexcept { return type() == VarType::String; }
    bool isObject() const noexcept { return type() == VarType::Object; }
    bool isArray() const noexcept { return type() == VarType::Array; }
    // Integer, Long or Double.
    bool isNumber() const noexcept;

    // Raw access to the held value; the kind must match (VERIFY otherwise).
    bool asBool() const;
    std::int16_t asInteger() const;
    std::int32_t asLong() const;
    double asDouble() const;
    DateValue asDate() const;
    const std::string& asString() const;
    const Bytes& asBytes() const;
    const VariantArray& asArray() const;
    VariantArray& asArray();
    const ObjectRef& asObject() const;

    // The runtime's TypeName ("Empty", "Null", "Boolean", "Integer", "Long", "Double", "Date",
    // "String", "Byte()", "Variant()", or the object's class name).
    std::string typeName() const;

    // Same kind and same value (objects: same instance). Not the runtime's loose comparison.
    bool operator==(const Variant& other) const;

private:
    std::variant<std::monostate, NullValue, bool, std::int16_t, std::int32_t, double, DateValue, std::string,
                 Bytes, VariantArray, ObjectRef>
        value_;
};

}  // namespace platform::com
