// Set.h - CSet: a keyed set of texts and of objects that carry their own key (ISetElement).
//
// A text is its own key; an element's key is its ElementKey. Keys compare without regard to case,
// so two members whose keys differ only in case are the same member and adding it again keeps the
// first. Members stay in the order added; objects are shared, never copied.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <variant>

#include "editor/foundation/KeyedStore.h"

namespace scrivane {

class ISetElement {
public:
    virtual ~ISetElement() = default;
    virtual std::string ElementKey() const = 0;
};

using SetMember = std::variant<std::string, std::shared_ptr<ISetElement>>;

class CSet {
public:
    CSet() = default;
    CSet(const CSet&) = delete;
    CSet& operator=(const CSet&) = delete;
    CSet(CSet&&) = default;
    CSet& operator=(CSet&&) = default;

    static std::string KeyOf(const SetMember& member);

    // Appends the member; a member already present (or any other failure) is ignored.
    void Add(const SetMember& member);
    bool IsMember(const SetMember& member) const;
    bool IsMember(long position) const { return store_.find(position) != nullptr; }
    // The member by element, key text or position; nullopt (Null) when there is none.
    std::optional<SetMember> Item(const SetMember& elementOrKey) const;
    std::optional<SetMember> Item(long position) const;
    long Count() const { return store_.Count(); }
    // Raise error 5 (key) or 9 (position) for a missing member.
    void Remove(const SetMember& elementOrKey);
    void Remove(long position) { store_.Remove(position); }
    void Clear() { store_.Clear(); }
    auto begin() const { return store_.begin(); }
    auto end() const { return store_.end(); }

    CSet duplicate() const;
    // Removes every member of `other` from this set, in its order; a member this set lacks raises
    // the removal error, which ends the operation there (the removals before it stay).
    void Subtract(const CSet& other);
    void SubtractSet(const CSet& other) { Subtract(other); }
    // Keeps only the members `other` also holds.
    void Intersect(const CSet& other);
    // Adds every member of `other`; members already present stay where they are.
    void Union(const CSet& other);
    bool IsEmpty() const { return store_.empty(); }
    // False for no set; otherwise equal counts and IsSubset.
    bool IsEqual(const CSet* other) const;
    // True when every member of `other` is a member of this set.
    bool IsSubset(const CSet& other) const;

private:
    KeyedStore<SetMember> store_;
};

}  // namespace scrivane
