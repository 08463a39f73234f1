// Collection.cpp - the keyed collection.
#include "platform/com/Collection.h"

#include "platform/com/ComError.h"

namespace platform::com {

// Keeps items in a vector, in order, with a map from each key to its item's 0-based place. Callers
// count from 1, and the position functions turn an index or key into a place, raising when there
// is none. Whatever shifts items must rebuild the map before the next lookup by key. The
// late-bound get and call lead to the same members as direct C++ calls.
std::size_t Collection::position(long index) const {
    if (index < 1 || index > Count()) raise(err::SubscriptOutOfRange);
    return static_cast<std::size_t>(index - 1);
}

std::size_t Collection::position(std::string_view key) const {
    auto it = keys_.find(std::string(key));
    if (it == keys_.end()) raise(err::InvalidProcedureCall);
    return it->second;
}

// Walks the whole list, so its cost grows with the count even when one item moved.
void Collection::reindex() {
    keys_.clear();
    for (std::size_t i = 0; i < items_.size(); ++i)
        if (items_[i].key) keys_.emplace(*items_[i].key, i);
}

void Collection::Add(const Variant& item, std::optional<std::string> key, std::optional<long> before,
                     std::optional<long> after) {
    // Every check comes before the insert, so an Add that raises leaves the collection unchanged.
    if (key && keys_.count(*key)) raise(err::DuplicateKey);
    if (before && after) raise(err::InvalidProcedureCall);
    std::size_t at = items_.size();
    if (before) at = position(*before);
    // With after = 1, position gives 0 and the new item goes to place 1, right behind the first.
    if (after) at = position(*after) + 1;
    items_.insert(items_.begin() + static_cast<std::ptrdiff_t>(at), Entry{item, std::move(key)});
    // An item at the end shifts no other, so adding its own key is enough.
    if (at + 1 == items_.size()) {
        if (items_.back().key) keys_.emplace(*items_.back().key, at);
    } else {
        reindex();
    }
}

// Removing the first of three moves the others from places 1 and 2 to 0 and 1, hence the rebuild.
void Collection::Remove(long index) {
    items_.erase(items_.begin() + static_cast<std::ptrdiff_t>(position(index)));
    reindex();
}

void Collection::Remove(std::string_view key) {
    items_.erase(items_.begin() + static_cast<std::ptrdiff_t>(position(key)));
    reindex();
}

void Collection::Clear() {
    items_.clear();
    keys_.clear();
}

const Variant& Collection::Item(long index) const { return items_[position(index)].item; }
const Variant& Collection::Item(std::string_view key) const { return items_[position(key)].item; }
// The reference points into the vector, so a later Add or Remove may leave it dangling.
Variant& Collection::Item(long index) { return items_[position(index)].item; }
Variant& Collection::Item(std::string_view key) { return items_[position(key)].item; }

const Variant& Collection::Item(const Variant& indexOrKey) const {
    switch (indexOrKey.type()) {
    case VarType::String: return Item(std::string_view(indexOrKey.asString()));
    case VarType::Integer: return Item(static_cast<long>(indexOrKey.asInteger()));
    case VarType::Long: return Item(static_cast<long>(indexOrKey.asLong()));
    case VarType::Double: {
        // The runtime rounds a fractional index half to even, like CLng.
        double d = indexOrKey.asDouble();
        double r = __builtin_nearbyint(d);
        // 2.5 rounds to 2 and 3.5 to 4, while 0.5 rounds to 0 and raises 9. The test is negated so
        // that NaN fails it too, and it precedes the cast, which is undefined for a double that
        // long can't hold.
        if (!(r >= 1 && r <= static_cast<double>(Count()))) raise(err::SubscriptOutOfRange);
        return Item(static_cast<long>(r));
    }
    default: raise(err::TypeMismatch);
    }
}

std::string Collection::KeyAt(long index) const {
    const auto& e = items_[position(index)];
    return e.key ? *e.key : std::string();
}

Variant Collection::get(std::string_view name) {
    if (iequals(name, "Count")) return Variant(static_cast<std::int32_t>(Count()));
    return Dispatch::get(name);
}

// A known name with an unsuitable number of arguments, such as Item with two, falls through to
// Dispatch::call and raises 438.
Variant Collection::call(std::string_view name, std::vector<Variant>& args) {
    if (iequals(name, "Item") && args.size() == 1) return Item(args[0]);
    if (iequals(name, "Count")) return Variant(static_cast<std::int32_t>(Count()));
    if (iequals(name, "Add") && !args.empty()) {
        std::optional<std::string> key;
        if (args.size() > 1 && args[1].isString()) key = args[1].asString();
        Add(args[0], key);
        return {};
    }
    if (iequals(name, "Remove") && args.size() == 1) {
        if (args[0].isString())
            Remove(std::string_view(args[0].asString()));
        else if (args[0].type() == VarType::Integer)
            Remove(static_cast<long>(args[0].asInteger()));
        else if (args[0].type() == VarType::Long)
            Remove(static_cast<long>(args[0].asLong()));
        else
            raise(err::TypeMismatch);
        return {};
    }
    return Dispatch::call(name, args);
}

}  // namespace platform::com
