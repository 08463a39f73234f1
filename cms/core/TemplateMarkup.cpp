// TemplateMarkup.cpp - finding and replacing tags and blocks of template markup.
#include "cms/core/TemplateMarkup.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>

#include "platform/com/Ascii.h"
#include "platform/com/NoCase.h"
#include "platform/vb/Conversions.h"
#include "platform/vb/Strings.h"
#include "platform/vb/Utf8.h"

namespace vorpix::markup {

Marker::Marker(std::string_view name, std::string_view suffix) {
    static constexpr std::string_view open = "<!--!", close = "!-->";
    size_ = open.size() + name.size() + suffix.size() + close.size();
    char* out = inline_;
    if (size_ > sizeof inline_) {
        long_.resize(size_);
        out = long_.data();
    }
    std::memcpy(out, open.data(), open.size());
    out += open.size();
    if (!name.empty()) std::memcpy(out, name.data(), name.size());
    out += name.size();
    if (!suffix.empty()) std::memcpy(out, suffix.data(), suffix.size());
    out += suffix.size();
    std::memcpy(out, close.data(), close.size());
}

Marker tagMarker(std::string_view name) { return Marker(name, ""); }
Marker startMarker(std::string_view name) { return Marker(name, "_start"); }
Marker endMarker(std::string_view name) { return Marker(name, "_end"); }

namespace {

unsigned char lowerByte(unsigned char c) { return static_cast<unsigned char>(platform::com::asciiLower(static_cast<char>(c))); }

// ASCII characters other than letters: the runtime's folding maps nothing else onto them.
bool onlyItself(unsigned char c) { return c < 0x80 && !((c | 0x20) >= 'a' && (c | 0x20) <= 'z'); }

// Whether the needle matches at i (a character boundary) with the runtime's case folding; `t`
// receives the end of the match. A pair of ASCII characters is compared in place (the runtime
// folds ASCII to ASCII lower case); any other pair goes through the runtime's folding, since a
// character outside ASCII may fold to an ASCII one. False with t = npos when the text runs out.
inline bool matchesAt(std::string_view text, std::string_view needle, std::size_t i, std::size_t& t) {
    namespace utf8 = platform::vb::utf8;
    std::size_t n = 0;
    t = i;
    while (n < needle.size()) {
        if (t >= text.size()) {
            t = std::string_view::npos;
            return false;
        }
        auto a = static_cast<unsigned char>(text[t]), b = static_cast<unsigned char>(needle[n]);
        if (a < 0x80 && b < 0x80) {
            if (a != b && lowerByte(a) != lowerByte(b)) return false;
            ++t, ++n;
            continue;
        }
        char32_t ca = utf8::next(text, t), cb = utf8::next(needle, n);
        if (ca != cb && platform::vb::foldCase(ca) != platform::vb::foldCase(cb)) return false;
    }
    return true;
}

}  // namespace

std::size_t findNoCase(std::string_view text, std::string_view needle, std::size_t from, std::size_t* length) {
    namespace utf8 = platform::vb::utf8;
    if (from > text.size()) return std::string_view::npos;
    if (needle.empty()) {
        if (length) *length = 0;
        return from;
    }
    // An ASCII character that is no letter folds from nothing but itself, so the needle's leading
    // run of them ("<!--!" of every marker) matches only its own bytes, and those bytes are never
    // inside another character: a plain byte search finds every place where a match can start.
    std::size_t exact = 0;
    while (exact < needle.size() && onlyItself(static_cast<unsigned char>(needle[exact]))) ++exact;
    if (exact > 0) {
        const std::string_view rest = needle.substr(exact);
        const char* const data = text.data();
        std::size_t end = 0;
        for (std::size_t i = from; i + exact <= text.size(); ++i) {
            const void* at = std::memchr(data + i, needle[0], text.size() - exact + 1 - i);
            if (!at) return std::string_view::npos;
            i = static_cast<std::size_t>(static_cast<const char*>(at) - data);
            std::size_t k = 1;
            while (k < exact && data[i + k] == needle[k]) ++k;
            if (k < exact) continue;
            if (matchesAt(text, rest, i + exact, end)) {
                if (length) *length = end - i;
                return i;
            }
            if (end == std::string_view::npos) return std::string_view::npos;  // the text ran out
        }
        return std::string_view::npos;
    }
    // Character by character from `from` (always a boundary: 0 or the end of an earlier match).
    // A first ASCII letter can start a match at either case of itself or at any character outside
    // ASCII.
    const auto first = static_cast<unsigned char>(needle[0]);
    const unsigned char lower = lowerByte(first);
    std::size_t i = from, end = 0;
    while (i < text.size()) {
        if (first < 0x80) {
            auto c = static_cast<unsigned char>(text[i]);
            if (c < 0x80 && lowerByte(c) != lower) {
                ++i;
                continue;
            }
        }
        if (matchesAt(text, needle, i, end)) {
            if (length) *length = end - i;
            return i;
        }
        if (end == std::string_view::npos) return std::string_view::npos;  // the text ran out
        utf8::next(text, i);
    }
    return std::string_view::npos;
}

namespace {

constexpr std::string_view kHead = "<!--!";
// The bytes after a head that the index keeps (Head::word): a change this near after a head reads
// them again.
constexpr std::size_t kLookBack = kHead.size() + 16;

using platform::com::asciiLead;
using platform::com::asciiLowerWord;
using platform::com::loadWordAt;
using platform::com::lowBytes;

// The first bytes of what a search wants after the head, lowered eight to a word, as far as they
// are ASCII and no further than kWords words.
constexpr std::size_t kWords = 4;
struct Lead {
    std::uint64_t word[kWords] = {};
    std::size_t ascii = 0;
};

Lead leadOf(std::string_view needle) {
    Lead lead;
    for (std::size_t k = 0; k < kWords; ++k) {
        std::size_t have = 0;
        const std::uint64_t w = loadWordAt(needle, 8 * k, have);
        const std::size_t ascii = std::min(asciiLead(w), have);
        lead.word[k] = asciiLowerWord(w);
        lead.ascii += ascii;
        if (ascii < 8) break;
    }
    return lead;
}

// What the bytes at `at` say of a match of what `lead` describes, compared from word `firstWord`
// on: 0 none (where both are ASCII their lowered bytes differ: ASCII folds only to ASCII), 1 a
// match (`whole`: the lead is all of the needle, and every byte agreed), -1 the character by
// character comparison must say (a byte outside ASCII, or the text's end, came first).
inline int leadAt(std::string_view text, std::size_t at, const Lead& lead, std::size_t firstWord, bool whole) {
    for (std::size_t k = firstWord; 8 * k < lead.ascii; ++k) {
        std::size_t have = 0;
        const std::uint64_t w = loadWordAt(text, at + 8 * k, have);
        const std::size_t want = std::min<std::size_t>(8, lead.ascii - 8 * k);
        const std::size_t n = std::min({asciiLead(w), have, want});
        if (((asciiLowerWord(w) ^ lead.word[k]) & lowBytes(n)) != 0) return 0;
        if (n < want) return -1;
    }
    return whole ? 1 : -1;
}

}  // namespace

MarkerIndex::Head MarkerIndex::headAt(std::string_view text, std::size_t at) {
    Head h{at, {0, 0}, 0};
    const std::size_t start = at + kHead.size();
    const std::size_t have = start < text.size() ? std::min<std::size_t>(16, text.size() - start) : 0;
    h.word[0] = loadWordAt(text, start);
    h.word[1] = loadWordAt(text, start + 8);
    std::size_t ascii = asciiLead(h.word[0]);
    if (ascii == 8) ascii += asciiLead(h.word[1]);
    h.ascii = static_cast<std::uint8_t>(std::min(ascii, have));
    h.word[0] = asciiLowerWord(h.word[0]);
    h.word[1] = asciiLowerWord(h.word[1]);
    return h;
}

void MarkerIndex::collect(std::string_view text, std::size_t from, std::size_t to, std::vector<Head>& out) {
    // By the head's "!" (rare in markup, where "<" starts every element), then the bytes around it.
    const char* const data = text.data();
    const std::size_t bound = std::min(text.size(), to + 1);  // the "!" of a head starting before `to`
    for (std::size_t i = from; i + 1 < bound;) {
        const void* found = std::memchr(data + i + 1, '!', bound - i - 1);
        if (!found) return;
        const std::size_t q = static_cast<std::size_t>(static_cast<const char*>(found) - data);
        if (data[q - 1] == '<' && q + 4 <= text.size() && std::memcmp(data + q, "!--!", 4) == 0) {
            out.push_back(headAt(text, q - 1));
            i = q + 4;  // the next head's "<" stands after this one's last "!" at the earliest
        } else {
            i = q;
        }
    }
}

void MarkerIndex::build(std::string_view text) {
    heads_.clear();
    heads_.reserve(32);  // a template's usual markers, without growing
    collect(text, 0, text.size(), heads_);
    built_ = true;
}

std::size_t MarkerIndex::find(std::string_view text, std::string_view needle, std::size_t from, std::size_t* length) {
    if (needle.substr(0, kHead.size()) != kHead || from > text.size()) return findNoCase(text, needle, from, length);
    if (!built_) build(text);
    // Every match starts with the head's own bytes (findNoCase says why), so only heads can start one;
    // the first bytes after a head (the first sixteen kept by the index), compared a word at a time,
    // refuse most of them before the character by character comparison.
    const std::string_view rest = needle.substr(kHead.size());
    const Lead lead = leadOf(rest);
    const bool whole = lead.ascii == rest.size();
    std::size_t end = 0;
    auto it = std::lower_bound(heads_.begin(), heads_.end(), from,
                               [](const Head& h, std::size_t at) { return h.at < at; });
    for (; it != heads_.end(); ++it) {
        const std::size_t n = std::min<std::size_t>(lead.ascii, it->ascii);
        if (((it->word[0] ^ lead.word[0]) & lowBytes(n)) != 0) continue;
        if (n > 8 && ((it->word[1] ^ lead.word[1]) & lowBytes(n - 8)) != 0) continue;
        const std::size_t start = it->at + kHead.size();
        const int verdict = n == lead.ascii ? (whole ? 1 : -1) : n == 16 ? leadAt(text, start, lead, 2, whole) : -1;
        if (verdict == 0) continue;
        if (verdict == 1) {
            if (length) *length = needle.size();
            return it->at;
        }
        if (matchesAt(text, rest, start, end)) {
            if (length) *length = end - it->at;
            return it->at;
        }
        if (end == std::string_view::npos) return std::string_view::npos;  // the text ran out
    }
    return std::string_view::npos;
}

void MarkerIndex::replaced(std::string_view text, std::size_t at, std::size_t removed, std::size_t inserted) {
    if (!built_) return;
    // Heads that touched the replaced bytes go; those after them move; the inserted bytes and the
    // few before them (a head may now straddle the seam) are searched afresh, and the heads just
    // before the seam have the bytes after them read again.
    const std::size_t seam = at >= kHead.size() - 1 ? at - (kHead.size() - 1) : 0;
    const std::size_t reach = at >= kLookBack ? at - kLookBack : 0;
    auto before = [](const Head& h, std::size_t pos) { return h.at < pos; };
    auto first = std::lower_bound(heads_.begin(), heads_.end(), seam, before);
    auto last = std::lower_bound(first, heads_.end(), at + removed, before);
    for (auto it = last; it != heads_.end(); ++it) it->at = it->at - removed + inserted;
    for (auto it = std::lower_bound(heads_.begin(), first, reach, before); it != first; ++it)
        *it = headAt(text, it->at);
    std::vector<Head> found;
    collect(text, seam, at + inserted, found);
    auto place = heads_.erase(first, last);
    heads_.insert(place, found.begin(), found.end());
}

namespace {

// findNoCase, through the index when there is one.
std::size_t search(std::string_view text, std::string_view needle, std::size_t from, std::size_t* length,
                   MarkerIndex* index) {
    return index ? index->find(text, needle, from, length) : findNoCase(text, needle, from, length);
}

// A span between the first `open` at or after `from` and the first `close` found from the character
// after the opener's first character.
std::optional<Span> between(std::string_view text, std::string_view open, std::string_view close,
                            std::size_t from, MarkerIndex* index = nullptr) {
    std::size_t openLength = 0, closeLength = 0;
    std::size_t b = search(text, open, from, &openLength, index);
    if (b == std::string_view::npos) return std::nullopt;
    std::size_t e = search(text, close, b + 1, &closeLength, index);
    if (e == std::string_view::npos) return std::nullopt;
    // An end marker can only stand before the opener's end when the two overlap, which the
    // marker forms rule out; keep the inner span well formed anyway.
    std::size_t innerBegin = b + openLength;
    if (e < innerBegin) return std::nullopt;
    return Span{b, innerBegin, e, e + closeLength};
}

}  // namespace

std::optional<Span> findBlock(std::string_view text, std::string_view name, std::size_t from, MarkerIndex* index) {
    return between(text, startMarker(name), endMarker(name), from, index);
}

std::optional<Span> findCustomBlock(std::string_view text, std::string_view beginTag, std::string_view endTag) {
    return between(text, tagMarker(beginTag), tagMarker(endTag), 0);
}

bool tagExists(std::string_view text, std::string_view name, MarkerIndex* index) {
    return search(text, tagMarker(name), 0, nullptr, index) != std::string_view::npos;
}

bool blockExists(std::string_view text, std::string_view name) { return findBlock(text, name).has_value(); }

int iTagExists(std::string_view text, std::string_view name, MarkerIndex* index) {
    const std::string open = "<!--!" + std::string(name) + "_";
    std::size_t pos = 0;
    for (;;) {
        std::size_t length = 0;
        std::size_t at = search(text, open, pos, &length, index);
        if (at == std::string_view::npos) return 0;
        std::size_t close = text.find("!-->", at + length);
        if (close == std::string_view::npos) return 0;
        platform::com::Variant suffix(std::string(text.substr(at + length, close - at - length)));
        if (platform::vb::IsNumeric(suffix)) {
            int n = platform::vb::CInt(suffix);
            if (tagExists(text, std::string(name) + "_" + std::to_string(n), index)) return n;
        }
        pos = close;
    }
}

void replaceTag(std::string& text, std::string_view name, std::string_view replacement, int count, std::size_t from,
                MarkerIndex* index, std::size_t firstLength) {
    if (count == 0) return;
    const Marker marker = tagMarker(name);
    std::size_t length = firstLength;
    std::size_t at = firstLength > 0 ? from : search(text, marker, from, &length, index);
    if (at == std::string::npos) return;
    // A single occurrence is replaced where it stands; more are put together into a new text.
    std::size_t nextLength = 0;
    std::size_t next = count == 1 ? std::string::npos : search(text, marker, at + length, &nextLength, index);
    if (next == std::string::npos) {
        text.replace(at, length, replacement);
        if (index) index->replaced(text, at, length, replacement.size());
        return;
    }
    std::string out;
    out.reserve(text.size() + 2 * replacement.size());
    out.append(text, 0, at).append(replacement);
    std::size_t pos = at + length;
    int done = 1;
    while (next != std::string::npos) {
        out.append(text, pos, next - pos).append(replacement);
        pos = next + nextLength;
        if (count > 0 && ++done >= count) break;
        next = search(text, marker, pos, &nextLength, index);
    }
    out.append(text, pos, std::string::npos);
    text = std::move(out);
    if (index) index->forget();
}

TagPlaces::TagPlaces(std::string_view text, const std::string_view* names, std::size_t count) {
    try {
        MarkerIndex index;  // the text's markers found once for all the names
        for (std::size_t k = 0; k < count; ++k) {
            const Marker marker = tagMarker(names[k]);
            std::size_t length = 0;
            for (std::size_t at = 0; (at = index.find(text, marker, at, &length)) != std::string_view::npos; at += length)
                places_.push_back({at, length, k});
        }
    } catch (...) {
        placed_ = false;  // replaceTag reports what its search meets
        return;
    }
    std::sort(places_.begin(), places_.end(), [](const Place& x, const Place& y) { return x.at < y.at; });
    for (std::size_t i = 1; i < places_.size(); ++i)
        if (places_[i].at < places_[i - 1].at + places_[i - 1].length) placed_ = false;
}

bool TagPlaces::untouched(std::string_view out, const std::vector<std::pair<std::size_t, std::size_t>>& inserted) {
    // A marker a later replaceTag could meet runs from a head to the "!-->" at the first "!" after
    // it (no name holds a "!", and nothing else folds to one). Where every such stretch lies in
    // the text as it was, away from the values and the seams where tags were (an empty value
    // joins the text on its two sides), tag by tag meets the markers the text had, no others.
    // The values stand in order.
    auto span = inserted.begin();
    for (std::size_t h = out.find(kHead); h != std::string_view::npos; h = out.find(kHead, h + 1)) {
        const std::size_t bang = out.find('!', h + kHead.size());
        const std::size_t end = bang == std::string_view::npos ? out.size() : std::min(out.size(), bang + 4);
        while (span != inserted.end() && span->second <= h) ++span;
        if (span != inserted.end() && span->first < end) return false;
    }
    return true;
}

bool replaceBlock(std::string& text, std::string_view name, std::string_view replacement) {
    auto span = findBlock(text, name);
    if (!span) return false;
    text.replace(span->begin, span->end - span->begin, replacement);
    return true;
}

bool replaceCustomBlock(std::string& text, std::string_view beginTag, std::string_view endTag,
                        std::string_view replacement) {
    auto span = findCustomBlock(text, beginTag, endTag);
    if (!span) return false;
    text.replace(span->begin, span->end - span->begin, replacement);
    return true;
}

int replaceBlocksOnce(std::string& text, std::string_view name, std::string_view replacement, MarkerIndex* index) {
    auto span = findBlock(text, name, 0, index);
    if (!span) return 0;
    auto next = findBlock(text, name, span->end, index);
    if (!next) {  // one block, replaced where it stands
        text.replace(span->begin, span->end - span->begin, replacement);
        if (index) index->replaced(text, span->begin, span->end - span->begin, replacement.size());
        return 1;
    }
    std::string out;
    out.reserve(text.size() + 2 * replacement.size());
    out.append(text, 0, span->begin).append(replacement);
    std::size_t pos = span->end;
    int done = 1;
    for (; next; next = findBlock(text, name, pos, index)) {
        out.append(text, pos, next->begin - pos).append(replacement);
        pos = next->end;
        ++done;
    }
    out.append(text, pos, std::string::npos);
    text = std::move(out);
    if (index) index->forget();
    return done;
}

void replaceAllBlocks(std::string& text, std::string_view name, std::string_view replacement, MarkerIndex* index) {
    std::size_t suffix = findNoCase(name, "_i");
    if (suffix == std::string_view::npos || suffix + 2 != name.size()) {
        replaceBlocksOnce(text, name, replacement, index);
        return;
    }
    std::string base(name.substr(0, suffix));
    replaceBlocksOnce(text, base, replacement, index);
    for (int n = 1;; ++n)
        if (replaceBlocksOnce(text, base + "_" + std::to_string(n), replacement, index) == 0) break;
}

void removeTags(std::string& text) {
    static constexpr std::string_view open = "<!--!";
    static constexpr std::string_view close = "!-->";
    std::string out;
    std::size_t pos = 0;
    for (;;) {
        std::size_t b = text.find(open, pos);
        if (b == std::string::npos) break;
        std::size_t e = text.find(close, b + open.size());
        if (e == std::string::npos) break;
        out.append(text, pos, b - pos);
        pos = e + close.size();
    }
    if (pos == 0) return;
    out.append(text, pos, std::string::npos);
    text = std::move(out);
}

}  // namespace vorpix::markup
