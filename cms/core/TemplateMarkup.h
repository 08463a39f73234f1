// TemplateMarkup.h - the template markup of the installation's template files, over plain text.
//
// A tag is "<!--!" + name + "!-->"; a block runs from "<!--!" + name + "_start!-->" to
// "<!--!" + name + "_end!-->"; a custom block runs between any two tags. Markers are found without
// regard to case. A block starts at the first start marker and ends at the first end marker after
// it, so blocks of one name do not nest. Replacement texts are inserted unchanged and are not
// searched again by the same operation.
//
// These functions hold no state and never fail (but iTagExists, below); HTMLTemplate adds the error pages, the files and
// the member error texts on top of them. Positions are byte offsets into UTF-8 text and always fall
// on marker boundaries, never inside a character.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace vorpix::markup {

// A marker's text: "<!--!" + name + suffix + "!-->". Built in place for names of usual length, so
// that looking for a marker does not allocate; it views its own storage and is neither copied nor
// moved.
class Marker {
public:
    Marker(std::string_view name, std::string_view suffix);
    Marker(const Marker&) = delete;
    Marker& operator=(const Marker&) = delete;

    std::string_view view() const { return {long_.empty() ? inline_ : long_.data(), size_}; }
    operator std::string_view() const { return view(); }

private:
    char inline_[64];
    std::string long_;
    std::size_t size_ = 0;
};

Marker tagMarker(std::string_view name);
Marker startMarker(std::string_view name);
Marker endMarker(std::string_view name);

// Where a marker is, without regard to case (the runtime's text compare); npos when it is not
// there. `length` receives the matched length in bytes, which case folding may make differ from
// the needle's.
std::size_t findNoCase(std::string_view text, std::string_view needle, std::size_t from = 0,
                       std::size_t* length = nullptr);

// Where every "<!--!" of one text stands, so that a text asked about again and again has its
// markers found without reading the text between them. Built by the first search that needs it,
// kept in step by the replacements below that are handed it, and forgotten by the text's owner on
// any other change of the text.
class MarkerIndex {
public:
    void forget() { built_ = false; }
    // findNoCase over the indexed text: the same answer.
    std::size_t find(std::string_view text, std::string_view needle, std::size_t from = 0,
                     std::size_t* length = nullptr);
    // [at, at + removed) of the text became `inserted` bytes; `text` is the text after the change.
    void replaced(std::string_view text, std::size_t at, std::size_t removed, std::size_t inserted);

private:
    // A head's place and the first sixteen bytes after it, ASCII letters lowered; `ascii` says how
    // many of them are ASCII (the count stops at the first other byte or the text's end).
    struct Head {
        std::size_t at;
        std::uint64_t word[2];
        std::uint8_t ascii;
    };
    void build(std::string_view text);
    static Head headAt(std::string_view text, std::size_t at);
    // Appends the heads that start in [from, to).
    static void collect(std::string_view text, std::size_t from, std::size_t to, std::vector<Head>& out);

    std::vector<Head> heads_;
    bool built_ = false;
};

// A block or custom block found in a text: [begin, end) takes the markers with it,
// [innerBegin, innerEnd) is the text between them.
struct Span {
    std::size_t begin = 0;
    std::size_t innerBegin = 0;
    std::size_t innerEnd = 0;
    std::size_t end = 0;
};

// The functions given a MarkerIndex search through it, and those that change the text keep it in
// step.

// The first block of the name starting at or after `from`.
std::optional<Span> findBlock(std::string_view text, std::string_view name, std::size_t from = 0,
                              MarkerIndex* index = nullptr);
// The first begin tag and the first end tag after it.
std::optional<Span> findCustomBlock(std::string_view text, std::string_view beginTag, std::string_view endTag);

bool tagExists(std::string_view text, std::string_view name, MarkerIndex* index = nullptr);
bool blockExists(std::string_view text, std::string_view name);

// The number N of the first numbered tag name_N that exists, or 0: scans "<!--!" + name + "_" ...
// "!-->" and takes numeric suffixes ("01" counts as 1, and only when name_1 itself exists); block
// markers such as name_1_start are passed over. A numeric suffix outside the 16-bit range raises
// 6 "Overflow".
int iTagExists(std::string_view text, std::string_view name, MarkerIndex* index = nullptr);

// Replaces every occurrence of the tag (count < 0) or only the first `count` ones. `from` is where
// the first occurrence may be: a caller that already knows the text holds none before it; one that
// found it there gives its length as `firstLength`.
void replaceTag(std::string& text, std::string_view name, std::string_view replacement, int count = -1,
                std::size_t from = 0, MarkerIndex* index = nullptr, std::size_t firstLength = 0);

// Where the tags of a few names stand in one text, so that the text is filled with a value for
// each in one pass: what replaceTag of every occurrence of names[0], then names[1], ... would
// leave, as long as that is sure. It is not when tags overlap, or when a marker of the filled text
// might reach into an inserted value or across the place of a tag (a later replaceTag could meet a
// marker made there): fill then answers nullopt and the caller replaces tag by tag.
class TagPlaces {
public:
    TagPlaces(std::string_view text, const std::string_view* names, std::size_t count);

    // `value(k)` gives the value of names[k]; it is asked only for the tags the text holds.
    template <typename Value>
    std::optional<std::string> fill(std::string_view text, Value&& value) const {
        if (!placed_) return std::nullopt;
        std::string out;
        out.reserve(text.size() + 64);
        std::size_t from = 0;
        std::vector<std::pair<std::size_t, std::size_t>> inserted;  // [begin, end) of each value in out
        inserted.reserve(places_.size());
        for (const Place& p : places_) {
            out.append(text, from, p.at - from);
            const std::size_t begin = out.size();
            out.append(value(p.tag));
            inserted.emplace_back(begin, out.size());
            from = p.at + p.length;
        }
        out.append(text, from, std::string_view::npos);
        if (!untouched(out, inserted)) return std::nullopt;
        return out;
    }

private:
    struct Place {
        std::size_t at, length, tag;
    };
    static bool untouched(std::string_view out, const std::vector<std::pair<std::size_t, std::size_t>>& inserted);
    std::vector<Place> places_;  // in the order they stand
    bool placed_ = true;
};

// Replaces the first block, markers included; false (text unchanged) when there is none.
bool replaceBlock(std::string& text, std::string_view name, std::string_view replacement);
bool replaceCustomBlock(std::string& text, std::string_view beginTag, std::string_view endTag,
                        std::string_view replacement);

// One pass over the text replacing every block of exactly this name; the number replaced. The pass
// stops at a start marker that has no end marker after it.
int replaceBlocksOnce(std::string& text, std::string_view name, std::string_view replacement,
                      MarkerIndex* index = nullptr);

// replaceBlocksOnce, and for a name whose first "_i" is its very end: the plain blocks of the
// shortened name, then every name_1, name_2, ... until a number with no block replaced.
void replaceAllBlocks(std::string& text, std::string_view name, std::string_view replacement,
                      MarkerIndex* index = nullptr);

// Removes every marker of any kind ("<!--!" through the next "!-->"); text between a block's
// markers stays. A "<!--!" with no "!-->" after it and everything behind it stay.
void removeTags(std::string& text);

// Every e-mail address of the text wrapped in a mailto link (markup is not recognised).
std::string emailToLinks(std::string_view text);

}  // namespace vorpix::markup
