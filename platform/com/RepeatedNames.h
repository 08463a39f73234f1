// RepeatedNames.h - which names of a list repeat another, without regard to letter case
// (RepeatedNames) or byte for byte (ExactRepeatedNames), for a list that is read once.
//
// An index of every name (NameIndex.h) of a long list, such as the attributes of one tag, leaves
// the processor's caches and costs a miss for every name. Here only each name's hash is kept as
// it is added. Once the list is read, each hash sets a bit in a table of bits small enough to stay
// in the caches (kBitsPerName bits a name, at most 2^kMaxLog2Bits), in one tight pass that fetches
// the bits of the hashes a few places ahead; a hash whose bit another has set already marks its
// stretch of the table. Only the names that fall in a marked stretch (a few in a hundred, or none
// when no bit was set twice) then go through an index of their own, which compares hashes and
// reads two names only where their hashes are equal.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/com/NameIndex.h"

namespace platform::com {

template <typename Hash, typename Equal>
class BasicRepeatedNames {
    using Index = BasicNameIndex<Hash, Equal>;

public:
    std::size_t size() const { return hashes_.size(); }
    void clear() { hashes_.clear(); }

    // Room for `count` names.
    void expect(std::size_t count) { hashes_.reserve(count); }

    // The next name of the list, at place size().
    void add(std::string_view name) { hashes_.push_back(Index::hashOf(name)); }

    // Calls repeated(k), from the first place to the last, for each place k whose name stands at
    // an earlier place too: the first of each name stays. nameAt(k) gives the name added k-th.
    template <typename NameAt, typename Repeated>
    void forEachAfterTheFirst(NameAt&& nameAt, Repeated&& repeated) const {
        forEachRepeat(false, nameAt, repeated);
    }

    // Calls repeated(k), from the last place to the first, for each place k whose name stands at
    // a later place too: the last of each name stays.
    template <typename NameAt, typename Repeated>
    void forEachBeforeTheLast(NameAt&& nameAt, Repeated&& repeated) const {
        forEachRepeat(true, nameAt, repeated);
    }

private:
    static constexpr std::size_t kBitsPerName = 16;
    static constexpr unsigned kMinLog2Bits = 11;
    static constexpr unsigned kMaxLog2Bits = 21;  // 256 KiB
    static constexpr unsigned kStretch = 5;       // a stretch of the table is 2^kStretch bits
    static constexpr std::size_t kAhead = 16;     // places whose bits are fetched ahead

    static bool test(const std::vector<std::uint64_t>& bits, std::uint32_t at) { return (bits[at >> 6] >> (at & 63)) & 1; }
    static void set(std::vector<std::uint64_t>& bits, std::uint32_t at) { bits[at >> 6] |= std::uint64_t{1} << (at & 63); }

    struct Bits {
        unsigned log2Bits = kMinLog2Bits;
        std::vector<std::uint64_t> seen;    // a bit for each place a hash has set
        std::vector<std::uint64_t> marked;  // a bit for each stretch holding a place set twice
        std::size_t twice = 0;              // hashes whose bit was set already

        // A hash's bit: the top bits of the hash times an odd constant, which mixes every bit of
        // the hash into them (the shared index takes the low bits, whose mixing is the hash's own).
        std::uint32_t place(std::uint32_t hash) const { return static_cast<std::uint32_t>(hash * 0x9E3779B1u) >> (32 - log2Bits); }
        bool inMarkedStretch(std::uint32_t hash) const { return test(marked, place(hash) >> kStretch); }
        // Room in the shared index for the names in marked stretches, which fill about as much
        // of each as the list fills the table, and at least two for each bit set twice.
        std::size_t expectedShared(std::size_t names) const {
            std::size_t stretches = 0;
            for (const std::uint64_t word : marked) stretches += static_cast<std::size_t>(__builtin_popcountll(word));
            const std::size_t filling = (names << kStretch) >> log2Bits;
            return stretches * (filling + 1) + 2 * twice;
        }
    };

    Bits markAll() const {
        Bits bits;
        if (hashes_.size() < 2) return bits;
        while ((std::size_t{1} << bits.log2Bits) < hashes_.size() * kBitsPerName && bits.log2Bits < kMaxLog2Bits) ++bits.log2Bits;
        bits.seen.assign(std::size_t{1} << (bits.log2Bits - 6), 0);
        bits.marked.assign(std::size_t{1} << (bits.log2Bits - kStretch - 6), 0);
        const std::size_t count = hashes_.size();
        for (std::size_t k = 0; k < count; ++k) {
            if (k + kAhead < count) __builtin_prefetch(&bits.seen[bits.place(hashes_[k + kAhead]) >> 6], 1);
            const std::uint32_t at = bits.place(hashes_[k]);
            if (test(bits.seen, at)) {
                set(bits.marked, at >> kStretch);
                ++bits.twice;
            } else {
                set(bits.seen, at);
            }
        }
        return bits;
    }
    // The places in order (or from the end), each recorded in the shared index when it falls in a
    // marked stretch: a place whose name the index holds already repeats one met before it.
    template <typename NameAt, typename Repeated>
    void forEachRepeat(bool fromTheEnd, NameAt& nameAt, Repeated& repeated) const {
        const Bits bits = markAll();
        if (!bits.twice) return;
        Index shared;
        shared.reserve(bits.expectedShared(hashes_.size()));
        const std::size_t count = hashes_.size();
        for (std::size_t i = 0; i < count; ++i) visit(bits, shared, fromTheEnd ? count - 1 - i : i, nameAt, repeated);
    }
    template <typename NameAt, typename Repeated>
    void visit(const Bits& bits, Index& shared, std::size_t k, NameAt& nameAt, Repeated& repeated) const {
        const std::uint32_t hash = hashes_[k];
        if (!bits.inMarkedStretch(hash)) return;
        if (!shared.insertHashed(hash, k, [&] { return nameAt(k); }, nameAt)) repeated(k);
    }

    std::vector<std::uint32_t> hashes_;  // of the names in their order
};

// Names without regard to letter case, as NoCase.h compares them.
using RepeatedNames = BasicRepeatedNames<NoCaseHash, NoCaseEqual>;
// Names byte for byte.
using ExactRepeatedNames = BasicRepeatedNames<std::hash<std::string_view>, std::equal_to<std::string_view>>;

}  // namespace platform::com
