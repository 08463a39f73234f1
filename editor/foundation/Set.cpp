// Set.cpp - CSet.
#include "editor/foundation/Set.h"

namespace scrivane {

std::string CSet::KeyOf(const SetMember& member) {
    if (auto* s = std::get_if<std::string>(&member)) return *s;
    const auto& e = std::get<std::shared_ptr<ISetElement>>(member);
    return e ? e->ElementKey() : std::string();
}

void CSet::Add(const SetMember& member) {
    try {
        store_.Add(member, KeyOf(member));
    } catch (...) {
        // Adding a member twice keeps the first.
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
    try {
        long i = 1;
        while (i <= Count()) {
            if (!other.Item(*Item(i)))
                Remove(i);
            else
                ++i;
        }
    } catch (...) {
    }
}

void CSet::Union(const CSet& other) {
    try {
        for (const auto& e : other) Add(e.item);
    } catch (...) {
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
