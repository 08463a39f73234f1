// NameIndex.h - the positions of names in a caller's list, found without regard to letter case
// (NameIndex) or byte for byte (ExactNameIndex).
//
// For lists that can grow long, such as the attributes of one tag or the members of a keyed
// collection: one flat table of positions with each name's hash, so that a lookup costs one probe
// on average and the index costs no allocation per name (a hash map of strings costs one or two,
// and its nodes scattered over memory make a long list slow to read). The index keeps no names:
// lookups ask the caller for the name at a position (`nameAt(position)`), so the list may move
// its strings as it grows. Positions are below 2^32 - 1.
// (A list that is only checked for repeats needs no index of all its names: RepeatedNames.h.)
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <stdexcept>
#include <string_view>
#include <vector>

#include "platform/com/NoCase.h"

namespace platform::com {

// Up to this many names a walk through the list is cheaper than an index (or a check for repeats).
inline constexpr std::size_t kFewNames = 16;

template <typename Hash, typename Equal>
class BasicNameIndex {
public:
    static constexpr std::size_t npos = static_cast<std::size_t>(-1);

    bool empty() const { return count_ == 0; }
    std::size_t size() const { return count_; }
    void clear() {
        slots_.clear();
        count_ = 0;
    }

    // Room for `names` names without growing.
    void reserve(std::size_t names) {
        std::size_t room = 16;
        while (room < names * 2) room *= 2;
        if (room > slots_.size()) grow(room);
    }

    // The position recorded under a name equal to `name`, or npos.
    template <typename NameAt>
    std::size_t find(std::string_view name, NameAt&& nameAt) const {
        if (slots_.empty()) return npos;
        const std::uint32_t hash = hashOf(name);
        for (std::size_t i = hash & mask();; i = (i + 1) & mask()) {
            const Slot& s = slots_[i];
            if (s.position == kFree) return npos;
            if (s.hash == hash && Equal{}(nameAt(std::size_t(s.position)), name)) return s.position;
        }
    }

    // Records `position` under `name` unless an equal name is recorded already (the first one
    // stays); answers whether it was recorded.
    template <typename NameAt>
    bool insert(std::string_view name, std::size_t position, NameAt&& nameAt) {
        return insertHashed(hashOf(name), position, [&] { return name; }, nameAt);
    }

    // Records the names at positions 0 to count - 1 in their order, as insert does each, and
    // calls repeated(position) for each name that was recorded already. In a long list the slots
    // lie outside the processor's caches, so the slots of the names a few places ahead are
    // fetched while one is recorded.
    template <typename NameAt, typename Repeated>
    void insertAll(std::size_t count, NameAt&& nameAt, Repeated&& repeated) {
        reserve(count_ + count);
        constexpr std::size_t kAhead = 32;
        std::uint32_t ahead[kAhead];
        auto look = [&](std::size_t i) {
            ahead[i % kAhead] = hashOf(nameAt(i));
            prefetch(ahead[i % kAhead]);
        };
        for (std::size_t i = 0; i < count && i < kAhead; ++i) look(i);
        for (std::size_t i = 0; i < count; ++i) {
            const std::uint32_t hash = ahead[i % kAhead];
            if (i + kAhead < count) look(i + kAhead);
            if (!insertHashed(hash, i, [&] { return nameAt(i); }, nameAt)) repeated(i);
        }
    }

    // The hash under which a name is recorded.
    static std::uint32_t hashOf(std::string_view name) {
        const std::size_t h = Hash{}(name);
        return static_cast<std::uint32_t>(h ^ (h >> 32));
    }

private:
    template <typename, typename>
    friend class BasicRepeatedNames;

    void prefetch(std::uint32_t hash) const {
        if (!slots_.empty()) __builtin_prefetch(&slots_[hash & mask()]);
    }
    // newName() gives the name to record; it is read only when a recorded name has its hash.
    template <typename NewName, typename NameAt>
    bool insertHashed(std::uint32_t hash, std::size_t position, NewName&& newName, NameAt&& nameAt) {
        if (position >= kFree) throw std::length_error("too many names for one index");
        if ((count_ + 1) * 2 > slots_.size()) grow(slots_.empty() ? 16 : slots_.size() * 2);
        for (std::size_t i = hash & mask();; i = (i + 1) & mask()) {
            Slot& s = slots_[i];
            if (s.position == kFree) {
                s = Slot{hash, static_cast<std::uint32_t>(position)};
                ++count_;
                return true;
            }
            if (s.hash == hash && Equal{}(nameAt(std::size_t(s.position)), newName())) return false;
        }
    }

    static constexpr std::uint32_t kFree = 0xFFFFFFFFu;
    struct Slot {
        std::uint32_t hash = 0;
        std::uint32_t position = kFree;
    };

    std::size_t mask() const { return slots_.size() - 1; }
    // Room for `room` slots (a power of two); the slots move by their hashes alone, no name is read.
    void grow(std::size_t room) {
        std::vector<Slot> old = std::move(slots_);
        slots_.assign(room, Slot{});
        for (const Slot& s : old) {
            if (s.position == kFree) continue;
            std::size_t i = s.hash & mask();
            while (slots_[i].position != kFree) i = (i + 1) & mask();
            slots_[i] = s;
        }
    }

    std::vector<Slot> slots_;
    std::size_t count_ = 0;
};

// Names without regard to letter case, as NoCase.h compares them.
using NameIndex = BasicNameIndex<NoCaseHash, NoCaseEqual>;
// Names byte for byte.
using ExactNameIndex = BasicNameIndex<std::hash<std::string_view>, std::equal_to<std::string_view>>;

}  // namespace platform::com
