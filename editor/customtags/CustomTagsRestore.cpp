// CustomTagsRestore.cpp - the restore pass: every placeholder back into the markup it stands
// for, everything else copied through; and the measuring of placeholders that the protect pass
// and the editing document's occurrence finder share.
#include "editor/customtags/CustomTagsColl.h"

#include <optional>
#include <utility>
#include <vector>

#include "cleaner/com/NvCleanCustomTags.h"
#include "editor/customtags/CustomTagsInternal.h"
#include "editor/foundation/ParseHtmlInternal.h"
#include "platform/dom/Entities.h"
#include "platform/vb/Conversions.h"

namespace scrivane {

using customtags::chars;
using customtags::lowerChars;
using customtags::Markup;
using customtags::utf8;
using customtags::white;

namespace {

bool onlyWhiteBefore(const Markup& m, long from, long to) {
    for (long p = from; p < to; ++p)
        if (!white(m.at(p))) return false;
    return true;
}

CharsView token(const Markup& m, long p) { return p > 0 ? htmlscan::TagTokenAt(p, m.c) : CharsView(); }
// Whether the token of the tag at `p` is the name `name`, as the markup reader compares names.
bool tokenIs(const Markup& m, long p, CharsView name) {
    return p > 0 && text::sameName(htmlscan::TagTokenAt(p, m.c), name);
}
long matchingEnd(long p, const Markup& m, CharsView name) { return m.matchingEnd(p, name); }

// Raw text whose placeholder holds it exactly as written, and that is copied back unread.
bool keptVerbatim(const CCustomTag& tag) {
    return tag.TagType() == 4 || customtags::isScriptName(tag.TagName());
}

bool equalsNoCase(const Chars& text, std::size_t at, CharsView what) {
    if (at + what.size() > text.size()) return false;
    for (std::size_t k = 0; k < what.size(); ++k)
        if (!text::sameChar(text[at + k], what[k], CompareMode::Text)) return false;
    return true;
}

// Whether markup from `from` up to `to` (positions from 1) is one no-break space, with blanks
// around it at most: the filler protecting gave an empty element's box, however the view wrote it.
bool onlyFiller(const Markup& m, long from, long to) {
    auto blank = [](char32_t c) { return c == U' ' || c == U'\r' || c == U'\n' || c == U'\t'; };
    while (from < to && blank(m.at(from))) ++from;
    while (to > from && blank(m.at(to - 1))) --to;
    if (to - from == 1) return m.at(from) == 0xA0;
    const CharsView entity = m.view(from, to);
    return text::lowerIs(entity, U"&nbsp;") || text::lowerIs(entity, U"&#160;") || text::lowerIs(entity, U"&#xa0;");
}

// Whether markup from `from` up to `to` (positions from 1) holds a placeholder.
bool holdsPlaceholder(const Markup& m, long from, long to) {
    for (long p = from; p < to; ++p)
        if (equalsNoCase(m.c, static_cast<std::size_t>(p - 1), U"ctagnomen")) return true;
    return false;
}

}  // namespace

CharsView CCustomTagsColl::TagAttribute(const Markup& m, CharsView name, long p) const {
    if (p <= 0) return CharsView();
    if (const CharsView* kept = m.keptAttribute(p, name)) return *kept;
    const CharsView value = ReadTagAttribute(m, name, p);
    m.keepAttribute(p, name, value);
    return value;
}

CharsView CCustomTagsColl::ReadTagAttribute(const Markup& m, CharsView name, long p) const {
    // Read inside the tag as the scanner ends it: the attribute reader's own idea of where a value
    // ends (control characters are no blanks to it) would otherwise find a placeholder's
    // attributes in the markup after a tag left as written.
    const long end = TagEndAt(p, m);
    if (end < p || end > m.len())
        return htmlscan::AttributeValueViewAt(p, m.c, htmlscan::FindAttributeName(p, m.c, name),
                                              static_cast<long>(name.size()));
    const CharsView tag = CharsView(m.c).substr(static_cast<std::size_t>(p - 1), static_cast<std::size_t>(end - p + 1));
    // A value follows an "=": a tag without one (most of a page's) has no attribute to give.
    if (tag.find(U'=') == CharsView::npos) return CharsView();
    // The tag is read once for the names of all the attributes asked of it.
    return htmlscan::AttributeValueViewAt(1, tag, m.namesAt(p, tag).find(name), static_cast<long>(name.size()));
}

std::string CCustomTagsColl::UnprotectHtml(const std::string& html) {
    const Markup m(html);
    return utf8(WholePass([&] { return UnprotectMarkup(m, 1, 0, false); }));
}

Chars CCustomTagsColl::UnprotectMarkup(const Markup& m, long start, long stop, bool seenFirstTag) {
    if (!scanner_ || skipXml_) return m.c;
    // Placeholders nested past all measure stay as they are (protecting makes none so deep).
    if (restoreDepth_ >= 2 * kDeepestNesting) {
        const long to = stop == 0 ? m.len() + 1 : stop;
        restoreReached_ = std::max(restoreReached_, to);
        return stop == 0 ? m.c : m.slice(start > 0 ? start : 1, to);
    }
    const DepthGuard deeper(restoreDepth_);
    long i = start > 0 ? start : 1;
    const long from = i;
    long limit = stop;
    if (stop == 0) {
        if (!definesKnownTags_ && !scanner_->HasProtectedTags(m.c)) return m.c;
        limit = m.len() + 1;
        restoreReached_ = 0;
    }
    Chars out;
    out.reserve(static_cast<std::size_t>(std::max(limit - i, 0L)));
    auto reached = [&](long to) { restoreReached_ = std::max(restoreReached_, to); };
    // The elements whose content the walk is in where it stands, innermost last: walked in this
    // loop, stretch by stretch, so that their nesting takes no room on the stack.
    struct Open {
        CCustomTag tag;
        long limit;
    };
    std::vector<Open> open;
    // After an element's content: its end tag, and the walk goes on after it.
    auto closeElement = [&](const CCustomTag& tag) {
        // A plain element's end tag that its content already wrote (misnested markup) is not
        // written twice.
        if (tag.TagType() != -1 || tag.EndTagStart == tag.TagStart || restoreReached_ <= tag.EndTagStart)
            WriteUnprotectedTagEnd(tag, m, out);
        i = std::max(tag.ElementEnd, restoreReached_);
        if (i <= tag.TagStart) i = tag.TagStart + 1;
        reached(i);
    };
    for (;;) {
    while (i < limit) {
        while (i < limit && white(m.at(i))) out += m.at(i++);
        if (i >= limit) break;
        const CharsView name = token(m, i);
        // "a <= b" and the like are text.
        if (name.empty() || !customtags::opensMarkup(name[0])) {
            const long lt = m.find(U'<', i + 1);
            const long to = lt > 0 && lt < limit ? lt : limit;
            out += m.view(i, to);
            i = to;
            reached(i);
            continue;
        }
        update();
        if (!seenFirstTag) {
            const std::string uname = platform::vb::UCase(utf8(name));
            const bool declaration = name[0] == U'?' || (name[0] == U'!' && (name.size() < 2 || name[1] != U'-'));
            // Without a BODY the text is read on, so that no placeholder stays in it.
            const long body = declaration || uname == "HTML" ? m.bodyTagFrom(from) : 0;
            // A head the protect pass read as text of a fragment (after its own BODY start tag)
            // holds placeholders: it is read on like the rest.
            if (body > 0 && !holdsPlaceholder(m, from, body)) {
                out = m.slice(from, body);
                i = body;
                seenFirstTag = true;
                reached(i);
                continue;
            }
            if (uname == "BODY" && onlyWhiteBefore(m, from, i)) {
                // The whole tag as the scanner ends it, as protecting copied it: the editor's own
                // tag end scan ends it earlier where a zero character stands in a value.
                const long end = TagEndAt(i, m);
                if (end > 0 && end <= m.len() && m.at(end) == U'>') {
                    i = htmlscan::SkipWhiteSpace(m.c, end + 1);
                    seenFirstTag = true;
                    reached(i);
                    continue;
                }
            }
            seenFirstTag = true;
        }
        // A server block is a placeholder only as one: one left as written is copied up to its
        // "%>", as protecting measured it, whatever the tag scanner would read on in its quotes.
        if (name[0] == U'%') {
            const long close = text::find(m.c, U"%>", i + 2);
            const long to = close > 0 ? close + 2 : limit;
            out += m.view(i, to);
            i = to;
            reached(i);
            continue;
        }
        // A start tag read as a script's although its name token is another ("<script/x>"):
        // protecting left it and the script's text as written, up to the script's end tag.
        if (!text::lowerIs(name, U"script")) {
            if (const long close = m.scriptEndAt(i)) {
                out += m.view(i, close + 9);
                i = close + 9;
                reached(i);
                continue;
            }
        }
        const CharsView nomen = TagAttribute(m, U"ctagnomen", i);
        CCustomTag occurrence;
        bool made = true;
        if (nomen.empty()) {
            made = NewOccurrence(occurrence, utf8(name), true, false);
            // Markup without ctagnomen is no placeholder, whatever kind its name has.
            if (made) occurrence.TagType(-1);
        } else {
            std::string kindName = utf8(nomen);
            // The kinds cannot be asked: the placeholder is read as a plain one.
            if (!NewOccurrence(occurrence, kindName, false, false)) ApplyDefaultTagSettings(&occurrence, true);
            if (kindName != customtags::kServerBlockName) occurrence.TagName(std::move(kindName));
            const CharsView type = TagAttribute(m, U"ctagtype", i);
            if (!type.empty()) occurrence.TagType(static_cast<int>(platform::vb::Val(utf8(type))));
        }
        if (!made || !MeasurePlaceholder(occurrence, m, i)) {
            const long end = htmlscan::FindTagEnd(i, m.c);
            const long to = end > 0 ? end + 1 : m.len() + 1;
            out += m.view(i, to);
            i = to;
            reached(i);
            continue;
        }
        CCustomTag& tag = occurrence;
        if (tag.TagType() == -1 && (stop != 0 || !open.empty()) && tag.EndTagStart != tag.TagStart && tag.ElementEnd > limit) {
            // A plain element whose end tag lies past the stretch (an element left open in a
            // placeholder's content) ends with the stretch: the walk goes on inside it, so that
            // nothing of the placeholder around it is read as its content.
            WriteUnprotectedTagStart(tag, m, out);
            i = tag.StartTagEnd + 1;
            reached(i);
            continue;
        }
        const long contentEnd = tag.ContentStart + tag.ContentLength;
        WriteUnprotectedTagStart(tag, m, out);
        if (tag.TagType() == 0) {
            // No content.
        } else if (!nomen.empty() && !TagAttribute(m, U"ctagfill", i).empty() && onlyFiller(m, tag.ContentStart, contentEnd)) {
            // The box of an element without content, as protecting filled it: still empty.
            reached(contentEnd);
        } else if (keptVerbatim(tag) || (tag.TagType() == -1 && text::lowerIs(name, U"script"))) {
            out += m.view(tag.ContentStart, contentEnd);
            reached(contentEnd);
        } else if (tag.TagType() == 1) {
            const long saved = restoreReached_;
            out += UnprotectMarkup(Markup(m.slice(tag.ContentStart, contentEnd)), 1, 0, seenFirstTag);
            restoreReached_ = saved;
        } else {
            // The content where it stands is walked next.
            i = tag.ContentStart;
            open.push_back(Open{std::move(occurrence), limit});
            limit = contentEnd;
            continue;
        }
        closeElement(tag);
    }
    if (open.empty()) break;
    limit = open.back().limit;
    closeElement(open.back().tag);
    open.pop_back();
    }
    if (from <= 1) RemoveEmptyParagraphs(out, from);
    return out;
}

bool CCustomTagsColl::MeasurePlaceholder(CCustomTag& tag, const Markup& m, long position) const {
    tag.ResetOccurrence();
    tag.TagStart = SkipSpacesAt(m, position, false);
    tag.AttrSourcePos = tag.TagStart;
    tag.EndInPlaceholder = true;
    if (tag.TagStart <= 0 || m.at(tag.TagStart) != U'<') return false;
    const CharsView name = token(m, tag.TagStart);
    tag.OccurrenceType = static_cast<std::int16_t>(tag.TagType());
    if (tag.TagType() == 4) {
        // The block's text stands in a comment after a no-break space, which writers of the
        // document give as "&nbsp;", "&#160;" or the character itself.
        const long open = TagEndAt(tag.TagStart, m);
        const long close = matchingEnd(tag.TagStart, m, name);
        long from = open > 0 ? open + 1 : 0, to = close > 0 ? close - 1 : 0;
        auto ascii = [](char32_t c) { return c == U' ' || c == U'\r' || c == U'\n' || c == U'\t'; };
        while (from > 0 && from < close && ascii(m.at(from))) ++from;
        if (from > 0 && m.at(from) == 0xA0) {
            ++from;
        } else if (from > 0) {
            const CharsView entity = m.view(from, from + 6);
            from = text::lowerIs(entity, U"&nbsp;") || text::lowerIs(entity, U"&#160;") || text::lowerIs(entity, U"&#xa0;")
                       ? from + 6
                       : 0;
        }
        if (from > 0 && m.view(from, from + 4) == U"<!--") {
            from += 4;
            if (m.at(from) == U' ') ++from;
        } else {
            from = 0;
        }
        while (to > 0 && ascii(m.at(to))) --to;
        if (to > 2 && m.view(to - 2, to + 1) == U"-->") {
            to -= 2;
            if (m.at(to - 1) == U' ' && to - 1 >= from) --to;
        } else {
            to = 0;
        }
        if (from == 0 || to < from) {
            // Not the shape of a server block: the start tag is kept as it stands.
            tag.TagType(-1);
            tag.OccurrenceType = -1;
            tag.TagName(utf8(name));
            tag.StartTagEnd = open > 0 && open <= m.len() ? open : m.len();
            tag.EndTagStart = tag.TagStart;
            tag.ElementEnd = tag.StartTagEnd + 1;
            tag.InnerStart = tag.ElementEnd;
            ClearContentBounds(tag);
            return true;
        }
        tag.StartTagEnd = from - 1;
        tag.EndTagStart = to;
        tag.ElementEnd = TagEndAt(close, m) + 1;
        tag.InnerStart = from;
        SetContentBounds(tag);
        return true;
    }
    if (tag.TagType() != -1 && TagAttribute(m, U"ctagend", tag.TagStart) == U"empty") {
        tag.OccurrenceType = 0;
        tag.TagType(0);
    }
    tag.StartTagEnd = FindPlaceholderOpenEnd(tag, m, name, tag.TagStart);
    if (tag.StartTagEnd <= 0) {
        ExtendToTextEnd(tag, m);
        return true;
    }
    if (tag.TagType() == -1) tag.TagName(utf8(name));
    tag.EndTagStart = FindPlaceholderCloseStart(tag, m, name, tag.TagStart);
    if (tag.EndTagStart <= 0) {
        tag.EndTagStart = tag.TagStart;
        tag.ElementEnd = tag.StartTagEnd + 1;
        tag.InnerStart = tag.TagStart + 1;
        ClearContentBounds(tag);
        return true;
    }
    tag.InnerStart = tag.StartTagEnd + 1;
    if (tag.EndTagStart != tag.TagStart && tag.EndTagStart < tag.InnerStart) {
        // An end tag found inside the start tag itself ("<t='</t>'>", in a quoted value) ends
        // nothing, as the protect pass reads it: the element is its start tag alone.
        tag.EndTagStart = tag.TagStart;
        tag.ElementEnd = tag.InnerStart;
        ClearContentBounds(tag);
        return true;
    }
    tag.ElementEnd = std::max(FindPlaceholderCloseEnd(tag, m, name, tag.EndTagStart), tag.StartTagEnd) + 1;
    if (tag.EndTagStart == tag.TagStart) {
        ClearContentBounds(tag);
        return true;
    }
    SetContentBounds(tag);
    // An inline SPAN's attribute fields lead its content: they are the placeholder's, not the
    // element's.
    if (tag.IsSpanForm && !tag.HoldsXmlIsland && tag.TagType() != 0) {
        long p = tag.ContentStart;
        while (p < tag.EndTagStart && (m.at(p) == U'\r' || m.at(p) == U'\n')) ++p;
        if (tokenIs(m, p, U"span") && !TagAttribute(m, U"ctagfields", p).empty()) {
            const long close = matchingEnd(p, m, U"span");
            const long after = close > 0 ? TagEndAt(close, m) + 1 : 0;
            if (after > p && after <= tag.EndTagStart) {
                tag.InnerStart = tag.ContentStart = after;
                tag.InnerLength = tag.ContentLength = tag.EndTagStart - after;
            }
        }
    }
    return true;
}

long CCustomTagsColl::FindPlaceholderOpenEnd(CCustomTag& tag, const Markup& m, CharsView name,
                                             long position) const {
    long p = SkipSpacesAt(m, position, false);
    if (p <= 0) return 0;
    auto nextTag = [&](long after) { return after > 0 ? NextTagAt(m, after + 1) : 0; };
    auto endOf = [&](long at) { return at > 0 ? TagEndAt(at, m) : 0; };
    if (text::upperIs(name, U"TABLE")) {
        tag.IsHorizontal = false;
        tag.TableParts = 2;
        if (TagAttribute(m, U"ctagnomen", p).empty()) return TagEndAt(p, m);
        tag.IsPlaceholder = true;
        const long tableEnd = TagEndAt(p, m);
        p = tableEnd;
        if (p > 0) {
            const long q = nextTag(p);
            if (tokenIs(m, q, U"tbody")) {
                tag.HasTbody = true;
                p = endOf(q);
            } else {
                tag.HasTbody = false;
                p = q > 0 ? q - 1 : 0;
            }
        }
        if (p > 0) {
            const long rowStart = p;
            const long row = nextTag(p);
            const long cell = nextTag(endOf(row));
            const long cellClose = matchingEnd(cell, m, U"td");
            if (tokenIs(m, nextTag(endOf(cellClose)), U"td")) tag.IsHorizontal = true;
            if (!tag.IsHorizontal) {
                p = endOf(matchingEnd(row, m, U"tr"));
                if (!tokenIs(m, nextTag(p), U"tr")) {
                    p = rowStart;
                    tag.TableParts = 1;
                }
                p = endOf(nextTag(p));
                p = endOf(nextTag(p));
            } else {
                p = endOf(cellClose);
                p = endOf(nextTag(p));
            }
        }
        return p > 0 ? p : tableEnd;
    }
    if (text::upperIs(name, U"IMG")) {
        if (!TagAttribute(m, U"ctagnomen", p).empty()) tag.IsPlaceholder = true;
        return TagEndAt(p, m);
    }
    if (text::upperIs(name, U"SPAN")) {
        const CharsView nomen = TagAttribute(m, U"ctagnomen", p);
        if (nomen.empty()) return TagEndAt(p, m);
        tag.IsPlaceholder = true;
        tag.HoldsXmlIsland = false;
        tag.IsSpanForm = true;
        const long e = TagEndAt(p, m);
        const long q = e > 0 ? SkipSpacesAt(m, e + 1, false) : 0;
        const CharsView four = q > 0 ? m.view(q, q + 4) : CharsView();
        if (text::lowerIs(four, U"<xml")) {
            tag.HoldsXmlIsland = true;
            tag.AttrSourcePos = p;
            const long end = TagEndAt(q, m);
            return end > 0 && m.at(end + 1) == U'.' ? end + 1 : end;
        }
        if (text::lowerIs(four, U"<img")) {
            const CharsView glyphEnd = TagAttribute(m, U"ctagend", q);
            if (customtags::upperChars(TagAttribute(m, U"ctagnomen", q)) != customtags::upperChars(nomen) ||
                glyphEnd.empty()) {
                tag.AttrSourcePos = p;
                return e;
            }
            if (glyphEnd == U"empty") {
                tag.TagType(0);
                tag.OccurrenceType = 0;
                tag.EmptyForm = true;
            }
            tag.AttrSourcePos = q;
            return TagEndAt(q, m);
        }
        tag.AttrSourcePos = p;
        return e;
    }
    return TagEndAt(p, m);
}

long CCustomTagsColl::FindPlaceholderCloseStart(CCustomTag& tag, const Markup& m, CharsView name,
                                                long tagStart) const {
    long p = SkipSpacesAt(m, tagStart, false);
    if (p <= 0) return 0;
    auto nextTag = [&](long after) { return after > 0 ? NextTagAt(m, after + 1) : 0; };
    auto endOf = [&](long at) { return at > 0 ? TagEndAt(at, m) : 0; };
    if (!tag.IsPlaceholder) {
        const long end = matchingEnd(p, m, name);
        return end == 0 ? tagStart : end;
    }
    if (text::upperIs(name, U"IMG")) {
        tag.EndInPlaceholder = false;
        const CharsView kind = TagAttribute(m, U"ctagend", p);
        tag.GlyphKind = kind == U"end" ? 2 : kind == U"start" ? 1 : 0;
        return p;
    }
    if (text::upperIs(name, U"TABLE")) {
        p = TagEndAt(p, m);
        if (tag.HasTbody) p = endOf(nextTag(p));
        if (p <= 0) return 0;
        // The header is told by the table's shape: a second row, or a second cell in the row.
        if (tag.TableParts == 2) {
            if (!tag.IsHorizontal) {
                p = endOf(matchingEnd(nextTag(p), m, U"tr"));
            } else {
                p = endOf(nextTag(p));
                p = endOf(matchingEnd(nextTag(p), m, U"td"));
            }
        }
        if (!tag.IsHorizontal) p = endOf(nextTag(p));
        return matchingEnd(nextTag(p), m, U"td");
    }
    if (text::upperIs(name, U"SPAN")) {
        if (tag.HoldsXmlIsland) {
            const long island = SkipSpacesAt(m, TagEndAt(p, m) + 1, false);
            return matchingEnd(island, m, U"xml");
        }
        return matchingEnd(p, m, name);
    }
    return matchingEnd(p, m, name);
}

long CCustomTagsColl::FindPlaceholderCloseEnd(const CCustomTag& tag, const Markup& m, CharsView name,
                                              long closeStart) const {
    const long i = SkipSpacesAt(m, closeStart, false);
    if (i <= 0) return 0;
    auto nextTag = [&](long after) { return after > 0 ? NextTagAt(m, after + 1) : 0; };
    auto endOf = [&](long at) { return at > 0 ? TagEndAt(at, m) : 0; };
    if (!tag.IsPlaceholder || text::upperIs(name, U"IMG")) return TagEndAt(i, m);
    if (text::upperIs(name, U"TABLE")) {
        long p = endOf(i);                          // </td>
        p = endOf(nextTag(p));                      // </tr>
        if (tag.HasTbody) p = endOf(nextTag(p));    // </tbody>
        p = endOf(nextTag(p));                      // </table>
        return p > 0 ? p : TagEndAt(i, m);
    }
    const long end = TagEndAt(i, m);
    return tag.HoldsXmlIsland ? endOf(nextTag(end)) : end;
}

void CCustomTagsColl::SetContentBounds(CCustomTag& tag) {
    tag.ContentStart = tag.InnerStart;
    tag.InnerLength = tag.ContentLength = std::max(0L, tag.EndTagStart - tag.InnerStart);
}

void CCustomTagsColl::ClearContentBounds(CCustomTag& tag) {
    tag.ContentStart = tag.InnerStart;
    tag.InnerLength = tag.ContentLength = 0;
}

void CCustomTagsColl::ExtendToTextEnd(CCustomTag& tag, const Markup& m) {
    tag.StartTagEnd = tag.EndTagStart = m.len();
    tag.ElementEnd = tag.InnerStart = tag.ContentStart = m.len() + 1;
    tag.InnerLength = tag.ContentLength = 0;
}

void CCustomTagsColl::WriteUnprotectedTagStart(const CCustomTag& tag, const Markup& m, Chars& out) const {
    if (tag.TagType() == 4) {
        out += U"<%";
    } else if (tag.TagType() == -1) {
        out += m.view(tag.TagStart, tag.StartTagEnd + 1);
    } else if (tag.GlyphKind == 2) {
        customtags::appendEndTag(out, tag.TagName());
    } else {
        out += U'<';
        text::appendChars(out, tag.TagName());
        const std::size_t attributesFrom = out.size();
        text::appendChars(out, DecodeAttributesAt(m, tag.AttrSourcePos, true));
        // An attribute left without a value keeps the "/>" it stood before. After anything but
        // a quoted value a blank comes before "/>": a "/" right after an unquoted value is part
        // of that value to every HTML reader ("value=a.swf/>" reads as "a.swf/").
        const customtags::AttributesEnd end = customtags::attributesEnd(CharsView(out).substr(attributesFrom));
        if (end == customtags::AttributesEnd::BareEquals) {
            out += U"/>";
        } else if (tag.GlyphKind == 1 || tag.TagType() != 0) {
            out += U'>';
        } else {
            const Chars close = chars(emptyTagClose_);
            out += close == U"/>" && end == customtags::AttributesEnd::Other ? CharsView(U" />") : CharsView(close);
        }
    }
}

void CCustomTagsColl::WriteUnprotectedTagEnd(const CCustomTag& tag, const Markup& m, Chars& out) const {
    if (tag.TagType() == 4) {
        out += U"%>";
    } else if (tag.TagType() == -1) {
        // A plain element's end is written only where it follows the start tag (an element cut
        // off by the end of the text has none).
        if (tag.EndTagStart != tag.TagStart && tag.EndTagStart > tag.StartTagEnd)
            out += m.view(tag.EndTagStart, tag.ElementEnd);
    } else if (tag.OccurrenceType != 0 && !tag.EmptyForm && tag.EndInPlaceholder) {
        customtags::appendEndTag(out, tag.TagName());
    }
}

long CCustomTagsColl::FindMatchingEndCustomTag(long start, const std::string& html, const std::string& name) {
    try {
        return start > 0 ? htmlscan::FindMatchingEndTag(start, chars(html), chars(name)) : 0;
    } catch (...) {
        return 0;
    }
}

std::string CCustomTagsColl::DecodeElementAttributes(const std::string& text, long start) {
    try {
        return DecodeAttributesAt(Markup(text), start, true);
    } catch (...) {
        return {};
    }
}

std::string CCustomTagsColl::DecodeAttributesAt(const Markup& m, long position, bool withFields) const {
    if (m.len() == 0) return {};
    try {
        const long s = SkipSpacesAt(m, position, false);
        std::string encoded;
        if (s > 0 && m.at(s) == U'<') {
            // Read from markup: its character references stand for the text.
            platform::dom::entities::decodeInto(encoded, utf8(TagAttribute(m, U"ctagattrs", s)), true);
            if (withFields && m.mayHoldFields()) {
                FieldValues names, values;
                if (ReadFieldsAt(m, s, &names, &values) > 0) encoded = MergeAttributeSelections(encoded, &names, &values);
            }
        } else {
            encoded = utf8(m.c);
        }
        return DecodeAttributeText(encoded);
    } catch (...) {
        return {};
    }
}

void CCustomTagsColl::RemoveEmptyParagraphs(Chars& text, long start) {
    // Only where "<p></p>" stands as markup: never inside a comment, a server block, a tag or the
    // text of a script or style.
    const std::size_t n = text.size();
    std::size_t i = static_cast<std::size_t>(std::max(start, 1L) - 1);
    // A text without an empty paragraph in any case (most pages) is left as it is.
    auto mayBeP = [](char32_t c) { return (c | 0x20) == U'p' || c >= 0x80; };
    bool any = false;
    for (std::size_t lt = text.find(U"></", i); lt != Chars::npos && !any; lt = text.find(U"></", lt + 1))
        any = lt >= 2 && lt + 4 < n && text[lt - 2] == U'<' && mayBeP(text[lt - 1]) && mayBeP(text[lt + 3]) &&
              text[lt + 4] == U'>';
    if (!any) return;
    Chars out = text.substr(0, i);
    std::optional<Markup> whole;  // the text read once, for the ends of scripts
    auto copyTo = [&](std::size_t end) {
        end = std::min(end, n);
        if (end <= i) return;  // never back over what was copied
        out.append(text, i, end - i);
        i = end;
    };
    // Where in `out` a tag, comment, server block or script text was copied whole: a "<p>" that
    // ends one ("<\xFF<p>" is one tag to the scanner) is no paragraph to remove.
    std::vector<std::pair<std::size_t, std::size_t>> kept;
    auto copyKept = [&](std::size_t end) {
        const std::size_t from = out.size();
        copyTo(end);
        if (out.size() > from) kept.emplace_back(from, out.size());
    };
    // The last k characters of `out` are markup of their own: after every kept span, or one whole.
    auto headStandsAlone = [&](std::size_t k) {
        while (!kept.empty() && kept.back().first >= out.size()) kept.pop_back();
        if (kept.empty()) return true;
        const std::size_t from = out.size() - k;
        return kept.back().second <= from || (kept.back().first == from && kept.back().second == out.size());
    };
    auto findFrom = [&](CharsView what, std::size_t from) {
        const std::size_t at = text.find(what, from);
        return at == Chars::npos ? n : at + what.size();
    };
    while (i < n) {
        if (text[i] != U'<') {
            const std::size_t lt = text::findChar(text, U'<', i);
            copyTo(lt == Chars::npos ? n : lt);
            continue;
        }
        // Not where the removal would make a tag of a "<" before it and the text after it.
        if (equalsNoCase(text, i, U"<p></p>") && (out.empty() || out.back() != U'<')) {
            i += 7;
            while (i < n && (text[i] == U'\r' || text[i] == U'\n')) ++i;
            // One that the removal joined goes too, under the same check as the first: the "<"
            // before it must not meet the text after it.
            for (bool joined = true; joined;) {
                joined = false;
                for (std::size_t k = 6; k >= 1 && !joined; --k) {
                    const Chars head = text::lower(out.size() >= k ? out.substr(out.size() - k) : Chars());
                    if (head.size() == k && head == Chars(U"<p></p>").substr(0, k) &&
                        equalsNoCase(text, i, CharsView(U"<p></p>").substr(k)) &&
                        (out.size() == k || out[out.size() - k - 1] != U'<') && headStandsAlone(k)) {
                        out.resize(out.size() - k);
                        i += 7 - k;
                        while (i < n && (text[i] == U'\r' || text[i] == U'\n')) ++i;
                        joined = true;
                    }
                }
            }
            continue;
        }
        if (text.compare(i, 4, U"<!--") == 0) {
            copyKept(findFrom(U"-->", i + 4));
            continue;
        }
        if (text.compare(i, 2, U"<%") == 0) {
            copyKept(findFrom(U"%>", i + 2));
            continue;
        }
        // A tag ends where the walk ended it: a zero character ends a value to the scanner, so
        // "<g=x\0='<p></p>'>" is one tag with a quoted value.
        const long end = i + 1 < n && customtags::opensMarkup(text[i + 1])
                             ? customtags::scannerTagEnd(text, static_cast<long>(i) + 1)
                             : 0;
        if (end <= 0) {
            copyTo(i + 1);
            continue;
        }
        const std::size_t start = i + 1;
        const bool script = equalsNoCase(text, i, U"<script"), style = equalsNoCase(text, i, U"<style");
        // A start tag closed as empty holds no text: restoring writes an empty script so.
        const bool closed = end >= 2 && text[static_cast<std::size_t>(end) - 2] == U'/';
        copyKept(static_cast<std::size_t>(end));
        if ((script || style) && !closed) {
            // A script's text ends where protecting found its end: nested scripts counted.
            if (script) {
                if (!whole) whole.emplace(text);
                // An end inside the start tag itself ("<script a=</script>") ends no text.
                const long shut = whole->matchingEnd(static_cast<long>(start), U"script");
                if (shut > 0 && static_cast<std::size_t>(shut) - 1 >= i) copyKept(static_cast<std::size_t>(shut) - 1);
                // Without one it holds no text, as protecting measured it (and restoring writes
                // such an empty script back as a start tag in the "cleanhtml" form).
                continue;
            }
            const Chars close = U"</style>";
            std::size_t at = i;
            while (at < n && !equalsNoCase(text, at, close)) {
                at = text::findChar(text, U'<', at + 1);
                if (at == Chars::npos) at = n;
            }
            copyKept(at);
        }
    }
    text = std::move(out);
}

}  // namespace scrivane
