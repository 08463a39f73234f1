// NameIndex.h - the positions of names in a caller's list, found without regard to letter case
// (NameIndex) or byte for byte (ExactNameIndex).
//
// For lists that can grow long, such as the attributes of one tag or the members of a keyed
// collection: one flat table of positions with each name's hash, so that a lookup costs one probe
// on average and the index costs no allocation per name (a hash map of strings costs one or two,
// and its nodes scattered over memory make a long list slow to read). The index keeps no names:
// lookups ask the caller for the name at a position (`nameAt(position)`), so the list may move
// its strings as it grows. Positions are below 2^32 - 1.
//
// A list that is only checked for repeats needs no index of all its names: repeatsAmong finds
// them from the names' hashes, gathered while the list is read, and a table of bits that stays
// within the processor's caches.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <stdexcept>
#include <string_view>
#include <vector>

#include "platform/com/NoCase.h"

namespace platform::com {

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

    // The hash of a name, as repeatsAmong takes them.
    static std::uint32_t hashOf(std::string_view name) {
        const std::size_t h = Hash{}(name);
        return static_cast<std::uint32_t>(h ^ (h >> 32));
    }

    // Calls repeated(k), in order, for each place k whose name equals one at an earlier place,
    // where hashes[k] is hashOf(nameAt(k)): what insertAll reports, without an index. An index of
    // a long list leaves the processor's caches and costs a miss for every name; here each name
    // sets its bit in a table of bits (kBitsPerName a name, at most 2^kMaxLog2Bits), and only the names
    // whose bit another name set too go through an index, of their own. Names are read only
    // where two hashes are equal.
    template <typename NameAt, typename Repeated>
    static void repeatsAmong(const std::vector<std::uint32_t>& hashes, NameAt&& nameAt, Repeated&& repeated) {
        const std::size_t count = hashes.size();
        if (count < 2) return;
        unsigned log2Bits = 6;
        while ((std::size_t{1} << log2Bits) < count * kBitsPerName && log2Bits < kMaxLog2Bits) ++log2Bits;
        // A name's bit is the top bits of its hash times an odd constant, which mixes every bit of
        // the hash into them (the index takes the low bits, whose mixing is the hash's own).
        const unsigned shift = 32 - log2Bits;
        auto place = [shift](std::uint32_t hash) { return static_cast<std::uint32_t>(hash * 0x9E3779B1u) >> shift; };
        // Two words for each 64 bits: the bits set once, and the bits set again.
        std::vector<std::uint64_t> bits(std::size_t{2} << (log2Bits - 6));
        auto wordOf = [&](std::uint32_t hash) { return &bits[(place(hash) >> 6) * 2]; };
        auto bitOf = [&](std::uint32_t hash) { return std::uint64_t{1} << (place(hash) & 63); };
        std::size_t again = 0;
        for (const std::uint32_t hash : hashes) {
            std::uint64_t* word = wordOf(hash);
            const std::uint64_t bit = bitOf(hash);
            if (word[0] & bit) {
                word[1] |= bit;
                ++again;
            }
            word[0] |= bit;
        }
        if (again == 0) return;
        // Each bit set again was set first by one name more: at most twice `again` names.
        BasicNameIndex shared;
        shared.reserve(2 * again);
        for (std::size_t k = 0; k < count; ++k) {
            const std::uint32_t hash = hashes[k];
            if (!(wordOf(hash)[1] & bitOf(hash))) continue;
            if (!shared.insertHashed(hash, k, [&] { return nameAt(k); }, nameAt)) repeated(k);
        }
    }

private:
    static constexpr std::size_t kBitsPerName = 16;
    static constexpr unsigned kMaxLog2Bits = 21;  // two tables of 256 KiB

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
