// HashedText.h - an SQL text with its hash, made once for the several tables one statement is
// looked up in (the reads kept, the texts adjusted, the statements prepared); internal to
// platform/ado.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

namespace platform::ado::detail {

struct HashedText {
    std::string_view text;
    std::size_t hash;
    explicit HashedText(std::string_view t) : text(t), hash(std::hash<std::string_view>{}(t)) {}
    // A text whose hash was made before (std::hash of the same text).
    HashedText(std::string_view t, std::size_t h) : text(t), hash(h) {}
};

// A text held as a table's key with its hash, so that putting it in or back needs no hashing.
struct TextKey {
    std::string text;
    std::size_t hash;
    explicit TextKey(HashedText t) : text(t.text), hash(t.hash) {}
    explicit TextKey(std::string t) : hash(std::hash<std::string_view>{}(t)) { text = std::move(t); }
};

// Hash and equality of a table keyed by TextKey, looked up by a HashedText without a copy.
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
};

}  // namespace platform::ado::detail
