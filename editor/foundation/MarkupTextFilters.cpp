// MarkupTextFilters.cpp - the service's filters over HTML text: attribute removal, the editing
// component's baggage, empty and adjacent FONT/SPAN/STYLE elements, style sizes to attributes.
#include "editor/foundation/DOMFilterService.h"
#include "editor/foundation/FilterHtml.h"
#include "editor/foundation/ParseHtml.h"
#include "editor/foundation/ParseHtmlInternal.h"
#include "editor/foundation/StringFunctions.h"
#include "platform/com/PassedOver.h"
#include "platform/vb/Strings.h"

namespace scrivane {
namespace {

// The like-operator of the language runtime: "*" any run, "?" one character, "#" one digit,
// "[abc]", "[a-z]" and "[!abc]" one character of (or not of) a list.
bool like(CharsView s, CharsView p) {
    // `starP` is the pattern index just after the last "*" met and `starS` the text index where
    // matching after it began. On a mismatch the star takes one more character and the rest is
    // tried again. With "abcb" against "*b", the "b" at index 1 matches but text is left over, so
    // the star grows until the last "b" matches and the answer is true.
    std::size_t si = 0, pi = 0, starP = CharsView::npos, starS = 0;
    auto matchOne = [&](std::size_t& pp, char32_t c) -> bool {
        char32_t pc = p[pp];
        if (pc == U'?') return ++pp, true;
        if (pc == U'#') return ++pp, c >= U'0' && c <= U'9';
        if (pc == U'[') {
            std::size_t end = p.find(U']', pp + 1);
            // A "[" without a closing "]" stands for itself.
            if (end == CharsView::npos) return ++pp, c == U'[';
            bool negate = pp + 1 < end && p[pp + 1] == U'!';
            bool hit = false;
            for (std::size_t k = pp + 1 + (negate ? 1 : 0); k < end; ++k) {
                // A hyphen makes a range only with a character after it inside the list, so "[a-]"
                // matches "a" or "-".
                if (k + 2 < end && p[k + 1] == U'-') {
                    if (c >= p[k] && c <= p[k + 2]) hit = true;
                    k += 2;
                } else if (p[k] == c) {
                    hit = true;
                }
            }
            pp = end + 1;
            return hit != negate;
        }
        return ++pp, pc == c;
    };
    while (si < s.size()) {
        if (pi < p.size() && p[pi] == U'*') {
            starP = ++pi;
            starS = si;
            continue;
        }
        std::size_t save = pi;
        if (pi < p.size() && matchOne(pi, s[si])) {
            ++si;
            continue;
        }
        pi = save;
        if (starP == CharsView::npos) return false;
        pi = starP;
        si = ++starS;
    }
    while (pi < p.size() && p[pi] == U'*') ++pi;
    return pi == p.size();
}

bool isWhiteSpace(char32_t c) { return modStringFunctions::IsWhiteSpaceChar(c); }

}  // namespace

// Scans the text once with a small state machine (in a tag, in a value, quoted or not) and cuts
// each matching attribute out on the spot. An empty pattern removes the attribute whatever its
// value; otherwise the value, without its quotes, must match. Both sides are lowered first, so
// case does not count. An empty name, or one the text nowhere holds, leaves `html` untouched.
void CDOMFilterService::FilterAttribute(std::string& html, const std::string& attributeName, const std::string& pattern) {
    Chars t = text::toChars(html);
    const Chars name = text::lower(text::toChars(attributeName));
    const long L = text::len(name);
    const Chars pat = text::lower(text::toChars(platform::vb::Trim(pattern)));
    const bool hasPattern = !pat.empty();
    if (L == 0) return;
    // A text that nowhere holds the name has nothing to remove.
    if (text::find(t, name, 1, CompareMode::Text) == 0) return;
    auto nameAt = [&](long at) {
        if (at + L - 1 > text::len(t)) return false;
        for (long k = 0; k < L; ++k)
            if (!text::sameChar(text::at(t, at + k), name[static_cast<std::size_t>(k)], CompareMode::Text)) return false;
        return true;
    };
    // The scan starts as though inside a tag, so what stands ahead of the first angle bracket is
    // examined too.
    bool inTag = true, inValue = false, quoted = false;
    char32_t q = 0;
    long p = 0;
    long steps = 0;
    while (p + 1 < text::len(t)) {
        ++p;
        if (++steps % 51 == 0) update();
        char32_t c = text::at(t, p);
        if (!inValue) {
            if (c == U'<') inTag = true;
            else if (c == U'>') inTag = false;
        }
        if (!inTag) continue;
        if (inValue) {
            // A quoted value ends only at the quote that opened it, so a ">" or an attribute name
            // inside the quotes is not taken for markup.
            if (quoted ? c == q : (c == U'/' || c == U'>' || isWhiteSpace(c))) inValue = false;
        } else if (c == U'=') {
            p = htmlscan::SkipWhiteSpace(t, p + 1);
            q = text::at(t, p);
            quoted = q == U'\'' || q == U'"';
            inValue = true;
        }
        if (inValue) continue;
        c = text::at(t, p);
        // A ">" that ends an unquoted value was still part of the value at the test above, so the
        // end of the tag has to be noted here.
        if (c == U'>') inTag = false;
        if (!nameAt(p)) continue;
        char32_t after = text::at(t, p + L);
        // The name must stand alone: white space before it and "=", white space, "/" or ">" after
        // it. Without this, DESIGNTIMESP would also be cut out of a longer name such as
        // DESIGNTIMESPX.
        bool boundary = isWhiteSpace(text::at(t, p - 1)) && (after == U'=' || isWhiteSpace(after) || after == U'/' || after == U'>');
        if (!boundary) {
            p += L - 1;
            continue;
        }
        // The cut starts at the white space before the name, so that removing an attribute does
        // not leave a double gap.
        long cut = p - 1;
        p = htmlscan::SkipWhiteSpace(t, p + L);
        long endPos = p;
        bool hasValue = text::at(t, p) == U'=';
        if (hasValue) {
            long valueStart = htmlscan::SkipWhiteSpace(t, p + 1);
            long length = 0;
            bool valueQuoted = false;
            htmlscan::AttributeValueExtent(valueStart, t, length, valueQuoted);
            // The pattern is tested only where there is a value; an attribute without one is
            // removed whatever the pattern.
            if (hasPattern) {
                Chars value = text::mid(t, valueStart, length);
                if (valueQuoted && value.size() >= 2) value = value.substr(1, value.size() - 2);
                else if (valueQuoted && !value.empty()) value = value.substr(1);
                if (!like(text::lower(value), pat)) {
                    // Stops on the last character of the kept value; the loop's increment then
                    // goes on right behind it.
                    p = valueStart + length - 1;
                    continue;
                }
            }
            endPos = valueStart + length;
        }
        Chars rest = text::mid(t, endPos);
        // Without a value, the skip to a possible "=" has already passed the white space after the
        // name, so one space is put back: removing "a" from "<P a b=2>" gives "<P b=2>" and not
        // "<Pb=2>". After a value the following white space is still in `rest`.
        t = text::mid(t, 1, cut - 1) + (hasValue ? Chars() : Chars(U" ")) + rest;
        // Steps back to just before the cut, so an attribute that directly follows the removed one
        // is examined too.
        p = cut - 1;
    }
    html = text::toUtf8(t);
}

// The steps shared by both baggage filters. The empty patterns remove the two design-time
// attributes whatever their values.
void CDOMFilterService::filterDhtmlSteps(std::string& html) {
    update();
    FilterAttribute(html, "DESIGNTIMESP", "");
    FilterAttribute(html, "DESIGNTIMEURL", "");
    long count = 0;
    modStringFunctions::RemoveText(html, "TRIEDITCOMMENT-", "TRIEDITPRECOMMENT-", false, count);
}

// The tags are searched for as whole literals, version number included, so each further spelling
// needs its own entry in the list.
void CDOMFilterService::removeGeneratorMeta(std::string& html) {
    static const char* metas[] = {"<META NAME=\"GENERATOR\" Content=\"Microsoft DHTML Editing Control\">",
                                  "<META content=\"MSHTML 5.00.3103.1000\" name=GENERATOR>",
                                  "<META content=\"MSHTML 5.00.2920.0\" name=GENERATOR>"};
    for (const char* meta : metas) {
        long count = 0;
        modStringFunctions::RemoveText(html, meta, "", false, count, CompareMode::Text);
    }
}

void CDOMFilterService::FilterDhtmlBaggage(std::string& html) {
    filterDhtmlSteps(html);
    removeGeneratorMeta(html);
}

// Unprotecting comes before the generator tags are looked for, so the search runs over the
// unprotected text.
void CDOMFilterService::FilterSourceHtml(std::string& html) {
    filterDhtmlSteps(html);
    UnprotectHtml(html);
    removeGeneratorMeta(html);
}

// Removes elements with nothing between their tags and joins neighbours whose start tags are
// identical, working on one character copy that is written back at the end.
void CDOMFilterService::FilterEmptyAndAdjacentTags(std::string& html) {
    static const Chars names[] = {U"FONT", U"SPAN", U"STYLE"};
    Chars t = text::toChars(html);
    // Each pass either shortens the text or stops, so passes end.
    for (long changes = 1; changes > 0;) {
        // One removal can make another possible: in "<FONT><SPAN></SPAN></FONT>" the FONT is not
        // empty when its turn comes, but it is after the SPAN has gone, and the next pass removes
        // it.
        changes = 0;
        for (const Chars& T : names) {
            // A failure ends the work on this tag name for the pass; changes already made stay,
            // and the next name still gets its turn.
            try {
                Chars previousStart;
                long previousEndEnd = 0;
                long pos = 1;
                while (true) {
                    update();
                    pos = htmlscan::FindStartTag(pos, t, T, 0);
                    update();
                    if (pos == 0) break;
                    long tagEnd = htmlscan::FindTagEnd(pos, t);
                    if (tagEnd == 0) break;
                    const Chars endTag = U"</" + T + U">";
                    long endPos = htmlscan::FindMatchingEndTag(pos, t, T);
                    // A start tag without a matching end tag stops the pass for this name, so
                    // later tags of the name are not reached.
                    if (endPos == 0) break;
                    long endEnd = endPos + text::len(endTag) - 1;
                    Chars startTag = text::mid(t, pos, tagEnd - pos + 1);
                    // An empty element with an id or dir value is kept.
                    bool keeps = !htmlscan::GetAttribute(startTag, U"id", 1).empty() ||
                                 !htmlscan::GetAttribute(startTag, U"dir", 1).empty();
                    if (tagEnd + 1 == endPos && !keeps) {
                        t.erase(static_cast<std::size_t>(pos - 1), static_cast<std::size_t>(endEnd - pos + 1));
                        ++changes;
                        // `pos` stays where it is, because the text behind the removed element has
                        // moved up to it.
                        continue;
                    }
                    // Neighbours are joined only when nothing stands between them and the start
                    // tags agree character for character, attributes and case included.
                    if (previousEndEnd == pos - 1 && !previousStart.empty() && previousStart == startTag) {
                        long removeFrom = pos - text::len(endTag);  // the previous end tag
                        long removeLen = tagEnd - removeFrom + 1;
                        // Takes out the previous end tag and this start tag in one piece. In
                        // "<SPAN>a</SPAN><SPAN>b</SPAN>" `pos` is 15 and `tagEnd` 20, so 13
                        // characters go from position 8, leaving "<SPAN>ab</SPAN>".
                        t.erase(static_cast<std::size_t>(removeFrom - 1), static_cast<std::size_t>(removeLen));
                        ++changes;
                        tagEnd = removeFrom - 1;
                        // The end tag lies behind the removed piece and moves up by its length; in
                        // the example `endPos` goes from 22 to 9. The adjacency test for the next
                        // element relies on the corrected `endEnd`.
                        endPos -= removeLen;
                        endEnd -= removeLen;
                    }
                    previousStart = startTag;
                    previousEndEnd = endEnd;
                    // Goes on just inside the element and not behind it, so nested elements of the
                    // same name are visited too.
                    pos = tagEnd + 1;
                }
            } catch (...) {
                platform::com::passOver("the remaining tags are left as they are");
            }
        }
    }
    html = text::toUtf8(t);
}

void CDOMFilterService::FilterStyleToAttributes(std::string& html) {
    try {
        modFilterHtml::StyleSizesToAttributes(html);
    } catch (...) {
        platform::com::passOver("the style sizes are left in the style");
    }
}

}  // namespace scrivane
