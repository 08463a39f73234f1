// HashedText.h - an SQL text with its hash, made once for the several tables one statement is
// looked up in (the reads kept, the texts adjusted, the statements prepared), and the room of
// the texts asked lately; internal to platform/ado.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/com/Ascii.h"

namespace platform::ado::detail {

// The hash of a text for the layer's tables. A statement of a few hundred bytes is hashed several
// times on its way (the reads kept, the texts adjusted and bound, the statements prepared), so
// sixteen bytes go to a step, each step one wide multiplication folded in two; every bit of the
// text reaches every bit of the hash, the low ones too (some tables take the hash modulo a power
// of two).
inline std::size_t textHash(std::string_view text) {
    constexpr std::uint64_t kOne = 0xa0761d6478bd642f, kTwo = 0xe7037ed1a0b428db, kThree = 0x8ebc6af09c88c6e3;
    const auto fold = [](std::uint64_t a, std::uint64_t b) {
        const unsigned __int128 product = static_cast<unsigned __int128>(a) * b;
        return static_cast<std::uint64_t>(product) ^ static_cast<std::uint64_t>(product >> 64);
    };
    const char* p = text.data();
    const std::size_t n = text.size();
    std::uint64_t seed = kOne ^ n, a = 0, b = 0;
    if (n >= 16) {
        std::size_t at = 0;
        for (; n - at > 16; at += 16) seed = fold(com::loadWord(p + at) ^ kTwo, com::loadWord(p + at + 8) ^ seed);
        a = com::loadWord(p + n - 16);  // the last sixteen, overlapping the step before where they must
        b = com::loadWord(p + n - 8);
    } else if (n >= 8) {
        a = com::loadWord(p);
        b = com::loadWord(p + n - 8);
    } else if (n >= 4) {
        std::uint32_t x, y;
        std::memcpy(&x, p, 4);
        std::memcpy(&y, p + n - 4, 4);
        a = x;
        b = y;
    } else if (n > 0) {
        const auto byte = [&](std::size_t i) { return std::uint64_t{static_cast<unsigned char>(p[i])}; };
        a = byte(0) << 16 | byte(n / 2) << 8 | byte(n - 1);
    }
    return fold(kThree ^ n, fold(a ^ kTwo, b ^ seed));
}

struct HashedText {
    std::string_view text;
    std::size_t hash;
    explicit HashedText(std::string_view t) : text(t), hash(textHash(t)) {}
    // A text whose hash was made before (textHash of the same text).
    HashedText(std::string_view t, std::size_t h) : text(t), hash(h) {}
};

// A text held as a table's key with its hash, so that putting it in or back needs no hashing.
struct TextKey {
    std::string text;
    std::size_t hash;
    explicit TextKey(HashedText t) : text(t.text), hash(t.hash) {}
    explicit TextKey(std::string t) : hash(textHash(t)) { text = std::move(t); }
};

// A fixed room of sets of two places: an entry found in its set is the one used lately there, and
// a new one takes the place of the one used longer ago. The caller picks the set (below kSets) and
// says what an entry of its own looks like.
template <typename Entry, std::size_t kSets>
class TwoWaySets {
public:
    template <typename Match>
    Entry* find(std::size_t set, Match&& match) {
        Entry* ways = &entries_[set * 2];
        for (std::size_t w = 0; w < 2; ++w)
            if (match(ways[w])) {
                older_[set] = static_cast<std::uint8_t>(1 - w);
                return &ways[w];
            }
        return nullptr;
    }
    // The place for a new entry of the set, which becomes the one used lately there.
    Entry& room(std::size_t set) {
        Entry& place = entries_[set * 2 + older_[set]];
        older_[set] = static_cast<std::uint8_t>(1 - older_[set]);
        return place;
    }

private:
    std::vector<Entry> entries_ = std::vector<Entry>(2 * kSets);
    std::vector<std::uint8_t> older_ = std::vector<std::uint8_t>(kSets, 0);
};

// What was made of the texts asked lately, by the whole text, in a fixed room: a text asked again
// is answered by one hash and one comparison, and a new one takes the place of the one used longer
// ago of the two in its hash's set, so that the texts of views spread over a site's pages come and
// go in constant time while those every view asks stay. A few hundred texts, each kept in a
// buffer used again by the texts after it, so the memory stays small however many texts pass.
template <typename Value>
class RecentTexts {
public:
    // What was made of the text, if it was asked lately; valid until the next keep().
    const Value* find(HashedText text) {
        const Entry* e = sets_.find(text.hash % kSets, [&](const Entry& e) {
            return e.filled && e.hash == text.hash && e.text == text.text;
        });
        return e ? &e->value : nullptr;
    }

    void keep(HashedText text, Value value) {
        Entry& e = sets_.room(text.hash % kSets);
        e.hash = text.hash;
        e.text.assign(text.text);
        e.value = std::move(value);
        e.filled = true;
    }

private:
    struct Entry {
        std::size_t hash = 0;
        std::string text;
        Value value{};
        bool filled = false;
    };
    static constexpr std::size_t kSets = 128;
    TwoWaySets<Entry, kSets> sets_;
};

// Hash and equality of a table keyed by TextKey, looked up by a HashedText without a copy (or of
// one keyed by HashedText views of texts it holds elsewhere).
struct TextKeyHash {
    using is_transparent = void;
    std::size_t operator()(const TextKey& k) const noexcept { return k.hash; }
    std::size_t operator()(const HashedText& t) const noexcept { return t.hash; }
};
struct TextKeyEqual {
    using is_transparent = void;
    bool operator()(const TextKey& a, const TextKey& b) const noexcept { return a.hash == b.hash && a.text == b.text; }
    bool operator()(const HashedText& a, const TextKey& b) const noexcept { return a.hash == b.hash && a.text == b.text; }
    bool operator()(const TextKey& a, const HashedText& b) const noexcept { return a.hash == b.hash && a.text == b.text; }
    bool operator()(const HashedText& a, const HashedText& b) const noexcept { return a.hash == b.hash && a.text == b.text; }
};

}  // namespace platform::ado::detail
