// EndTagProbe.cpp - the look-ahead by reading, and the index that answers it in one pass.
#include "cleaner/engine/EndTagProbe.h"

#include <algorithm>
#include <unordered_map>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "cleaner/engine/CharClasses.h"
#include "cleaner/engine/CoreText.h"
#include "cleaner/engine/InputStream.h"
#include "cleaner/engine/Lexer.h"

#ifdef SCRIVANE_CLEANER_CHECK_PROBE
#include "platform/com/Verify.h"
#endif

namespace scrivane::cleaner {

namespace {

constexpr std::size_t kMaxCandidate = 255;

// One quote phase of the walk: collects "<...>" candidates outside quotes.
struct Collector {
    bool collecting = false;
    bool slash = false;     // a "/" came before the first letter or digit
    bool named = false;     // the first letter or digit has come
    std::size_t count = 0;  // characters in the candidate, "<" included
    std::size_t start = 0;  // byte of the "<"
    std::string text;       // UTF-8 of the candidate

    void add(int c) {
        if (!collecting) return;
        if (count + 1 > kMaxCandidate) {
            collecting = false;  // too long: this one is never tested
            return;
        }
        if (!named) {
            if (IsLetterChar(c) || IsDigitChar(c)) {
                named = true;
                if (!slash) {
                    collecting = false;  // no "/" before the name: it can match nothing
                    return;
                }
            } else if (c == '/') {
                slash = true;
            }
        }
        ++count;
        if (c < 0x80) {
            text.push_back(static_cast<char>(c));
        } else {
            // Only ASCII is compared; other characters just keep their place.
            text.push_back('\x80');
        }
    }
    void open(std::size_t at) {
        collecting = true;
        slash = named = false;
        count = 1;
        start = at;
        text.assign(1, '<');
    }
};

// Where the compared part of a candidate starts, or npos when it cannot match any name.
std::size_t matchStart(std::string_view candidate) {
    bool slash = false;
    for (std::size_t i = 0; i < candidate.size(); ++i) {
        char c = candidate[i];
        if (IsLetterChar(static_cast<unsigned char>(c)) || IsDigitChar(static_cast<unsigned char>(c)))
            return slash ? i : std::string_view::npos;
        if (c == '/') slash = true;
    }
    return std::string_view::npos;
}

// From byte `p` on, the printable ASCII and line breaks before the next '"', "<" or other byte;
// returns where they end and moves `column` as reading them would. Sixteen bytes at a time where
// the processor has the instructions for it.
std::size_t passPlain(std::string_view data, std::size_t p, int& column) {
    const std::size_t from = p, size = data.size();
    std::size_t lastNewline = std::string_view::npos;
#if defined(__SSE2__)
    const __m128i quote = _mm_set1_epi8('"'), open = _mm_set1_epi8('<'), newline = _mm_set1_epi8('\n'),
                  space = _mm_set1_epi8(' ');
    while (p + 16 <= size) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data.data() + p));
        const __m128i breaks = _mm_cmpeq_epi8(v, newline);
        // Below a space as signed bytes: the controls and every byte beyond ASCII.
        const __m128i other = _mm_andnot_si128(breaks, _mm_cmplt_epi8(v, space));
        const __m128i stops = _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(v, quote), _mm_cmpeq_epi8(v, open)), other);
        unsigned stop = static_cast<unsigned>(_mm_movemask_epi8(stops));
        unsigned lines = static_cast<unsigned>(_mm_movemask_epi8(breaks));
        if (stop) lines &= (1u << __builtin_ctz(stop)) - 1;
        if (lines) lastNewline = p + 31 - static_cast<std::size_t>(__builtin_clz(lines));
        if (stop) {
            p += static_cast<std::size_t>(__builtin_ctz(stop));
            break;
        }
        p += 16;
    }
    if (p + 16 > size)
#endif
        while (p < size) {
            const unsigned char b = static_cast<unsigned char>(data[p]);
            if (b == '"' || b == '<' || ((b < 32 || b >= 128) && b != '\n')) break;
            if (b == '\n') lastNewline = p;
            ++p;
        }
    if (lastNewline != std::string_view::npos) column = static_cast<int>(p - lastNewline);
    else column += static_cast<int>(p - from);
    return p;
}

}  // namespace

CustomTagKind ProbeForEndTagByReading(const InputStream& stream, std::string_view name) {
    auto in = CloneInputStream(stream);
    bool inQuotes = false;
    Collector col;
    int c;
    while ((c = NextInputChar(*in)) != EndOfInput) {
        if (c == '"') {
            inQuotes = !inQuotes;
            col.add(c);
            continue;
        }
        if (inQuotes) {
            col.add(c);
        } else if (c == '<') {
            col.open(0);
        } else if (c == '>' && col.collecting) {
            col.add(c);
            bool whole = col.collecting;  // the ">" itself may not fit
            col.collecting = false;
            if (!whole) continue;
            std::size_t at = matchStart(col.text);
            if (at != std::string_view::npos && TextStartsNoCase(std::string_view(col.text).substr(at), name))
                return CustomTagKind::InlineContainer;  // the answer can no longer change
        } else {
            col.add(c);
        }
    }
    return CustomTagKind::EmptyElement;
}

EndTagIndex::EndTagIndex(const InputStream& stream) {
    InputStream in;
    in.data = stream.data;
    in.tabSize = stream.tabSize;
    std::vector<Candidate> found[2];
    Collector col[2];
    int parity = 0;
    for (;;) {
        // While neither phase has a candidate open only a '"' or a "<" changes anything, so the
        // printable ASCII and the line breaks before one are passed over at once, keeping the
        // column that the spaces of a later tab depend on; any other byte is read as the reader
        // reads it.
        if (!col[0].collecting && !col[1].collecting && !in.hasPushback && in.pendingSpaces == 0) {
            const std::size_t p = passPlain(in.data, in.position, in.column);
            if (p != in.position) in.position = p;
        }
        std::size_t before = in.position;
        bool fromTab = in.pendingSpaces > 0;
        int c = NextInputChar(in);
        if (c == EndOfInput) break;
        // "<", ">" and '"' are single bytes, so such a character starts at the byte before the
        // position it leaves (a space owed for a tab belongs to no byte of its own).
        std::size_t at = fromTab ? before : in.position - 1;
        if (c == '"') {
            quotes_.push_back(static_cast<std::uint32_t>(at));
            parity ^= 1;
            col[0].add(c);
            col[1].add(c);
            continue;
        }
        if (c == '<') opens_.push_back(static_cast<std::uint32_t>(at));
        else if (c != '>' && !col[0].collecting && !col[1].collecting) continue;  // nothing to do for either phase
        for (int phase = 0; phase < 2; ++phase) {
            Collector& k = col[phase];
            bool inQuotes = (parity ^ phase) != 0;
            if (inQuotes) {
                k.add(c);
            } else if (c == '<') {
                k.open(at);
            } else if (c == '>' && k.collecting) {
                k.add(c);
                bool whole = k.collecting;
                k.collecting = false;
                if (!whole) continue;
                std::size_t m = matchStart(k.text);
                if (m == std::string_view::npos) continue;
                const std::size_t length = k.text.size() - m;
                found[phase].push_back({static_cast<std::uint32_t>(k.start), static_cast<std::uint32_t>(words_.size()),
                                        static_cast<std::uint32_t>(length)});
                for (std::size_t i = m; i < k.text.size(); ++i) words_.push_back(ToLowerAscii(k.text[i]));
            } else {
                k.add(c);
            }
        }
    }
    for (int phase = 0; phase < 2; ++phase) {
        Phase& p = phases_[phase];
        p.byText = sortedByText(found[phase]);
        std::size_t n = p.byText.size();
        if (n == 0) continue;
        p.maxStart.emplace_back(n);
        for (std::size_t i = 0; i < n; ++i) p.maxStart[0][i] = p.byText[i].start;
        for (std::size_t k = 1; (std::size_t(1) << k) <= n; ++k) {
            const auto& lower = p.maxStart[k - 1];
            std::vector<std::uint32_t> level(n - (std::size_t(1) << k) + 1);
            std::size_t half = std::size_t(1) << (k - 1);
            for (std::size_t i = 0; i < level.size(); ++i) level[i] = std::max(lower[i], lower[i + half]);
            p.maxStart.push_back(std::move(level));
        }
    }
}

std::vector<EndTagIndex::Candidate> EndTagIndex::sortedByText(const std::vector<Candidate>& found) const {
    // The candidates in the order of their texts, those of one text in their order in the page
    // (a stable sort). Most are the end tags of a few elements, so the distinct texts are sorted
    // and the candidates counted into their places, instead of sorting every candidate.
    std::unordered_map<std::string_view, std::uint32_t> ids;
    std::vector<std::string_view> texts;
    std::vector<std::uint32_t> idOf(found.size());
    for (std::size_t i = 0; i < found.size(); ++i) {
        auto [it, added] = ids.try_emplace(textOf(found[i]), static_cast<std::uint32_t>(texts.size()));
        if (added) texts.push_back(it->first);
        idOf[i] = it->second;
    }
    std::vector<std::uint32_t> order(texts.size());
    for (std::uint32_t k = 0; k < order.size(); ++k) order[k] = k;
    std::sort(order.begin(), order.end(), [&texts](std::uint32_t a, std::uint32_t b) { return texts[a] < texts[b]; });
    std::vector<std::uint32_t> place(texts.size() + 1, 0);  // where each text's candidates begin, by id
    for (std::uint32_t id : idOf) ++place[id + 1];
    std::vector<std::uint32_t> begin(texts.size());
    std::uint32_t at = 0;
    for (std::uint32_t id : order) {
        begin[id] = at;
        at += place[id + 1];
    }
    std::vector<Candidate> sorted(found.size());
    for (std::size_t i = 0; i < found.size(); ++i) sorted[begin[idOf[i]]++] = found[i];
    return sorted;
}

int EndTagIndex::QuoteParityBefore(std::size_t from) const {
    auto it = std::lower_bound(quotes_.begin(), quotes_.end(), from);
    return static_cast<int>((it - quotes_.begin()) & 1);
}

bool EndTagIndex::CharStartsAt(int c, std::size_t at) const {
    const auto& v = c == '"' ? quotes_ : opens_;
    return std::binary_search(v.begin(), v.end(), static_cast<std::uint32_t>(at));
}

bool EndTagIndex::HasEndTag(std::string_view name, std::size_t from, int phase) const {
    const Phase& p = phases_[phase & 1];
    if (p.byText.empty()) return false;
    std::string key = LowerAscii(name);
    auto lo = std::lower_bound(p.byText.begin(), p.byText.end(), key,
                               [this](const Candidate& c, const std::string& k) { return textOf(c) < k; });
    auto hi = std::partition_point(lo, p.byText.end(), [this, &key](const Candidate& c) {
        return textOf(c).substr(0, key.size()) == key;
    });
    if (lo == hi) return false;
    std::size_t l = static_cast<std::size_t>(lo - p.byText.begin());
    std::size_t r = static_cast<std::size_t>(hi - p.byText.begin());  // exclusive
    std::size_t k = 0;
    while ((std::size_t(2) << k) <= r - l) ++k;
    std::uint32_t best = std::max(p.maxStart[k][l], p.maxStart[k][r - (std::size_t(1) << k)]);
    return best >= from;
}

CustomTagKind ProbeForEndTag(LexerState& lexer, std::string_view name) {
    if (!lexer.input) return CustomTagKind::EmptyElement;
    const InputStream& in = *lexer.input;
    if (!lexer.endTagIndex) lexer.endTagIndex = std::make_unique<EndTagIndex>(in);
    const EndTagIndex& index = *lexer.endTagIndex;

    CustomTagKind answer;
    std::size_t from = in.position;
    bool placed = true;
    if (in.hasPushback) {
        int c = in.pushbackChar;
        if (c == EndOfInput) {
            from = in.data.size() + 1;  // the second reader ends at once
        } else if (c == '"' || c == '<') {
            // The character given back must be the one the bytes hold just before the position.
            if (from > 0 && index.CharStartsAt(c, from - 1)) --from;
            else placed = false;
        }
        // Any other character changes nothing: it is outside quotes and no candidate is open.
    }
    if (placed) {
        answer = index.HasEndTag(name, from, index.QuoteParityBefore(from)) ? CustomTagKind::InlineContainer
                                                                              : CustomTagKind::EmptyElement;
    } else {
        answer = ProbeForEndTagByReading(in, name);
    }
#ifdef SCRIVANE_CLEANER_CHECK_PROBE
    VERIFY(answer == ProbeForEndTagByReading(in, name));
#endif
    return answer;
}

}  // namespace scrivane::cleaner
