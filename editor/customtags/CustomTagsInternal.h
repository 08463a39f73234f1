// CustomTagsInternal.h - what the files of the custom-tag collection share: one text as the
// passes walk it, and the placeholder attribute names and literals.
#pragma once

#include <array>
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "editor/foundation/ParseHtmlInternal.h"
#include "editor/foundation/StringFunctions.h"
#include "editor/foundation/TextChars.h"

namespace scrivane::customtags {

// One text of a pass: its characters, 1-based, which the tag scanner reads as they are.
struct Markup {
    explicit Markup(std::string_view utf8);
    explicit Markup(Chars characters);
    // What is kept of the text's tags points into its characters.
    Markup(const Markup&) = delete;
    Markup& operator=(const Markup&) = delete;

    long len() const { return static_cast<long>(c.size()); }
    char32_t at(long p) const { return text::at(c, p); }
    // The characters from `from` up to, not including, `to`, clipped to the text.
    Chars slice(long from, long to) const;
    // The same characters as a view into the text.
    CharsView view(long from, long to) const;
    // The first `ch` at or after `from`; 0 when none.
    long find(char32_t ch, long from) const {
        if (from < 1 || from > len()) return 0;
        const std::size_t at = text::findChar(c, ch, static_cast<std::size_t>(from - 1));
        return at == Chars::npos ? 0 : static_cast<long>(at) + 1;
    }

    // The "</name>" that closes the start tag at `position` (any case, nesting counted, none of
    // the tags inside the start tag itself), as the editor's HTML string helpers find it; 0 when
    // none. A script's text is no markup: tags of other names inside a script are not counted.
    // The places of a name's tags are found once per text, so that a pass over many elements
    // stays linear.
    long matchingEnd(long position, CharsView name) const;
    static constexpr std::size_t kShortText = 1024;
    // The "</script>" that ends the script whose start tag is at `position`, as matchingEnd reads
    // scripts (in order, a browser's way: "<script/x>" starts one too); 0 when none starts there.
    long scriptEndAt(long position) const;
    // The first BODY start tag at or after `from` among the tags the text holds read in order, as
    // the passes walk them: none in a script's text ("<script></head><body>" holds none, as a
    // browser reads it), a comment or another tag ("<?x="<body>"?>"); 0 when none.
    long bodyTagFrom(long from) const;

    // The tag scanner's end of the tag at `position` (scannerTagEnd), found once per position.
    long tagEnd(long position) const;
    // Whether `what` stands at `p`, any case.
    bool sameAt(long p, CharsView what) const;
    // Whether `what` stands at `p`, compared as tag names are (IsTagAt).
    bool sameNameAt(long p, CharsView what) const;
    // Whether the text holds "ctagfields" in any case, as attribute names are compared: without
    // it no placeholder of the text has attribute fields.
    bool mayHoldFields() const;

    Chars c;

    // The reading of the tag at `p` (its text `tag`) for the names of its attributes, made once.
    const htmlscan::AttributeNames& namesAt(long p, CharsView tag) const;
    // The value of the attribute `name` of the tag at `p` as last read and kept (a view into
    // `c`), if it is among the few kept: the restore pass asks the same names of one
    // placeholder again and again.
    const CharsView* keptAttribute(long p, CharsView name) const;
    void keepAttribute(long p, CharsView name, CharsView value) const;

private:
    struct Places {
        std::vector<long> starts, ends;
        std::vector<long> closes;  // by start: the end that closes it in the list's order, 0 for none
        std::vector<std::uint32_t> nextEnds;  // by start: the index of the first end after it
    };
    // The end that closes the start `k` of `places`; -1 where a place stands inside its own tag.
    long closeOf(const Places& places, std::size_t k) const;
    const Places& placesOf(CharsView name) const;
    Places findPlaces(const Chars& key, CharsView name) const;
    const std::vector<long>& openers() const;  // every "<" of the text
    long matchIn(const Places& places, long position) const;
    bool inScript(long p) const;
    const std::vector<std::pair<long, long>>& scripts() const;
    void walkInOrder() const;
    mutable std::unordered_map<Chars, Places> places_;
    // The "<"s by the folded character after them, and the "</"s by the folded one after those:
    // where a start or an end tag of a name may stand.
    struct Initials {
        struct Index {
            std::array<std::vector<long>, 128> ascii;
            std::unordered_map<char32_t, std::vector<long>> other;
            const std::vector<long>& of(char32_t folded) const;
            std::vector<long>& at(char32_t folded);
        };
        Index starts, ends;
    };
    void readInitials() const;
    mutable std::unique_ptr<Initials> initials_;
    mutable std::array<std::pair<Chars, const Places*>, 8> recentPlaces_{};
    mutable Chars placesKey_;
    mutable std::size_t nextRecent_ = 0;
    mutable std::vector<std::pair<long, long>> scripts_;  // a script's start tag and its end tag
    mutable std::vector<long> tagsInOrder_;               // the tags met reading the text in order
    mutable bool scriptsFound_ = false;
    mutable bool orderWalked_ = false;
    mutable std::vector<long> openers_;
    mutable bool openersFound_ = false;
    mutable int fieldsMarker_ = -1;

    // What the passes ask of the same tag again and again, kept once found (the text does not
    // change): the tag scanner's end of the tag at a "<", and the tag's reading for the names of
    // its attributes. A long text keeps them by its "<"s, in the order they stand; a short one
    // (a placeholder read back, a content on its own) holds few tags and keeps them in the order
    // asked.
    long openerIndex(long position) const;  // -1 where no "<" stands
    // By stretch of kOpenerStretch characters: the index of the first "<" at or after its start.
    static constexpr std::size_t kOpenerStretch = 64;
    mutable std::vector<std::uint32_t> openerStretches_;
    // The "<" asked last, and its index: the passes ask one tag's questions one after another.
    mutable long lastOpener_ = 0, lastOpenerIndex_ = -1;
    mutable std::vector<long> tagEnds_;     // by "<", -1 where not found yet
    mutable std::vector<std::pair<long, long>> fewTagEnds_;
    mutable std::vector<std::int32_t> namesIndex_;  // by "<": the place in names_, -1 where not made yet
    // Views into `c`; made on first use, as a deque allocates even empty.
    mutable std::optional<std::deque<htmlscan::AttributeNames>> names_;
    mutable std::vector<std::pair<long, std::size_t>> fewNames_;
    struct KeptAttribute {
        long p = 0;
        std::array<char32_t, 16> name{};
        std::size_t size = 0;
        CharsView value;
    };
    mutable std::array<KeptAttribute, 8> keptAttributes_{};
    mutable std::size_t nextKept_ = 0;
};

inline constexpr std::string_view kSafeClass = "Safe Tag";
inline constexpr std::string_view kServerBlockName = "NVLANGSRVR";
inline constexpr std::u32string_view kServerBlockOpener = U"&nbsp;<!-- ";
inline constexpr std::u32string_view kServerBlockCloser = U" -->";
// What the box of an element without content holds in the editing view (see ctagfill).
inline constexpr std::u32string_view kFiller = U"&nbsp;";

// What follows a "<" that makes it markup: a name (letters, "_", ":" or any character beyond
// ASCII), an end tag, a declaration, a processing instruction or a server block. "a <= b" or
// "x<5" is text.
inline bool opensMarkup(char32_t c) {
    return (c >= U'a' && c <= U'z') || (c >= U'A' && c <= U'Z') || c == U'_' || c == U':' || c >= 0x80 || c == U'/' ||
           c == U'!' || c == U'?' || c == U'%';
}

// The end of the tag at `position` as the tag scanner finds it: its ">" (of "-->" for a comment,
// of "]>" for a "<![" section that has one, else the first ">" as for any tag), past the text for
// a tag without end, 0 when none starts there. Both passes end the markup they walk there, so
// every other reading of a text's tags (scripts, empty paragraphs) ends them there too.
long scannerTagEnd(CharsView c, long position);

// White space as the editor's string helpers see it (blank, CR, LF, TAB, form feed, U+200B).
inline bool white(char32_t c) { return modStringFunctions::IsWhiteSpaceChar(c); }

// A blank to the tag scanner: a control character, a space, a no-break space or another Unicode
// space.
inline bool scannerBlank(char32_t c) {
    return c < 20 || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 || (c >= 0x2000 && c <= 0x200A) ||
           c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F || c == 0x3000;
}

// How a tag's attribute text ends, read as the scanner reads values: nothing, a quoted value's
// closing quote, an "=" that opens no value, or anything else (a name, an unquoted value).
enum class AttributesEnd { Empty, Quote, BareEquals, Other };

inline AttributesEnd attributesEnd(CharsView attributes) {
    enum { Outside, Quoted, Unquoted } state = Outside;
    char32_t quote = 0;
    bool closedQuote = false;  // the last character read closed a quoted value
    std::size_t last = attributes.size();
    while (last > 0 && scannerBlank(attributes[last - 1])) --last;
    if (last == 0) return AttributesEnd::Empty;
    for (std::size_t p = 0; p < last; ++p) {
        const char32_t c = attributes[p];
        closedQuote = false;
        if (state == Quoted) {
            if (c == quote) state = Outside, closedQuote = true;
            continue;
        }
        if (state == Unquoted) {
            if (c != U'/' && c != U'>' && !scannerBlank(c)) continue;
            state = Outside;
        }
        if (c != U'=') continue;
        std::size_t v = p + 1;
        while (v < attributes.size() && scannerBlank(attributes[v])) ++v;
        if (v == attributes.size()) return AttributesEnd::BareEquals;
        quote = attributes[v];
        state = quote == U'"' || quote == U'\'' ? Quoted : Unquoted;
        p = v;
    }
    return closedQuote ? AttributesEnd::Quote : AttributesEnd::Other;
}

// Whether a tag's attribute text ends in an "=" that opens no value: the source closed the tag
// with "/>" right after it ("b=/>"). Written with a bare ">" there, the tag scanner would take
// the ">" for the value's first character and read the text after it into the tag.
inline bool endsInBareEquals(CharsView attributes) { return attributesEnd(attributes) == AttributesEnd::BareEquals; }

// Whether a BODY start tag (any case) stands at `at`; "<BODYX" is none.
inline bool isBodyTagAt(CharsView c, long at) {
    static constexpr CharsView kBody = U"<BODY";
    if (at < 1 || static_cast<std::size_t>(at - 1) + kBody.size() > c.size()) return false;
    for (std::size_t k = 0; k < kBody.size(); ++k)
        if (!text::sameChar(c[static_cast<std::size_t>(at - 1) + k], kBody[k], CompareMode::Text)) return false;
    const char32_t after = text::at(c, at + 5);
    return after == 0 || after == U'>' || after == U'/' || after == U' ' || after == U'\r' || after == U'\n' ||
           after == U'\t';
}

// Whether a name, lowered as LCase lowers it, is "script"; an ASCII name without the copy.
inline bool isScriptName(std::string_view name) {
    for (char c : name)
        if (static_cast<unsigned char>(c) >= 0x80) return platform::vb::LCase(name) == "script";
    if (name.size() != 6) return false;
    for (std::size_t k = 0; k < 6; ++k)
        if ((name[k] >= 'A' && name[k] <= 'Z' ? name[k] + 32 : name[k]) != "script"[k]) return false;
    return true;
}

inline Chars chars(std::string_view utf8) { return text::toChars(utf8); }
inline std::string utf8(CharsView c) { return text::toUtf8(c); }
// "</name>", appended to `t`.
inline void appendEndTag(Chars& t, std::string_view name) {
    t += U"</";
    text::appendChars(t, name);
    t += U'>';
}
inline Chars endTag(std::string_view name) {
    Chars t;
    t.reserve(name.size() + 3);
    appendEndTag(t, name);
    return t;
}
inline Chars lowerChars(CharsView c) { return text::lower(c); }
inline Chars upperChars(CharsView c) { return text::upper(c); }

}  // namespace scrivane::customtags
