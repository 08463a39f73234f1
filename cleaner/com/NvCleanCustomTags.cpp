// NvCleanCustomTags.cpp - the scans of the tag scanner over the characters of a text.
#include "cleaner/com/NvCleanCustomTags.h"

#include "cleaner/com/ComSupport.h"
#include "platform/com/NoCase.h"
#include "platform/vb/Conversions.h"
#include "platform/vb/Utf8.h"

namespace scrivane::cleaner::com {

using platform::com::Variant;

namespace {

// Scans markup by character position, without building a tree, to find tags, their ends, names and
// attributes, and to judge whether a page holds tags that need protection. A Scan wraps the
// decoded text or the caller's own characters, startPosition settles where to begin, and helpers
// in the unnamed namespace do the work for both kinds of input. Positions count characters, not
// bytes, and start at 1, which leaves 0 free to mean "nothing found". No state is kept between
// calls, so they may come in any order. Calls by name have their arguments converted and end in
// the same methods.
constexpr std::string_view kKnownTags =
    "|P|BR|DIV|FONT|SPAN|B|STRONG|I|EM|A|IMG|TABLE|TBODY|TD|TFOOT|TH|THEAD|TR|TT|U|LI|UL|OL|CENTER|APPLET|PARAM|"
    "OBJECT|AREA|EMBED|STYLE|SCRIPT|BDO|BIG|BLOCKQUOTE|BUTTON|ABBR|ACRONYM|ADDRESS|CAPTION|CITE|CODE|COL|COLGROUP|"
    "COMMENT|DD|DEL|DFN|DIR|DL|DT|FIELDSET|H1|H2|H3|H4|H5|H6|HR|INS|ISINDEX|KBD|LABEL|LEGEND|LINK|LISTING|MAP|"
    "MARQUEE|MENU|META|PLAINTEXT|PRE|Q|S|SAMP|SELECT|SMALL|STRIKE|SUB|SUP|FORM|INPUT|TEXTAREA|OPTGROUP|OPTION|FRAME|"
    "FRAMESET|IFRAME|HTML|HEAD|TITLE|BODY|BGSOUND|BASE|BASEFONT|NOBR|NOFRAMES|NOSCRIPT|VAR|WBR|XMP|XML|";
// A name here makes hasUnprotectedTags answer yes although, NEXTID apart, it is also in
// kKnownTags.
constexpr std::string_view kNeverUnprotected =
    "|CAPTION|TITLE|HEAD|META|LINK|ISINDEX|BASEFONT|BASE|NEXTID|STYLE|BGSOUND|EMBED|SCRIPT|OBJECT|APPLET|PARAM|";
// The search for it is case-sensitive. The overload for decoded characters spells the marker in a
// literal of its own, so the two must change together.
constexpr std::string_view kProtectionMarker = "ctagnomen";

std::string_view uptoZero(std::string_view text) {
    std::size_t z = text.find('\0');
    return z == std::string_view::npos ? text : text.substr(0, z);
}

// Zero counts as blank too, which matters for the caller's own characters, since those are not cut
// at a zero.
bool isBlank(char32_t c) {
    return c < 20 || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 || (c >= 0x2000 && c <= 0x200A) ||
           c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F || c == 0x3000;
}

// The bars make the match whole: "B" is sought as "|B|" and so does not hit "|BR|". Letter case
// counts, so the name must come in capitals, as tagName gives it.
bool inList(std::string_view list, std::string_view name) {
    std::string key = "|" + std::string(name) + "|";
    return list.find(key) != std::string_view::npos;
}

// The characters of one text, addressed by 1-based positions: decoded from UTF-8 up to the first
// zero character, or the caller's characters as they are.
class Scan {
public:
    explicit Scan(std::string_view text) : own_(platform::vb::utf8::decode(uptoZero(text))), chars_(own_.data(), own_.size()) {}
    // Only a view is kept here and own_ stays empty, so the caller's characters must outlive the
    // Scan.
    explicit Scan(std::u32string_view chars) : chars_(chars) {}

    int length() const { return static_cast<int>(chars_.size()); }
    // There is no range check: p must lie between 1 and length().
    char32_t at(int p) const { return chars_[static_cast<std::size_t>(p - 1)]; }
    // The length is tested before the next character is read, so a "/" in last place is no close.
    bool isSlashClose(int p) const { return at(p) == '/' && p < length() && at(p + 1) == '>'; }

    // The first test keeps the comparison inside the text: with 5 characters and p = 3, a
    // three-character s still fits, a longer one does not.
    bool startsWith(int p, std::string_view s) const {
        if (p - 1 + static_cast<int>(s.size()) > length()) return false;
        for (std::size_t k = 0; k < s.size(); ++k)
            if (at(p + static_cast<int>(k)) != static_cast<unsigned char>(s[k])) return false;
        return true;
    }
    // A start behind the end is allowed and gives 0, which NextTagName relies on when endOfTag
    // answers length() + 1.
    int find(std::string_view s, int from) const {
        for (int p = from; p - 1 + static_cast<int>(s.size()) <= length(); ++p)
            if (startsWith(p, s)) return p;
        return 0;
    }

    // The next "<" outside a value, from p; the tag state starts on when "<" stands at p.
    int nextTagStart(int p) const {
        const int L = length();
        // In <a title="a<b">x<i> a scan from 1 passes the "<" at 12, since a value is open there,
        // and answers 17.
        bool inTag = at(p) == '<';
        bool open = false, quoted = false;
        char32_t quote = ' ';
        // Starting one past p means a "<" at p is never the answer, so a caller can pass the last
        // hit to get the next one.
        for (int i = p + 1;; ++i) {
            if (i > L) return 0;
            char32_t c = at(i);
            if (inTag) {
                if (open) {
                    if (quoted ? c == quote : (isBlank(c) || c == '>' || c == '/')) open = false;
                } else if (c == '=') {
                    // The blanks after "=" are passed; the character reached opens the value.
                    for (++i; i <= L && isBlank(at(i)); ++i) {}
                    if (i > L) return 0;
                    quote = at(i);
                    quoted = quote == '"' || quote == '\'';
                    open = true;
                    continue;
                }
            }
            if (c == '<' && !open) return i;
            if (!open && !quoted && c == '>') inTag = false;
        }
    }

    // The next start tag after p: end tags (a "<" whose next non-blank is "/") are passed over.
    int nextStartTag(int p) const {
        // An end tag's own "<" becomes the new start. In a</b><i> from 1 the first hit is 2, a "/"
        // follows, and the next round gives 6.
        for (;;) {
            p = nextTagStart(p);
            if (!p) return 0;
            int k = p + 1;
            while (k <= length() && isBlank(at(k))) ++k;
            // A "<" with nothing but blanks after it up to the end of the text is not passed over;
            // it is returned as a start.
            if (k <= length() && at(k) == '/') continue;
            return p;
        }
    }

    // Gives the position of the closing ">", 0 when no tag can be read at p, or length() + 1 when
    // the tag never closes. In <a b=">"> the ">" at 7 lies inside the value, so the answer is 9.
    int endOfTag(int p) const {
        const int L = length();
        // Even the shortest tag, such as <b>, needs three characters from p on.
        if (L < p + 2) return 0;
        // A comment ends at "-->" whatever ">" or quotes it holds; f is the first dash, so the ">"
        // is at f + 2. Without a "-->" the text is read on as an ordinary tag.
        if (L >= p + 7 && startsWith(p, "<!--"))
            if (int f = find("-->", p)) return f + 2;
        if (L >= p + 5 && startsWith(p, "<!["))
            if (int f = find("]>", p)) return f + 1;
        if (at(p) != '<') return 0;
        const char32_t* c = chars_.data() - 1 + p;  // c[k] is at(p + k)
        const int n = L - p;                         // the characters after the "<"
        for (int k = 1; k <= n;) {
            // Outside a value: up to an "=" that opens one or the ">" that ends the tag.
            while (k <= n && c[k] != '=' && c[k] != '>') ++k;
            if (k > n) break;
            if (c[k] == '>') return p + k;
            // The blanks after "=" are passed; the character reached opens the value and is not
            // read again.
            for (++k; k <= n && isBlank(c[k]); ++k) {}
            if (k > n) break;
            const char32_t quote = c[k++];
            if (quote == '"' || quote == '\'') {
                // Nothing but the closing quote counts inside a quoted value.
                while (k <= n && c[k] != quote) ++k;
                // Steps past the closing quote. If there was none, k is already beyond n, the loop
                // ends, and the tag counts as unclosed.
                ++k;
            } else {
                // An unquoted value ends at a blank, "/" or ">"; a ">" ends the tag there too.
                while (k <= n && !(isBlank(c[k]) || c[k] == '>' || c[k] == '/')) ++k;
                if (k <= n && c[k] == '>') return p + k;
                ++k;
            }
        }
        // One past the end rather than 0 keeps an unclosed tag apart from no tag at all.
        return L + 1;
    }

    // Reads the name in capitals, passing blanks after the "<", so "< br/>" gives "BR". An end tag
    // gives an empty name, because its "/" stops the reading at once.
    std::string tagName(int p) const {
        int i = p;
        if (i <= length() && at(i) == '<') ++i;
        while (i <= length() && isBlank(at(i))) ++i;
        std::string name;
        // At most 128 characters are taken; a longer name is cut there.
        for (int n = 0; n < 128 && i <= length(); ++n, ++i) {
            char32_t c = at(i);
            if (isBlank(c) || c == '/' || c == '>') break;
            // Only a to z are raised; other letters stay as written, which is enough for the lists
            // above.
            if (c >= 'a' && c <= 'z') c -= 32;
            platform::vb::utf8::append(name, c);
        }
        return name;
    }

    std::string slice(int from, int to) const {  // [from, to)
        std::string out;
        for (int i = from; i < to; ++i) platform::vb::utf8::append(out, at(i));
        return out;
    }

private:
    // Must stay declared before chars_: members are initialised in this order, and chars_ is built
    // from own_'s data. A copied Scan would still view the first one's buffer, so the helpers take
    // it by reference.
    std::vector<char32_t> own_;
    std::u32string_view chars_;
};

// 0 becomes 1; a position outside the text gives nothing to scan.
bool startPosition(const Scan& s, std::int32_t& p) {
    if (p == 0) p = 1;
    // A yes means at(p) may be read. An empty text always gives a no, as its length is 0.
    return p >= 1 && p <= s.length();
}

}  // namespace

std::string NvCleanCustomTags::ProtectTags(Text) const { return {}; }
std::string NvCleanCustomTags::UnprotectTags(Text) const { return {}; }
std::int32_t NvCleanCustomTags::FindEndTag(Text, std::int32_t, Text) const { return 0; }

namespace {

std::int32_t nextTagElement(const Scan& s, std::int32_t p) {
    if (!startPosition(s, p)) return 0;
    // A "<" at p itself counts here, unlike in nextTagStart: "<b>" from 1 gives 1, and "a<b>" from
    // 1 gives 2.
    return s.at(p) == '<' ? p : s.nextTagStart(p);
}

// Gives the first position from p, in the direction asked, that is not blank, or 0 when only
// blanks are left. Going back, p itself runs down to 0; going forward, the end of the text has to
// be turned into 0.
std::int32_t skipTagSpaces(const Scan& s, std::int32_t p, bool back) {
    if (!startPosition(s, p)) return 0;
    if (back) {
        while (p >= 1 && isBlank(s.at(p))) --p;
        return p;
    }
    while (p <= s.length() && isBlank(s.at(p))) ++p;
    return p > s.length() ? 0 : p;
}

std::int32_t findEndOfTag(const Scan& s, std::int32_t p) {
    if (!startPosition(s, p)) return 0;
    return s.endOfTag(p);
}

std::string extractElementAttributes(const Scan& s, std::int32_t p, NvCleanCustomTags::Text skipAttrs,
                                     NvCleanCustomTags::Text delimText);
bool hasUnprotectedTags(const Scan& s);

}  // namespace

std::int32_t NvCleanCustomTags::NextTagElement(Text html, std::int32_t p) const {
    if (!html) return 0;
    return nextTagElement(Scan(*html), p);
}

std::int32_t NvCleanCustomTags::SkipTagSpaces(Text html, std::int32_t p, bool back) const {
    if (!html) return 0;
    return skipTagSpaces(Scan(*html), p, back);
}

// Leaves the tag at p, then gives the position of the first non-blank after the next "<": for
// <a><b> from 1 the tag ends at 3, the next "<" is at 4, and the answer is 5. Before an end tag
// that is the position of its "/". A p that does not stand on a "<" gives 0.
std::int32_t NvCleanCustomTags::NextTagName(Text html, std::int32_t p) const {
    if (!html) return 0;
    Scan s(*html);
    if (!startPosition(s, p)) return 0;
    int end = s.endOfTag(p);
    if (!end) return 0;
    int open = s.find("<", end);
    if (!open) return 0;
    int r = open + 1;
    while (r <= s.length() && isBlank(s.at(r))) ++r;
    return r > s.length() ? 0 : r;
}

std::int32_t NvCleanCustomTags::FindEndOfTag(Text html, std::int32_t p) const {
    if (!html) return 0;
    return findEndOfTag(Scan(*html), p);
}

std::string NvCleanCustomTags::ExtractElementAttributes(Text html, std::int32_t p, Text skipAttrs, Text delimText) const {
    if (!html) return {};
    return extractElementAttributes(Scan(*html), p, skipAttrs, delimText);
}

namespace {

// Copies the attributes of the tag at p in their order, leaving out those named in skipAttrs.
// Values keep their quotes. For <p a=1 b=2 c=3> with "b" skipped the result is a=1 c=3, and with
// the delimiter "|" it is a|1|c|3.
std::string extractElementAttributes(const Scan& s, std::int32_t p, NvCleanCustomTags::Text skipAttrs,
                                     NvCleanCustomTags::Text delimText) {
    if (!startPosition(s, p) || s.at(p) != '<') return {};
    const int L = s.length();
    int end = s.endOfTag(p);
    // The first position no longer read: the closing ">", or one past the text when the end was
    // not found.
    const int limit = (end == 0 || end > L) ? L + 1 : end;

    // Passes the tag name and the blanks behind it; a tag without attributes, such as <br>,
    // reaches the limit and gives an empty text.
    int i = p + 1;
    while (i < limit && !isBlank(s.at(i)) && s.at(i) != '>') ++i;
    while (i < limit && isBlank(s.at(i))) ++i;
    if (i >= limit) return {};

    // A "|" in first place belongs to the first name; empty names are dropped.
    std::vector<std::string> skip;
    std::string_view list = skipAttrs ? uptoZero(*skipAttrs) : std::string_view();
    for (std::size_t from = 0; from < list.size();) {
        // For "|a||b" this yields "|a" (the search starts at 1), then an empty name that is
        // dropped, then "b".
        std::size_t bar = list.find('|', from == 0 ? 1 : from);
        std::string_view name = list.substr(from, bar == std::string_view::npos ? std::string_view::npos : bar - from);
        if (!name.empty()) skip.emplace_back(name);
        if (bar == std::string_view::npos) break;
        from = bar + 1;
    }
    std::string delimiter;
    if (delimText) {
        std::string_view d = uptoZero(*delimText);
        if (!d.empty()) {
            std::size_t pos = 0;
            // Only the first character of the delimiter text is used, so ";x" works as ";". An
            // absent or empty text leaves the delimiter empty, which stands for " " between
            // attributes and "=" before values.
            platform::vb::utf8::append(delimiter, platform::vb::utf8::next(d, pos));
        }
    }

    std::string out;
    bool anyKept = false;
    bool gap = false;  // a blank stood since the last kept attribute
    while (i < limit) {
        while (i < limit && isBlank(s.at(i))) {
            ++i;
            gap = true;
        }
        // "/>" ends the attributes, while a lone "/" is read as part of a name.
        if (i >= limit || s.at(i) == '>' || s.isSlashClose(i)) break;
        const int nameStart = i;
        while (i < limit && !isBlank(s.at(i)) && s.at(i) != '=' && s.at(i) != '>' && !s.isSlashClose(i)) ++i;
        std::string name = s.slice(nameStart, i);
        // Looks past blanks for an "=" without moving i. If there is none, the next round reads
        // those blanks again and so notes the gap before the next attribute.
        int j = i;
        while (j < limit && isBlank(s.at(j))) ++j;
        bool hasValue = false;
        std::string value;
        if (j < limit && s.at(j) == '=') {
            hasValue = true;
            for (++j; j < limit && isBlank(s.at(j)); ++j) {}
            if (j < limit) {
                const int valueStart = j;
                char32_t quote = s.at(j++);
                if (quote == '"' || quote == '\'') {
                    while (j < limit && s.at(j) != quote) ++j;
                    if (j < limit) ++j;
                } else {
                    while (j < limit && !isBlank(s.at(j)) && s.at(j) != '>' && !s.isSlashClose(j)) ++j;
                }
                // The slice includes the quotes. An unquoted value keeps its inner slashes, so
                // src=a/b.gif comes out whole.
                value = s.slice(valueStart, j);
            }
            i = j;
        }
        if (name.empty() && !hasValue) {
            ++i;
            continue;
        }
        bool skipped = false;
        for (const std::string& k : skip)
            if (platform::com::iequals(k, name)) skipped = true;
        // Leaves anyKept and gap as they are, so the blank before a left-out attribute still
        // separates its neighbours.
        if (skipped) continue;
        // Attributes that touch in the source stay touching: a="1"b=2 comes out unchanged, with no
        // delimiter put between them.
        if (anyKept && gap) out += delimiter.empty() ? " " : delimiter;
        out += name;
        if (hasValue) {
            // The delimiter replaces the "=" as well, so a set delimiter gives names and values in
            // one flat list.
            out += delimiter.empty() ? "=" : delimiter;
            out += value;
        }
        anyKept = true;
        gap = false;
    }
    return out;
}

}  // namespace

bool NvCleanCustomTags::HasUnprotectedTags(Text html) const {
    if (!html) return false;
    return hasUnprotectedTags(Scan(*html));
}

namespace {

// Looks for a start tag in the body that is unknown or in kNeverUnprotected. A fragment counts as
// body from its first tag; a page that opens with HTML, ?XML or !DOCTYPE counts only from its BODY
// tag, so the TITLE in its head does not matter, whereas <p><title> gives a yes.
bool hasUnprotectedTags(const Scan& s) {
    if (s.length() == 0) return false;
    bool inBody = true, examined = false;
    // nextStartTag never returns its own starting position, so a "<" in first place has to be
    // taken directly.
    for (int tag = s.at(1) == '<' ? 1 : s.nextStartTag(1); tag; tag = s.nextStartTag(tag)) {
        std::string name = s.tagName(tag);
        // Only the first tag examined can switch the body off. In <p><html><foo> the P has settled
        // it, so HTML is checked as a body tag and FOO gives the yes.
        if (!examined && inBody && (name == "HTML" || name == "?XML" || name == "!DOCTYPE")) {
            inBody = false;
            examined = true;
        }
        if (name == "BODY") inBody = true;
        if (inBody) {
            // Comments, declarations and processing instructions are in neither list; without this
            // test they would count as unknown tags.
            const bool special = !name.empty() && (name[0] == '!' || name[0] == '?');
            if ((!special && !inList(kKnownTags, name)) || inList(kNeverUnprotected, name)) return true;
            examined = true;
        }
    }
    return false;
}

}  // namespace

bool NvCleanCustomTags::HasProtectedTags(Text html) const {
    // A search over bytes is enough because the marker is plain ASCII. A marker behind a zero
    // character is not seen.
    return html && uptoZero(*html).find(kProtectionMarker) != std::string_view::npos;
}

// The same scans on the caller's characters, read whole.

std::int32_t NvCleanCustomTags::NextTagElement(std::u32string_view chars, std::int32_t p) const {
    // No null test is needed: an empty view has length 0, and startPosition turns it down.
    return nextTagElement(Scan(chars), p);
}

std::int32_t NvCleanCustomTags::SkipTagSpaces(std::u32string_view chars, std::int32_t p, bool back) const {
    return skipTagSpaces(Scan(chars), p, back);
}

std::int32_t NvCleanCustomTags::FindEndOfTag(std::u32string_view chars, std::int32_t p) const {
    return findEndOfTag(Scan(chars), p);
}

std::string NvCleanCustomTags::ExtractElementAttributes(std::u32string_view chars, std::int32_t p, Text skipAttrs,
                                                        Text delimText) const {
    return extractElementAttributes(Scan(chars), p, skipAttrs, delimText);
}

bool NvCleanCustomTags::HasUnprotectedTags(std::u32string_view chars) const { return hasUnprotectedTags(Scan(chars)); }

bool NvCleanCustomTags::HasProtectedTags(std::u32string_view chars) const {
    // Unlike the text overload, this also finds a marker behind a zero character.
    return chars.find(U"ctagnomen") != std::u32string_view::npos;
}

// Late-bound face

namespace {

// Keeps "no text" apart from "empty text": a missing or Null argument gives no value, an Empty one
// gives "", and a number is converted, so 12 becomes "12".
std::optional<std::string> textArg(const std::vector<Variant>& args, std::size_t i) {
    const Variant& v = Argument(args, i);
    // Argument answers Empty for a missing index too, so the index is tested as well to tell the
    // two apart.
    if (i >= args.size() || v.isNull()) return std::nullopt;
    return v.isEmpty() ? std::string() : platform::vb::CStr(v);
}

// The string passed in has to last as long as the result is used; in call, a temporary lives until
// the whole expression, method included, is done.
NvCleanCustomTags::Text view(const std::optional<std::string>& s) {
    return s ? NvCleanCustomTags::Text(*s) : std::nullopt;
}

// The scans' yes is 1, not the language's True (-1); the value holds no Boolean that could be 1,
// so it is a whole number.
Variant yesNo(bool yes) { return Variant(static_cast<std::int16_t>(yes ? 1 : 0)); }

}  // namespace

Variant NvCleanCustomTags::get(std::string_view name) {
    if (platform::com::iequals(name, "TagRules")) return {};
    // Any other name runs as a call without arguments, so a scan read like a property answers as
    // for a missing text: NextTagElement gives 0.
    std::vector<Variant> none;
    return call(name, none);
}

void NvCleanCustomTags::put(std::string_view name, const Variant& value) {
    // Writing TagRules is accepted and has no effect, which matches reading it as Empty.
    if (platform::com::iequals(name, "TagRules")) return;
    Dispatch::put(name, value);
}

// Matches names without regard to case and converts the arguments by place. Surplus arguments are
// ignored by the scans, and an unknown name goes on to the base class.
Variant NvCleanCustomTags::call(std::string_view name, std::vector<Variant>& args) {
    using platform::com::iequals;
    auto text = [&](std::size_t i) { return textArg(args, i); };
    // A missing position is read as Empty, becomes 0, and startPosition then makes it 1, so
    // leaving it out scans from the beginning.
    auto position = [&](std::size_t i) { return platform::vb::CLng(Argument(args, i)); };
    if (iequals(name, "ProtectTags")) return Variant(ProtectTags(view(text(0))));
    if (iequals(name, "UnprotectTags")) return Variant(UnprotectTags(view(text(0))));
    if (iequals(name, "TagRules")) return {};
    if (iequals(name, "NextTagElement")) return Variant(NextTagElement(view(text(0)), position(1)));
    if (iequals(name, "SkipTagSpaces"))
        return Variant(SkipTagSpaces(view(text(0)), position(1), platform::vb::CBool(Argument(args, 2))));
    if (iequals(name, "NextTagName")) return Variant(NextTagName(view(text(0)), position(1)));
    if (iequals(name, "FindEndOfTag")) return Variant(FindEndOfTag(view(text(0)), position(1)));
    if (iequals(name, "ExtractElementAttributes")) {
        auto html = text(0), skip = text(2), delim = text(3);
        return Variant(ExtractElementAttributes(view(html), position(1), view(skip), view(delim)));
    }
    if (iequals(name, "FindEndTag")) return Variant(FindEndTag(view(text(0)), position(1), view(text(2))));
    if (iequals(name, "HasUnprotectedTags")) return yesNo(HasUnprotectedTags(view(text(0))));
    if (iequals(name, "HasProtectedTags")) return yesNo(HasProtectedTags(view(text(0))));
    return Dispatch::call(name, args);
}

}  // namespace scrivane::cleaner::com
