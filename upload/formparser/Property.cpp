// Property.cpp - form item properties and their collection.
#include "upload/formparser/Property.h"

#include <cmath>


namespace vorpix::upl {

// Holds a form item's properties in the order they were added, with an index from upper-cased name
// to place in that list. AddProperty fills both together, and Item answers a text through find and
// a number through positionOf, so "data" and "Data" reach the same property.
std::string keyOf(std::string_view name) {
    std::string out(name);
    for (auto& c : out)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return out;
}

void Property::AppendValue(std::string_view text) {
    value_ += ", ";
    value_ += text;
}

long positionOf(const platform::com::Variant& index) {
    using platform::com::VarType;
    switch (index.type()) {
    case VarType::Integer: return index.asInteger();
    case VarType::Long: return index.asLong();
    case VarType::Double: {
        // Halves go to the even neighbour under the default rounding mode: 2.5 gives 2, 3.5 gives
        // 4, and 0.5 gives 0, which Item treats as absent.
        double r = std::nearbyint(index.asDouble());
        return (r >= 1 && r <= 2147483647.0) ? static_cast<long>(r) : 0;
    }
    default: return 0;
    }
}

std::shared_ptr<Property> Properties::Item(const platform::com::Variant& index) const {
    if (index.isString()) {
        if (auto p = find(index.asString())) return p;
    } else if (long at = positionOf(index); at >= 1 && at <= Count()) {
        return items_[static_cast<std::size_t>(at - 1)];
    }
    return std::make_shared<Property>();
}

std::shared_ptr<Property> Properties::AddProperty(std::string name, std::string value) {
    auto p = std::make_shared<Property>(name, std::move(value));
    // Must run before push_back, while size() is still the new property's index. emplace keeps an
    // existing key, so find answers the first property of a repeated name.
    keys_.emplace(keyOf(name), items_.size());
    items_.push_back(p);
    return p;
}

std::shared_ptr<Property> Properties::find(std::string_view name) const {
    auto it = keys_.find(keyOf(name));
    return it == keys_.end() ? nullptr : items_[it->second];
}

}  // namespace vorpix::upl
