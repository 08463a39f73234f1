// EndTagProbe.h - the unknown-tag look-ahead: is there a matching end tag later in the input?
//
// A name the tag dictionary does not know is never dropped: it becomes an inline container when
// an end tag for it follows anywhere later in the input (inside comments and scripts too), and an
// empty element otherwise. The look-ahead reads the rest of the input through a second reader
// with its own quote state: a double quote flips "in quotes" wherever it stands, text between "<"
// and ">" outside quotes (at most 255 characters) is a candidate, and a candidate matches when a
// "/" stands before its first ASCII letter or digit and what follows begins with the name,
// ignoring ASCII case (so </foo>, </FOO >, < /foo> and </foobar> match foo).
//
// Reading the rest of the input once per unknown name would make documents with many such names
// quadratic, so the answers come from an index built on the first look-ahead of a run: one pass
// over the input collects the candidates for both quote phases; a question is then a binary
// search. The index gives exactly the answer of the reading walk (ProbeForEndTagByReading, kept
// for the rare push-back it cannot place and for checking).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "cleaner/engine/TagDef.h"

namespace scrivane::cleaner {

class LexerState;
struct InputStream;

CustomTagKind ProbeForEndTag(LexerState& lexer, std::string_view name);
// The reading walk itself, from the stream's current position.
CustomTagKind ProbeForEndTagByReading(const InputStream& stream, std::string_view name);

class EndTagIndex {
public:
    // Decodes the whole input of `stream` from its first byte, as a fresh reader would.
    explicit EndTagIndex(const InputStream& stream);
    // Whether a matching candidate starts at byte `from` or later, in quote phase `phase` (the
    // parity of the double quotes before `from`).
    bool HasEndTag(std::string_view name, std::size_t from, int phase) const;
    // The parity of the double quotes that stand before byte `from`.
    int QuoteParityBefore(std::size_t from) const;
    // Whether a decoded character `c` ('"' or '<') starts at byte `at`.
    bool CharStartsAt(int c, std::size_t at) const;

private:
    struct Candidate {
        std::uint32_t start;   // byte of its "<"
        std::uint32_t offset;  // its lower-cased text from the first letter or digit, in words_
        std::uint32_t length;
    };
    struct Phase {
        std::vector<Candidate> byText;    // sorted by text
        std::vector<std::vector<std::uint32_t>> maxStart;  // sparse table over byText
    };
    std::string_view textOf(const Candidate& c) const { return std::string_view(words_).substr(c.offset, c.length); }
    std::vector<Candidate> sortedByText(const std::vector<Candidate>& found) const;

    std::string words_;
    Phase phases_[2];
    std::vector<std::uint32_t> quotes_;  // bytes of the decoded double quotes, ascending
    std::vector<std::uint32_t> opens_;   // bytes of the decoded "<", ascending
};

}  // namespace scrivane::cleaner
