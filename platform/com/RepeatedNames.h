// RepeatedNames.h - which names of a list repeat another, without regard to letter case
// (RepeatedNames) or byte for byte (ExactRepeatedNames), for a list that is read once.
//
// An index of every name (NameIndex.h) of a long list, such as the attributes of one tag, leaves
// the processor's caches and costs a miss for every name. Here each name only sets a bit in a
// table of bits small enough to stay in the caches (kBitsPerName bits a name, at most
// 2^kMaxLog2Bits), as it is added; a name whose bit another has set already marks its stretch of
// the table. Once the list is read, only the names that fall in a marked stretch (a few in a
// hundred, or none when no bit was set twice) go through an index of their own, which compares
// hashes and reads two names only where their hashes are equal.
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
    void clear() {
        hashes_.clear();
        seen_.clear();
        marked_.clear();
        log2Bits_ = 0;
        twice_ = 0;
    }

    // Room for `count` names; the table of bits is sized for them once (a list that grows past it
    // is measured again, at four times the room).
    void expect(std::size_t count) {
        hashes_.reserve(count);
        if (count > hashes_.size()) sizeFor(count);
    }

    // The next name of the list, at place size().
    void add(std::string_view name) {
        const std::uint32_t hash = Index::hashOf(name);
        hashes_.push_back(hash);
        if (hashes_.size() * kBitsPerName > (std::size_t{1} << log2Bits_) && log2Bits_ < kMaxLog2Bits)
            sizeFor(hashes_.size() * 4);
        else
            mark(hash);
    }

    // Calls repeated(k), from the first place to the last, for each place k whose name stands at
    // an earlier place too: the first of each name stays. nameAt(k) gives the name added k-th.
    template <typename NameAt, typename Repeated>
    void forEachAfterTheFirst(NameAt&& nameAt, Repeated&& repeated) const {
        if (!twice_) return;
        Index shared;
        shared.reserve(expectedShared());
        for (std::size_t k = 0; k < hashes_.size(); ++k) visit(shared, k, nameAt, repeated);
    }

    // Calls repeated(k), from the last place to the first, for each place k whose name stands at
    // a later place too: the last of each name stays.
    template <typename NameAt, typename Repeated>
    void forEachBeforeTheLast(NameAt&& nameAt, Repeated&& repeated) const {
        if (!twice_) return;
        Index shared;
        shared.reserve(expectedShared());
        for (std::size_t k = hashes_.size(); k-- > 0;) visit(shared, k, nameAt, repeated);
    }

private:
    static constexpr std::size_t kBitsPerName = 16;
    static constexpr unsigned kMinLog2Bits = 11;
    static constexpr unsigned kMaxLog2Bits = 21;  // 256 KiB
    static constexpr unsigned kStretch = 5;       // a stretch of the table is 2^kStretch bits

    // A name's bit: the top bits of its hash times an odd constant, which mixes every bit of the
    // hash into them (the shared index takes the low bits, whose mixing is the hash's own).
    std::uint32_t place(std::uint32_t hash) const { return static_cast<std::uint32_t>(hash * 0x9E3779B1u) >> (32 - log2Bits_); }
    static bool test(const std::vector<std::uint64_t>& bits, std::uint32_t at) { return (bits[at >> 6] >> (at & 63)) & 1; }
    static void set(std::vector<std::uint64_t>& bits, std::uint32_t at) { bits[at >> 6] |= std::uint64_t{1} << (at & 63); }

    void mark(std::uint32_t hash) {
        const std::uint32_t at = place(hash);
        if (test(seen_, at)) {
            set(marked_, at >> kStretch);
            ++twice_;
        } else {
            set(seen_, at);
        }
    }
    void sizeFor(std::size_t count) {
        unsigned log2Bits = kMinLog2Bits;
        while ((std::size_t{1} << log2Bits) < count * kBitsPerName && log2Bits < kMaxLog2Bits) ++log2Bits;
        if (log2Bits <= log2Bits_) return;
        log2Bits_ = log2Bits;
        seen_.assign(std::size_t{1} << (log2Bits - 6), 0);
        marked_.assign(std::size_t{1} << (log2Bits - kStretch - 6), 0);
        twice_ = 0;
        for (const std::uint32_t hash : hashes_) mark(hash);
    }
    // Room in the shared index for the names in marked stretches, which fill about as much of
    // each as the list fills the table, and at least two for each bit set twice.
    std::size_t expectedShared() const {
        std::size_t stretches = 0;
        for (const std::uint64_t word : marked_) stretches += static_cast<std::size_t>(__builtin_popcountll(word));
        const std::size_t filling = (hashes_.size() << kStretch) >> log2Bits_;
        return stretches * (filling + 1) + 2 * twice_;
    }
    template <typename NameAt, typename Repeated>
    void visit(Index& shared, std::size_t k, NameAt& nameAt, Repeated& repeated) const {
        const std::uint32_t hash = hashes_[k];
        if (!test(marked_, place(hash) >> kStretch)) return;
        if (!shared.insertHashed(hash, k, [&] { return nameAt(k); }, nameAt)) repeated(k);
    }

    std::vector<std::uint32_t> hashes_;  // of the names in their order
    std::vector<std::uint64_t> seen_;    // a bit for each place a name has set
    std::vector<std::uint64_t> marked_;  // a bit for each stretch holding a place set twice
    unsigned log2Bits_ = 0;
    std::size_t twice_ = 0;  // names whose bit was set already
};

// Names without regard to letter case, as NoCase.h compares them.
using RepeatedNames = BasicRepeatedNames<NoCaseHash, NoCaseEqual>;
// Names byte for byte.
using ExactRepeatedNames = BasicRepeatedNames<std::hash<std::string_view>, std::equal_to<std::string_view>>;

}  // namespace platform::com
