// ParseHtmlScan.cpp - the attribute-value scan and the tag and attribute routines on code points.
#include "editor/foundation/ParseHtmlInternal.h"

#include <algorithm>
#include <array>

#include "editor/foundation/StringFunctions.h"
#include "platform/com/ComError.h"

namespace scrivane::htmlscan {

namespace {

void requirePosition(long p) {
    if (p < 1) platform::com::raise(platform::com::err::InvalidProcedureCall);
}

// What a scan's test answers for a position outside a value.
constexpr long kNext = 0;
constexpr long kStop = -1;

// The attribute-value scan over positions `from` to `last`: `test` sees every position outside a
// value and answers kNext, kStop or a position to jump to (the scan then stays outside a value).
// Answers the position where the test stopped (`stopped` set) or the first position not scanned.
template <typename Test>
long valueScan(CharsView t, long from, long last, Test test, bool& stopped) {
    enum { Outside, Quoted, Unquoted } state = Outside;
    char32_t quote = 0;
    long p = from;
    stopped = false;
    // Past the text every character reads as 0, as text::at answers.
    const long inside = std::min(last, text::len(t));
    while (p <= last) {
        const char32_t c = p >= 1 && p <= inside ? t[static_cast<std::size_t>(p - 1)] : 0;
        if (state == Quoted) {
            if (c == quote) state = Outside;
            ++p;
            continue;
        }
        if (state == Unquoted) {
            // "/", ">" or white space ends the value and is looked at as outside it.
            if (c == '/' || c == '>' || isWhite(c))
                state = Outside;
            else {
                ++p;
                continue;
            }
        }
        long r = test(p);
        if (r == kStop) {
            stopped = true;
            return p;
        }
        if (r > 0) {
            p = r;
            continue;
        }
        if (c == '=') {
            long v = SkipWhiteSpace(t, p + 1);
            char32_t vc = text::at(t, v);
            if (isQuote(vc)) {
                state = Quoted;
                quote = vc;
            } else {
                state = Unquoted;
            }
            p = v + 1;  // the value's first character is not looked at again
            continue;
        }
        ++p;
    }
    return p;
}

[[gnu::always_inline]] inline bool equalsAt(CharsView t, long p, CharsView name, CompareMode mode) {
    if (p < 1 || static_cast<std::size_t>(p - 1) + name.size() > t.size()) return false;
    for (std::size_t k = 0; k < name.size(); ++k)
        if (!text::sameChar(t[static_cast<std::size_t>(p - 1) + k], name[k], mode)) return false;
    return true;
}

// Whether the name at p is `name`, as the markup reader compares attribute names.
inline bool nameAt(CharsView t, long p, CharsView name) {
    return p >= 1 && static_cast<std::size_t>(p - 1) + name.size() <= t.size() &&
           text::sameName(t.substr(static_cast<std::size_t>(p - 1), name.size()), name);
}

}  // namespace


long FindWhiteSpace(CharsView t, long start) {
    long p = std::max(1L, start);
    while (p <= text::len(t) && !isWhite(text::at(t, p))) ++p;
    return p;
}

bool IsTagAt(long position, CharsView t, CharsView name) {
    requirePosition(position);
    if (text::at(t, position) != '<') return false;
    const std::size_t from = static_cast<std::size_t>(position);
    if (from + name.size() > t.size() || !text::sameName(t.substr(from, name.size()), name)) return false;
    long after = position + 1 + static_cast<long>(name.size());
    return after > text::len(t) || isDelimiter(text::at(t, after));
}

Chars GetTagName(long position, CharsView t) {
    requirePosition(position);
    if (text::at(t, position) != '<') return Chars();
    long s = position + 1;
    if (text::at(t, s) == '/') ++s;
    while (s <= text::len(t) && !isDelimiter(text::at(t, s))) ++s;
    return text::mid(t, position + 1, s - position - 1);
}

Chars GetTagToken(long position, CharsView t) { return Chars(TagTokenAt(position, t)); }

CharsView TagTokenAt(long position, CharsView t) {
    requirePosition(position);
    if (text::at(t, position) != '<') return CharsView();
    long s = position + 1;
    while (s <= text::len(t)) {
        char32_t c = text::at(t, s);
        if (c == '/') {
            if (text::at(t, s + 1) == '>') break;
            ++s;
            continue;
        }
        if (isDelimiter(c)) break;
        ++s;
    }
    // As text::mid clips it.
    const std::size_t from = static_cast<std::size_t>(position);
    if (from >= t.size()) return CharsView();
    return t.substr(from, std::min(static_cast<std::size_t>(s - position - 1), t.size() - from));
}

long FindStartTag(long start, CharsView t, CharsView name, long limit) {
    requirePosition(start);
    while (start <= limit || limit == 0) {
        long p = text::find(t, U"<", start);
        if (p == 0) return 0;
        if (IsTagAt(p, t, name)) return p;
        start = p + 1;
    }
    return 0;
}

// The first end tag `endTag` ("</name>") at or after `start`, its name compared as IsTagAt compares
// it; 0 when none.
static long findEndTag(CharsView t, CharsView endTag, long start) {
    for (long p = text::find(t, U"</", start); p > 0; p = text::find(t, U"</", p + 1)) {
        const std::size_t from = static_cast<std::size_t>(p - 1);
        if (from + endTag.size() <= t.size() && text::sameName(t.substr(from, endTag.size()), endTag)) return p;
    }
    return 0;
}

long FindMatchingEndTag(long position, CharsView t, CharsView name) {
    requirePosition(position);
    Chars endTag = U"</" + Chars(name) + U">";
    long e = findEndTag(t, endTag, position + 1);
    if (e == 0) return 0;
    long s = FindStartTag(position + 1, t, name, e);
    long depth = 1;
    while (depth > 0) {
        if (s > 0 && s < e) {
            ++depth;
            s = FindStartTag(s + 1, t, name, 0);
        } else if (e > 0) {
            --depth;
            if (depth > 0) e = findEndTag(t, endTag, e + 1);
        } else {
            return 0;
        }
    }
    return e;
}

long FindTagEnd(long position, CharsView t) {
    requirePosition(position);
    const long L = text::len(t);
    if (L < position + 2) return 0;
    if (L >= position + 7 && equalsAt(t, position, U"<!--", CompareMode::Binary)) {
        long f = text::find(t, U"-->", position + 4);
        return f ? f + 2 : 0;
    }
    if (L >= position + 5 && equalsAt(t, position, U"<![", CompareMode::Binary)) {
        long f = text::find(t, U"]>", position + 3);
        return f ? f + 1 : 0;
    }
    if (text::at(t, position) != '<') return 0;
    bool stopped = false;
    // The last character is never tested: without a ">" before it the scan ends there anyway.
    return valueScan(t, position + 1, L - 1, [&](long p) { return text::at(t, p) == '>' ? kStop : kNext; }, stopped);
}

long FindTagClose(long position, CharsView t, long& kind) {
    const long L = text::len(t);
    kind = 1;
    bool stopped = false;
    long p = valueScan(t, std::max(position + 1, 1L), L - 1,
                       [&](long q) { return text::at(t, q) == '>' ? kStop : kNext; }, stopped);
    if (!stopped) {
        if (p == L && text::at(t, L) == '>')
            stopped = true;
        else
            return L + 1;
    }
    kind = text::at(t, p - 1) == '/' ? 2 : 1;
    return p;
}

long NextTagStart(long position, CharsView t) {
    requirePosition(position);
    if (text::at(t, position) == '<') {
        position = FindTagEnd(position, t);
        if (position == 0) return 0;
    }
    bool stopped = false;
    long p = valueScan(t, position + 1, text::len(t) - 1, [&](long q) { return text::at(t, q) == '<' ? kStop : kNext; }, stopped);
    return stopped ? p : 0;
}

long FindAttributeName(long tagPosition, CharsView t, CharsView name) {
    requirePosition(tagPosition);
    if (name.empty()) return 0;
    const long n = static_cast<long>(name.size());
    long found = 0;
    bool stopped = false;
    const char32_t first = text::nameFolded(name[0]);
    valueScan(
        t, tagPosition, text::len(t) - 1,
        [&](long p) -> long {
            // The first character decides most places without the whole comparison.
            if (text::nameFolded(text::at(t, p)) == first && nameAt(t, p, name)) {
                char32_t after = text::at(t, p + n);
                if (isWhite(text::at(t, p - 1)) && (after == '=' || isWhite(after))) {
                    found = p;
                    return kStop;
                }
                return p + n + 1;  // the character after a rejected name is passed over
            }
            if (text::at(t, p) == '>') return kStop;
            return kNext;
        },
        stopped);
    return found;
}

namespace {

// White space, "=" or ">": what ends a run of a name's characters for AttributeNames.
constexpr auto kNameStops = [] {
    std::array<bool, 128> stops{};
    for (char32_t c = 0; c < stops.size(); ++c) stops[c] = isWhite(c) || c == '=' || c == '>';
    return stops;
}();
bool isNameStop(char32_t c) { return c < kNameStops.size() ? kNameStops[c] : isWhite(c); }

}  // namespace

AttributeNames::AttributeNames(CharsView t, long tagPosition) : t_(t), tagPosition_(tagPosition) {
    requirePosition(tagPosition);
    // FindAttributeName's scan when it matches no name (valueScan's, written out: it runs once
    // per tag of a page). Of the places its test looks at, the ones after white space (where a
    // name is taken) and the "=" and ">" (where a passed-over name would change what follows).
    marks_.reserve(32);  // a placeholder's start tag has about twenty
    const long n = text::len(t), last = n - 1;
    auto at = [&](long p) { return t[static_cast<std::size_t>(p - 1)]; };
    // Whether the character before p is white space, carried along the scan.
    bool afterWhite = tagPosition > 1 && tagPosition - 1 <= n && isWhite(at(tagPosition - 1));
    for (long p = tagPosition; p <= last;) {
        const char32_t c = at(p);
        const bool word = afterWhite;
        if (c == '=' || c == '>' || word)
            marks_.push_back({p, c, word ? text::nameFolded(c) : 0, c != '=' && c != '>' ? 0 : p > 1 ? text::nameFolded(at(p - 1)) : 0, word});
        if (c == '>') break;
        if (c != '=') {
            afterWhite = isWhite(c);
            ++p;
            // The rest of a name: no place of the search's among its characters.
            if (!afterWhite)
                while (p <= last && !isNameStop(at(p))) ++p;
            continue;
        }
        long v = p + 1;
        while (v <= n && isWhite(at(v))) ++v;
        const char32_t opening = v <= n ? at(v) : 0;
        // The value's first character is not looked at again; a quoted value ends after its
        // closing quote, another before the "/", ">" or white space that ends it.
        p = v + 1;
        if (isQuote(opening)) {
            // Past the closing quote, or past the end where none stands before the last character.
            const std::size_t close = t.find(opening, static_cast<std::size_t>(p - 1));
            p = close != CharsView::npos && static_cast<long>(close) + 1 <= last ? static_cast<long>(close) + 2
                                                                                 : std::max(p, last + 1) + 1;
        } else {
            while (p <= last && !(at(p) == '/' || at(p) == '>' || isWhite(at(p)))) ++p;
        }
        afterWhite = p > 1 && p - 1 <= n && isWhite(at(p - 1));
    }
}

long AttributeNames::find(CharsView name) const {
    // A name of other characters than these could open a value, close the tag or end one.
    const bool plain = !name.empty() && std::none_of(name.begin(), name.end(), [](char32_t c) {
        return c == '=' || c == '>' || c == '/' || isQuote(c) || isWhite(c) || c == 0;
    });
    if (!plain) return FindAttributeName(tagPosition_, t_, name);
    const long n = static_cast<long>(name.size());
    const char32_t first = text::nameFolded(name.front()), last = text::nameFolded(name.back());
    // Every mark lies inside the text; a name is compared whole only where its first (or last)
    // character stands.
    for (const Mark& mark : marks_) {
        const long q = mark.at;
        if (mark.word && mark.here == first) {
            // What follows decides before the whole name is compared: a name followed by
            // anything else is passed over either way.
            const char32_t after = text::at(t_, q + n);
            const bool ends = after == '=' || isWhite(after);
            if ((ends || after == '>') && nameAt(t_, q, name)) {
                if (ends) return q;
                // A name taken for another's start and passed over: the search steps over the
                // character after it too, which matters where that is a ">".
                return FindAttributeName(tagPosition_, t_, name);
            }
        }
        if (mark.c == '=' || mark.c == '>') {
            // The name right before an "=" or ">" that the search passed over with it (no white
            // space before it) changes where the values are: the search itself answers there.
            if (q - n >= tagPosition_ && mark.before == last && nameAt(t_, q - n, name))
                return FindAttributeName(tagPosition_, t_, name);
            if (mark.c == '>') return 0;
        }
    }
    return 0;
}

bool AttributeValueAfterName(long tagPosition, CharsView t, long namePosition, long nameLength, long& valueStart,
                             long& valueLength, bool& quoted) {
    valueStart = 0;
    valueLength = 0;
    quoted = false;
    if (namePosition == 0) return false;
    // The name search stops at the tag's close already when it starts at the tag's "<".
    if (text::at(t, tagPosition) != '<') {
        long kind = 1;
        long c = FindTagClose(tagPosition, t, kind);
        if (c > 0 && c < namePosition) return false;
    }
    // A bare attribute (nowrap) has no value: the "=" must be the next thing after the name, not
    // the "=" of an attribute that follows it.
    const long eq = SkipWhiteSpace(t, namePosition + nameLength);
    if (text::at(t, eq) != '=') return false;
    valueStart = eq + 1;
    AttributeValueExtent(valueStart, t, valueLength, quoted);
    return true;
}

CharsView AttributeValueViewAt(long tagPosition, CharsView t, long namePosition, long nameLength) {
    long s = 0, l = 0;
    bool q = false;
    if (!AttributeValueAfterName(tagPosition, t, namePosition, nameLength, s, l, q)) return CharsView();
    if (s < 1 || static_cast<std::size_t>(s) > t.size()) return CharsView();
    CharsView v = t.substr(static_cast<std::size_t>(s - 1), static_cast<std::size_t>(std::max(l, 0L)));
    if (q) v = v.size() >= 2 ? v.substr(1, v.size() - 2) : CharsView();
    return v;
}

Chars AttributeValueAt(long tagPosition, CharsView t, long namePosition, long nameLength) {
    // The value is copied once, without its quotes.
    return Chars(AttributeValueViewAt(tagPosition, t, namePosition, nameLength));
}

void AttributeValueExtent(long& start, CharsView t, long& length, bool& quoted) {
    const long L = text::len(t);
    start = SkipWhiteSpace(t, start);
    const char32_t c = text::at(t, start);
    long end = 0;
    quoted = false;
    if (isQuote(c)) {
        const std::size_t at = t.find(c, static_cast<std::size_t>(start));
        const long close = at == CharsView::npos ? 0 : static_cast<long>(at) + 1;
        if (close) {
            quoted = true;
            end = close;
        }
    } else {
        long w = modStringFunctions::FindFirstOf(start, t, U" \r\n\t");
        long kind = 1;
        long tc = FindTagClose(start, t, kind);
        if (kind == 2) --tc;
        if (w > 0) end = (tc != 0 ? std::min(w, tc) : w) - 1;
    }
    if (end == 0) {
        long kind = 1;
        long tc = FindTagClose(start, t, kind);
        if (!isQuote(c)) {
            end = tc > L ? L : (kind == 2 ? tc - 2 : tc - 1);
        } else {
            // An unclosed quote: the value runs to the ">" and keeps its opening quote.
            quoted = false;
            end = std::min(tc, L);
        }
    }
    length = std::max(0L, end - start + 1);
}

bool FindAttributeValue(long tagPosition, CharsView t, CharsView name, long& valueStart, long& valueLength,
                        bool& quoted) {
    const long n = FindAttributeName(tagPosition, t, name);
    return AttributeValueAfterName(tagPosition, t, n, static_cast<long>(name.size()), valueStart, valueLength, quoted);
}

Chars GetAttribute(CharsView t, CharsView name, long tagPosition) {
    return AttributeValueAt(tagPosition, t, FindAttributeName(tagPosition, t, name), static_cast<long>(name.size()));
}

Chars QuoteValue(CharsView v) {
    if (!v.empty() && isQuote(v.front()) && isQuote(v.back())) return Chars(v);
    if (v.find('"') == CharsView::npos) return U"\"" + Chars(v) + U"\"";
    if (v.find('\'') != CharsView::npos) {
        Chars w(v);
        std::replace(w.begin(), w.end(), U'"', U'\'');
        return U"\"" + w + U"\"";
    }
    return U"'" + Chars(v) + U"'";
}

Chars FormatAttribute(CharsView name, CharsView value) {
    Chars v(value);
    long count = 0;
    modStringFunctions::ReplaceAll(v, U"&", U"&amp;", false, count, CompareMode::Binary, true);
    return U" " + text::lower(name) + U"=" + QuoteValue(v);
}

void SetAttribute(Chars& t, CharsView name, CharsView value, long tagPosition) {
    Chars q = QuoteValue(value);
    long s = 0, l = 0;
    bool quoted = false;
    if (FindAttributeValue(tagPosition, t, name, s, l, quoted)) {
        t.replace(static_cast<std::size_t>(s - 1), static_cast<std::size_t>(l), q);
        return;
    }
    long kind = 1;
    long c = FindTagClose(tagPosition, t, kind);
    long insertAt = kind == 2 ? c - 1 : c;
    Chars attr = FormatAttribute(name, q);
    if (insertAt > text::len(t) || insertAt < 1)
        t += attr;
    else
        t.insert(static_cast<std::size_t>(insertAt - 1), attr);
}

bool RemoveAttribute(Chars& t, CharsView name, long tagPosition) {
    long s = 0, l = 0;
    bool q = false;
    if (!FindAttributeValue(tagPosition, t, name, s, l, q)) return false;
    long n = FindAttributeName(tagPosition, t, name);
    long last = s + l - 1;
    t.erase(static_cast<std::size_t>(n - 1), static_cast<std::size_t>(std::max(0L, last - n + 1)));
    return true;
}

long SkipAttribute(long position, CharsView t) {
    const long L = text::len(t);
    if (position > L) return position;
    bool seenEquals = false, stopped = false;
    long p = valueScan(
        t, position + 1, L,
        [&](long q) {
            char32_t c = text::at(t, q);
            if (seenEquals && isWhite(c)) return kStop;
            if (c == '=') seenEquals = true;
            return kNext;
        },
        stopped);
    if (stopped) return p;
    return position == L ? L + 1 : L;
}

}  // namespace scrivane::htmlscan
