// ReadBackMemo.cpp - the read-back check's answers by the shape of the placeholder.
#include "editor/customtags/ReadBackMemo.h"

#include <cstring>

#include "editor/customtags/CustomTag.h"

namespace scrivane::customtags {

namespace {

bool isQuote(char32_t c) { return c == U'\'' || c == U'"'; }
bool isAsciiLetterOrDigit(char32_t c) {
    return (c >= U'0' && c <= U'9') || (c >= U'a' && c <= U'z') || (c >= U'A' && c <= U'Z');
}

// The id's digits written "0" wherever the id stands as a quoted value of its own, from `from` on.
void writeIdDigitsAsZero(Chars& text, std::size_t from, const std::string& id) {
    if (id.empty()) return;
    for (unsigned char c : id)
        if (!isAsciiLetterOrDigit(c)) return;  // ids are "nvkct" and a number; any other is kept whole
    const std::size_t n = id.size();
    // Looked for by its second character where it has one: "v" is rarer in a placeholder than "n".
    const std::size_t probe = n > 1 ? 1 : 0;
    const char32_t probed = static_cast<unsigned char>(id[probe]);
    for (std::size_t hit = text::findChar(text, probed, from + 2 + probe); hit != Chars::npos;
         hit = text::findChar(text, probed, hit + 1)) {
        const std::size_t at = hit - probe;
        if (at + n >= text.size()) break;
        if (text[at - 1] != U'\'' || text[at - 2] != U'=' || text[at + n] != U'\'') continue;
        std::size_t k = 0;
        while (k < n && text[at + k] == static_cast<unsigned char>(id[k])) ++k;
        if (k < n) continue;
        for (k = 0; k < n; ++k)
            if (text[at + k] >= U'0' && text[at + k] <= U'9') text[at + k] = U'0';
        hit = at + n + probe;  // on after the closing quote
    }
}

// Each byte a character, and a zero after them.
void appendBytes(Chars& key, const std::string& s) {
    const std::size_t at = key.size();
    key.resize(at + s.size() + 1);
    for (std::size_t k = 0; k < s.size(); ++k) key[at + k] = static_cast<unsigned char>(s[k]);
}

}  // namespace

bool tagsEndWithin(CharsView text, std::size_t from, std::size_t to) {
    const std::size_t n = text.size();
    for (std::size_t i = 0; i < n; ++i) {
        if (i == from && to > from) {
            i = to - 1;
            continue;
        }
        if (text[i] != U'<') continue;
        if (text.substr(i, 4) == U"<!--") {
            i += 3;
            continue;
        }
        // The end of this tag's stretch: the text's end, or the skipped part.
        const std::size_t limit = i < from ? std::min(from, n) : n;
        std::size_t k = i + 1;
        for (; k < limit; ++k) {
            const char32_t c = text[k];
            if (c == U'>') break;
            if (c == U'<' || isQuote(c)) return false;
            if (c != U'=') continue;
            if (k + 1 >= limit || !isQuote(text[k + 1])) return false;
            const std::size_t close = text.find(text[k + 1], k + 2);
            if (close == CharsView::npos || close >= limit) return false;
            k = close;
        }
        if (k >= limit) return false;
        i = k;
    }
    return true;
}

std::size_t ReadBackMemo::Hash::operator()(const Chars& key) const {
    // Two characters a word, in two lanes that do not wait on each other.
    constexpr std::uint64_t k = 0x9E3779B97F4A7C15ull;
    std::uint64_t a = key.size(), b = ~a;
    const char32_t* c = key.data();
    std::size_t i = 0;
    for (; i + 4 <= key.size(); i += 4) {
        std::uint64_t x, y;
        std::memcpy(&x, c + i, sizeof x);
        std::memcpy(&y, c + i + 2, sizeof y);
        a = (a ^ x) * k;
        b = (b ^ y) * k;
        a ^= a >> 29;
        b ^= b >> 31;
    }
    for (; i < key.size(); ++i) a = (a ^ c[i]) * k;
    const std::uint64_t h = (a ^ (b >> 17) ^ b) * k;
    return static_cast<std::size_t>(h ^ (h >> 32));
}

bool ReadBackMemo::Same::operator()(const Chars& a, const Chars& b) const {
    return a.size() == b.size() && std::memcmp(a.data(), b.data(), a.size() * sizeof(char32_t)) == 0;
}

std::optional<bool> ReadBackMemo::find(const CCustomTag& tag, bool empty, const Chars& placeholder, long contentStart,
                                       long contentLength) {
    key_.clear();
    // A long placeholder (an element around much of the page) is its own shape: kept, it would
    // only hold another copy of the page.
    if (placeholder.size() > kLongestShape) return std::nullopt;
    key_.reserve(placeholder.size() + 64);
    key_ += static_cast<char32_t>(tag.TagType() + 8);
    key_ += tag.TagShowIcon() ? U'1' : U'0';
    key_ += empty ? U'1' : U'0';
    key_ += static_cast<char32_t>(contentStart);
    key_ += static_cast<char32_t>(contentLength);
    appendBytes(key_, tag.TagName());
    appendBytes(key_, tag.Attributes());
    const std::size_t textAt = key_.size();
    key_ += placeholder;
    writeIdDigitsAsZero(key_, textAt, tag.ElementId());
    std::size_t contentFrom = 0, contentTo = 0;
    if (contentStart > 0 && contentLength > 0 &&
        static_cast<std::size_t>(contentStart - 1 + contentLength) <= placeholder.size()) {
        const std::size_t from = textAt + static_cast<std::size_t>(contentStart - 1);
        const std::size_t to = from + static_cast<std::size_t>(contentLength);
        bool plain = true;
        for (std::size_t k = from; k < to && plain; ++k) plain = key_[k] != U'<';
        if (plain) {
            for (std::size_t k = from; k < to; ++k)
                if (isAsciiLetterOrDigit(key_[k])) key_[k] = U'a';
            contentFrom = static_cast<std::size_t>(contentStart - 1);
            contentTo = contentFrom + static_cast<std::size_t>(contentLength);
        }
    }
    if (auto known = answers_.find(key_); known != answers_.end()) return known->second;
    // Asked again only when no answer is kept: the check itself reads the whole placeholder.
    if (!tagsEndWithin(placeholder, contentFrom, contentTo)) key_.clear();
    return std::nullopt;
}

void ReadBackMemo::keep(bool answer) {
    if (key_.empty()) return;
    answers_.emplace(std::move(key_), answer);
    key_.clear();
}

}  // namespace scrivane::customtags
