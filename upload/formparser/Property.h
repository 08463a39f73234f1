// Property.h - one named text of a form item ("Name", "Data", "SourceFileName", ...), and the
// ordered collection of them that every form item carries.
//
// Names are keyed upper-cased, so lookups ignore letter case; Item answers a new empty Property
// for a name or position that is not there, never an error.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/com/Variant.h"

namespace vorpix::upl {

class Property {
public:
    Property() = default;
    Property(std::string name, std::string value) : name_(std::move(name)), value_(std::move(value)) {}
    const std::string& Name() const { return name_; }
    const std::string& Value() const { return value_; }

    // The library's own setters.
    void setName(std::string name) { name_ = std::move(name); }
    void setValue(std::string value) { value_ = std::move(value); }
    // value + ", " + text: how a name posted more than once keeps every value.
    void AppendValue(std::string_view text);

private:
    std::string name_;
    std::string value_;
};

class Properties {
public:
    // By position from 1 for a number, by name for a text; a new empty Property when absent.
    std::shared_ptr<Property> Item(const platform::com::Variant& index) const;
    long Count() const { return static_cast<long>(items_.size()); }
    const std::vector<std::shared_ptr<Property>>& items() const { return items_; }

    std::shared_ptr<Property> AddProperty(std::string name, std::string value);
    // The property of that name, or nothing.
    std::shared_ptr<Property> find(std::string_view name) const;

private:
    std::vector<std::shared_ptr<Property>> items_;
    std::unordered_map<std::string, std::size_t> keys_;
};

// The key of a name: upper-cased (ASCII letters).
std::string keyOf(std::string_view name);

// The 1-based position a Variant names (numbers round half to even), or 0 when it is no number.
long positionOf(const platform::com::Variant& index);

}  // namespace vorpix::upl
