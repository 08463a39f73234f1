// Set.cpp - CSet.
#include "editor/foundation/Set.h"

#include "platform/com/PassedOver.h"

namespace scrivane {

std::string CSet::KeyOf(const SetMember& member) {
    if (auto* s = std::get_if<std::string>(&member)) return *s;
    const auto& e = std::get<std::shared_ptr<ISetElement>>(member);
    return e ? e->ElementKey() : std::string();
}

void CSet::Add(const SetMember& member) {
    try {
        std::string key = KeyOf(member);
        // Adding a member twice keeps the first (asked first: sets often see a name many times).
        if (!key.empty() && store_.hasKey(key)) return;
        store_.Add(member, key);
    } catch (...) {
        platform::com::passOver("the member is not added");
    }
}

bool CSet::IsMember(const SetMember& member) const {
    try {
        std::string key = KeyOf(member);
        return !key.empty() && store_.find(key) != nullptr;
    } catch (...) {
        return false;
    }
}

std::optional<SetMember> CSet::Item(const SetMember& elementOrKey) const {
    std::string key = KeyOf(elementOrKey);
    if (key.empty()) return std::nullopt;
    if (auto* m = store_.find(key)) return *m;
    return std::nullopt;
}

std::optional<SetMember> CSet::Item(long position) const {
    if (auto* m = store_.find(position)) return *m;
    return std::nullopt;
}

void CSet::Remove(const SetMember& elementOrKey) { store_.Remove(KeyOf(elementOrKey)); }

CSet CSet::duplicate() const {
    CSet copy;
    for (const auto& e : store_) copy.Add(e.item);
    return copy;
}

void CSet::Subtract(const CSet& other) {
    const long count = other.Count();
    for (long i = 1; i <= count; ++i) Remove(*other.Item(i));
}

void CSet::Intersect(const CSet& other) {
    // The kept members are gathered into a new store, since removing them one at a time moves
    // every later member each time. A failure while deciding keeps that member and those after
    // it, as when the removals stop there.
    KeyedStore<SetMember> kept;
    bool failed = false;
    for (const auto& e : store_) {
        if (!failed) {
            try {
                if (!other.Item(e.item)) continue;
            } catch (...) {
                failed = true;
            }
        }
        kept.Add(e.item, e.key.value_or(std::string()));
    }
    store_ = std::move(kept);
}

void CSet::Union(const CSet& other) {
    try {
        for (const auto& e : other) Add(e.item);
    } catch (...) {
        platform::com::passOver("the union holds the members added so far");
    }
}

bool CSet::IsEqual(const CSet* other) const {
    if (!other) return false;
    return Count() == other->Count() && IsSubset(*other);
}

bool CSet::IsSubset(const CSet& other) const {
    for (const auto& e : other)
        if (!IsMember(e.item)) return false;
    return true;
}

}  // namespace scrivane
