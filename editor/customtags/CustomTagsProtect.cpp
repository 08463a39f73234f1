// CustomTagsProtect.cpp - the protect pass: every occurrence of a custom tag, every server block
// and every element the editing view must not see in its own form becomes its placeholder; all
// other markup and text stay exactly as they are.
//
// Each placeholder is read back before it is written: when the restore pass would not measure it
// as written (its content, its attribute text, its end), or when the editing view could not keep
// it (a comment that would end early), the element is left as written instead. So protecting
// never changes what restoring gives back, whatever the markup.
#include "editor/customtags/CustomTagsColl.h"

#include <algorithm>
#include <optional>

#include "cleaner/com/NvCleanCustomTags.h"
#include "editor/customtags/CustomTagsInternal.h"
#include "editor/customtags/ReadBackMemo.h"
#include "editor/foundation/FilterHtml.h"
#include "editor/foundation/ParseHtmlInternal.h"
#include "platform/com/PassedOver.h"
#include "platform/vb/Conversions.h"

#ifdef SCRIVANE_CUSTOMTAGS_CHECK_MEMO
#include "platform/com/Verify.h"
#endif

namespace scrivane {

using customtags::chars;
using customtags::Markup;
using customtags::opensMarkup;
using customtags::utf8;
using customtags::white;

namespace {

// The attribute text the scanner lists holds every character of the start tag after its name
// (blanks aside), so that rebuilding the tag from it loses nothing. Only the blanks of the ASCII
// range may go: the editing view reads them as separators or drops them, while a no-break or
// other wide space is part of a name or value there, and leaving it out would change the tag.
bool coversStartTag(CharsView startTag, CharsView name, CharsView listed) {
    auto separator = [](char32_t c) { return c < 0x80 && customtags::scannerBlank(c); };
    const std::size_t skip = 1 + name.size();
    if (startTag.size() < skip) return false;
    CharsView rest = startTag.substr(skip);
    if (!rest.empty() && rest.back() == U'>') rest.remove_suffix(1);
    if (!rest.empty() && rest.back() == U'/') rest.remove_suffix(1);
    // The two alike once their blanks are left out, compared in place.
    std::size_t a = 0, b = 0;
    for (;;) {
        while (a < rest.size() && separator(rest[a])) ++a;
        while (b < listed.size() && separator(listed[b])) ++b;
        if (a == rest.size() || b == listed.size()) return a == rest.size() && b == listed.size();
        if (rest[a++] != listed[b++]) return false;
    }
}

// Whether the listed attribute text ends in a tag name: "<x" or "</x" right before the tag's
// ">" is a start or an end tag of x to the passes where the tag stands, and none in a
// placeholder, where a quote follows it. The ends the passes match around the tag (the script it
// stands in, among them) would move, and restoring would read the placeholder as another's text.
bool endsInTagName(CharsView listed) {
    std::size_t n = listed.size();
    while (n > 0 && listed[n - 1] < 0x80 && customtags::scannerBlank(listed[n - 1])) --n;
    const std::size_t lt = listed.substr(0, n).rfind(U'<');
    if (lt == CharsView::npos) return false;
    std::size_t k = lt + 1;
    if (k < n && listed[k] == U'/') ++k;
    if (k == n) return false;  // no name: "<>" and "</>" are tags of none
    for (; k < n; ++k)
        if (htmlscan::isDelimiter(listed[k])) return false;
    return true;
}

// The start tag that restoring rebuilds from the listed attribute text ends where the scanner
// ends it, at its own ">". The list closes up the blanks before an "=" ("a=x/= y =>z" lists as
// "a=x/= y=>z") and the scanner ends an unquoted value at a "/": rebuilt, an "=" after one may
// open a value that takes the next attribute and the ">" with it, and the tag would end elsewhere.
bool rebuildsAsOneTag(CharsView tagName, CharsView attributes) {
    // Trimmed of spaces at both ends, as the runtime's Trim does.
    const std::size_t first = attributes.find_first_not_of(U' ');
    const CharsView listed = first == CharsView::npos ? CharsView()
                                                      : attributes.substr(first, attributes.find_last_not_of(U' ') - first + 1);
    Chars rebuilt;
    rebuilt.reserve(tagName.size() + listed.size() + 4);
    rebuilt.append(U"<").append(tagName);
    if (!listed.empty()) rebuilt.append(U" ").append(listed);
    rebuilt += customtags::attributesEnd(listed) == customtags::AttributesEnd::BareEquals ? U"/>" : U">";
    return customtags::scannerTagEnd(rebuilt, 1) == static_cast<long>(rebuilt.size());
}

bool onlyWhite(const Chars& text) {
    return std::all_of(text.begin(), text.end(), white);
}

bool isScript(const CCustomTag& tag) { return customtags::isScriptName(tag.TagName()); }

// A comment's text in the editing view ends at its first "-->": the text of a protected script
// or server block may hold one only as the comment's own end.
bool keepsAsComment(const Chars& text, bool endAllowed) {
    const std::size_t end = text.find(U"-->");
    if (end == Chars::npos) return true;
    if (!endAllowed) return false;
    for (std::size_t i = end + 3; i < text.size(); ++i)
        if (!(text[i] == U' ' || text[i] == U'\r' || text[i] == U'\n' || text[i] == U'\t')) return false;
    return true;
}

// The editing view reads the content of a placeholder as the placeholder's own only when every
// piece of markup in it ends inside it: comments, server blocks, sections, declarations, tags,
// and the text of the elements it reads as raw text up to their end tag.
bool endsInside(const Chars& c) {
    const long n = static_cast<long>(c.size());
    auto findFrom = [&](CharsView what, long from) {
        const std::size_t at = c.find(what, static_cast<std::size_t>(from));
        return at == Chars::npos ? -1L : static_cast<long>(at);
    };
    static const CharsView rawText[] = {U"script", U"style", U"xmp", U"xml", U"textarea", U"title", U"plaintext"};
    // End tags close only what opened inside: one that closes an element around the placeholder
    // would close the placeholder too.
    std::vector<Chars> open;
    for (long i = 0; i < n; ++i) {
        if (c[static_cast<std::size_t>(i)] != U'<') continue;
        long end = -1;
        if (c.compare(static_cast<std::size_t>(i), 4, U"<!--") == 0) {
            end = findFrom(U"-->", i + 4);
            if (end >= 0) end += 2;
        } else if (c.compare(static_cast<std::size_t>(i), 2, U"<%") == 0) {
            end = findFrom(U"%>", i + 2);
            if (end >= 0) end += 1;
        } else if (c.compare(static_cast<std::size_t>(i), 9, U"<![CDATA[") == 0) {
            end = findFrom(U"]]>", i + 9);
            if (end >= 0) end += 2;
        } else if (c.compare(static_cast<std::size_t>(i), 3, U"<![") == 0) {
            // In the page a section runs to the first "]>" after it: one without it inside the
            // content may run past the placeholder's end, over the end tag that ends it.
            end = findFrom(U"]>", i + 3);
            if (end >= 0) end += 1;
        } else if (i + 1 < n && opensMarkup(c[static_cast<std::size_t>(i + 1)])) {
            // Where the tag scanner ends it, as restoring reads it: past the text for a value that
            // runs to its end (the editor's own tag end scan answers the last ">" there, so a
            // quoted value open to the content's end was taken for a whole tag, and the editing
            // view read the placeholder's end into it).
            const long close = customtags::scannerTagEnd(c, i + 1);
            if (close <= 0 || close > n || c[static_cast<std::size_t>(close - 1)] != U'>') return false;
            end = close - 1;
            const Chars name = text::foldedName(htmlscan::TagTokenAt(i + 1, c));
            if (!name.empty() && name[0] == U'/') {
                const Chars closed = name.substr(1);
                auto it = std::find(open.rbegin(), open.rend(), closed);
                if (it == open.rend()) return false;
                open.erase(std::next(it).base(), open.end());
            } else if (!name.empty() && name[0] != U'!' && name[0] != U'?' && c[static_cast<std::size_t>(end - 1)] != U'/') {
                open.push_back(name);
            }
            for (CharsView raw : rawText) {
                if (name != raw) continue;
                const long closeTag = text::find(text::foldedName(c), U"</" + Chars(raw), end + 2);
                if (closeTag == 0) return false;
                end = closeTag - 1;
            }
        } else {
            continue;
        }
        if (end < 0) return false;
        i = end;
    }
    return true;
}

}  // namespace

std::string CCustomTagsColl::ProtectHtml(const std::string& html) {
    const Markup m(html);
    ownWalks_.clear();
    readBacks_.clear();
    walkBase_ = 0;
    return utf8(WholePass([&] { return ProtectMarkup(m, 1, 0, false, ""); }));
}

Chars CCustomTagsColl::ProtectMarkup(const Markup& m, long start, long stop, bool seenFirstTag,
                                     const std::string& parentName) {
    if (skipXml_) return m.c;
    // Elements nested past all measure (each level of custom tags walks its content as a text
    // of its own) stay as written from there on: no placeholder is made inside them.
    if (protectDepth_ >= kDeepestNesting) {
        const long to = stop == 0 ? m.len() + 1 : stop;
        maxReached_ = std::max(maxReached_, to);
        return stop == 0 ? m.c : m.slice(start > 0 ? start : 1, to);
    }
    const DepthGuard deeper(protectDepth_);
    fieldsEnabled_ = false;
    if (xmlService_) {
        try {
            fieldsEnabled_ = xmlService_->SchemaExists("*");
        } catch (...) {
            platform::com::passOver("the fields are taken as disabled");
        }
    }
    std::string current = parentName;
    // The enclosing element of the stretch walked now.
    std::string parent = parentName;
    long i = start > 0 ? start : 1;
    long limit = stop;
    if (stop == 0) {
        if (NothingToProtect(m.c)) return m.c;
        limit = m.len() + 1;
        maxReached_ = 0;
        inApplet_ = false;
    }
    Chars out;
    // Placeholders take more room than what they stand for.
    out.reserve(static_cast<std::size_t>(std::max(limit - i, 0L)) * 4);
    bool droppedBody = false;
    // The standard elements whose content the walk is in, innermost last: their content is
    // walked in this loop, stretch by stretch, so that their nesting takes no room on the stack.
    struct Open {
        CCustomTag tag;
        long limit;
        std::string parent;
    };
    std::vector<Open> open;
    // The furthest position written never moves back.
    auto written = [&](long to) { maxReached_ = std::max(maxReached_, to); };
    // The rest of the text unchanged; every walk over it ends.
    auto copyRest = [&] {
        out += m.view(i, m.len() + 1);
        i = m.len() + 1;
        written(i);
    };
    for (;;) {
    while (i < limit) {
        while (i < limit && white(m.at(i))) out += m.at(i++);
        if (i >= limit) break;
        const CharsView token = htmlscan::TagTokenAt(i, m.c);
        if (token.empty() || !opensMarkup(token[0])) {
            const long lt = m.find(U'<', i + 1);
            const long to = lt > 0 && lt < limit ? lt : limit;
            out += m.view(i, to);
            i = to;
            written(i);
            continue;
        }
        update();
        current = utf8(token);
        const std::string uname = platform::vb::UCase(current);
        if (!seenFirstTag) {
            const bool declaration = token[0] == U'?' || (token[0] == U'!' && (token.size() < 2 || token[1] != U'-'));
            if (!droppedBody && (declaration || uname == "HTML")) {
                const long body = m.bodyTagFrom(start > 0 ? start : 1);
                if (body == 0) return m.c;
                out = m.slice(start > 0 ? start : 1, body);
                i = body;
                seenFirstTag = true;
                written(i);
                continue;
            }
            // A fragment that begins with bare BODY start tags loses them (each a whole tag, and only
            // white space before it), so that no restoring finds one to drop after them.
            if (uname == "BODY" && onlyWhite(out) && ExtractAttributesAt(m, "", i, "|").empty()) {
                // The whole tag as the scanner ends it, as restoring drops it.
                const long end = TagEndAt(i, m);
                if (end > 0 && end <= m.len() && m.at(end) == U'>') {
                    i = htmlscan::SkipWhiteSpace(m.c, end + 1);
                    droppedBody = true;
                    written(i);
                    continue;
                }
            }
            seenFirstTag = true;
        }
        if (token[0] == U'%') current = std::string(customtags::kServerBlockName);
        // Markup copied as it stands ends where the tag scanner ends it, as restoring reads it.
        auto copyTag = [&] {
            const long end = TagEndAt(i, m);
            if (end <= 0 || end > m.len()) return false;
            out += m.view(i, end + 1);
            i = end + 1;
            written(i);
            return true;
        };
        if (token[0] == U'?' || token[0] == U'!') {
            // A comment without end runs to the end of the text, as the editing view reads it.
            const bool openComment = m.view(i, i + 4) == U"<!--" && text::find(m.c, U"-->", i + 4) == 0;
            if (openComment || !copyTag()) {
                copyRest();
                break;
            }
            continue;
        }
        // A start tag that restoring reads as a script's although its name token is another
        // ("<script/x>", as a browser reads it too): its text is no markup, so it stays as written
        // up to the script's end tag.
        if (!text::lowerIs(token, U"script")) {
            if (const long close = m.scriptEndAt(i)) {
                const long end = close + 9;
                out += m.view(i, end);
                i = end;
                written(i);
                continue;
            }
        }
        // A CAPTION is at home in the TABLE that encloses it.
        const bool head = IsHeadOnlyElement(uname, parent);
        auto knownName = knownNames_.find(uname);
        if (knownName == knownNames_.end())
            knownName = knownNames_.emplace(uname, !modFilterHtml::IsUnknownTag("<" + uname + ">") || uname == "XML").first;
        const bool known = knownName->second;
        const bool standard = known && !head && !inApplet_;
        CCustomTag occurrence;
        const bool made = (standard || current == customtags::kServerBlockName || SafeTagName(current)) &&
                          NewOccurrence(occurrence, current, standard);
        // An element the view must not see stays protected even where a standard element of its
        // name (a CAPTION inside a TABLE) was met before.
        if (made && head && occurrence.TagType() == -1) {
            if (CustomTagPtr hidden = HiddenTag(current)) {
                occurrence.CopyTag(*hidden);
                occurrence.ElementId(hidden->ElementId());
            }
        }
        if (!made) {
            // No placeholder can stand for it: the tag stays as written and the walk goes on
            // after it.
            if (!copyTag()) {
                copyRest();
                break;
            }
            continue;
        }
        CCustomTag& tag = occurrence;
        if (!MeasureSourceElement(tag, m, i)) {
            copyRest();
            break;
        }
        if (WriteOccurrence(tag, m, uname, current, seenFirstTag, out)) {
            // A standard element's start tag is written: its content is walked next.
            i = tag.StartTagEnd + 1;
            open.push_back(Open{std::move(occurrence), limit, std::move(parent)});
            limit = open.back().tag.EndTagStart;
            parent = current;
            continue;
        }
        // The walk goes on after the element, or after what its content already wrote.
        i = std::max(tag.ElementEnd, maxReached_);
        if (i <= tag.TagStart) i = tag.TagStart + 1;
        written(i);
    }
    if (open.empty()) break;
    // The content of the innermost element is walked: its end tag, and the walk goes on after it.
    Open& done = open.back();
    CloseStandardElement(done.tag, m, out);
    i = std::max(done.tag.ElementEnd, maxReached_);
    if (i <= done.tag.TagStart) i = done.tag.TagStart + 1;
    written(i);
    limit = done.limit;
    parent = std::move(done.parent);
    open.pop_back();
    }
    return out;
}

bool CCustomTagsColl::NothingToProtect(const Chars& c) const {
    return scanner_ && !definesKnownTags_ && !scanner_->HasUnprotectedTags(c);
}

void CCustomTagsColl::DropParamKinds() {
    RemoveQuietly("PARAM");
    RemoveQuietly("param");
    RemoveQuietly("Param");
}

bool CCustomTagsColl::WriteOccurrence(CCustomTag& tag, const Markup& m, const std::string& uname,
                                      const std::string& current, bool seenFirstTag, Chars& out) {
    const CharsView startTag = m.view(tag.TagStart, tag.StartTagEnd + 1);
    // Only what the scanner lists whole, and reads as one tag again once rebuilt, becomes a
    // placeholder; a tag holding a zero character, which the editing view would read as another
    // character, stays as written too.
    auto faithful = [&] {
        if (startTag.find(U'\0') != CharsView::npos) return false;
        const Chars name = chars(tag.TagName()), attributes = chars(tag.Attributes());
        return coversStartTag(startTag, name, attributes) && rebuildsAsOneTag(name, attributes) &&
               !endsInTagName(attributes);
    };
    // A standard element (no server block) stands as written.
    const bool standard = tag.TagType() == -1 && tag.TagName() != customtags::kServerBlockName;
    if (IsEmpty(tag)) {
        if (standard) {
            out += startTag;
            AppendProtectedTagEnd(tag, m, maxReached_, out);
            return false;
        }
        const Chars placeholder = ProtectedTagStart(tag, m) + ProtectedTagEnd(tag, m, maxReached_);
        if (tag.TagType() == -1 || (faithful() && ReadsBack(tag, placeholder, 0, 0))) out += placeholder;
        else out += startTag;
        return false;
    }
    if (!hideObjects_ && !inApplet_) inApplet_ = uname == "APPLET";
    auto dropParams = [&] { DropParamKinds(); };
    if (inApplet_) dropParams();
    const long contentFrom = tag.StartTagEnd + 1, contentTo = tag.EndTagStart;
    // As written: the start tag, the content walked on the same text, and the end tag unless the
    // content already wrote it.
    auto asWritten = [&](const Chars* content) {
        out += startTag;
        if (content) {
            out += *content;
        } else {
            out += ProtectMarkup(m, contentFrom, contentTo, seenFirstTag, current);
        }
        if (maxReached_ <= tag.EndTagStart) out += customtags::endTag(tag.TagName());
    };
    if (tag.TagName() == customtags::kServerBlockName) {
        const Chars code = m.slice(contentFrom, contentTo);
        const Chars opening = ProtectedTagStart(tag, m);
        const Chars placeholder = opening + code + ProtectedTagEnd(tag, m, maxReached_);
        if (keepsAsComment(code, false) &&
            ReadsBack(tag, placeholder, static_cast<long>(opening.size()) + 1, static_cast<long>(code.size())))
            out += placeholder;
        else
            out += m.view(tag.TagStart, tag.ElementEnd);
    } else if (tag.TagType() == 1 || tag.TagType() == 4) {
        // The content is a text of its own; a script's is kept exactly as it is.
        const long savedReach = maxReached_;
        const Markup content(m.slice(contentFrom, contentTo));
        // The content walked where it stands, as it is written when no placeholder can take it.
        // Where that walk stays inside the content (and starts as the walk of the content on its
        // own would), it is the content's own walk too: walking it again as a text of its own at
        // every level of nesting took time that doubled with each level.
        std::optional<Chars> walked;
        long walkedReach = savedReach;
        const bool alike = seenFirstTag && !inApplet_ && savedReach <= contentFrom && !NothingToProtect(content.c);
        if (!isScript(tag) && alike) {
            walked = ProtectMarkup(m, contentFrom, contentTo, seenFirstTag, current);
            walkedReach = maxReached_;
        }
        // Walked on its own, the content reads the same whichever walk met the element (the one
        // where it stands, or that of an enclosing content on its own): once a pass is enough.
        auto ownWalk = [&] {
            const auto key = std::make_tuple(walkBase_ + contentFrom, contentTo - contentFrom, current);
            if (auto found = ownWalks_.find(key); found != ownWalks_.end()) {
                inApplet_ = false;  // as a walk of a text of its own leaves it
                return found->second;
            }
            const long base = walkBase_;
            walkBase_ += contentFrom - 1;
            Chars own = ProtectMarkup(content, 1, 0, true, current);
            walkBase_ = base;
            ownWalks_.emplace(key, own);
            return own;
        };
        // An element without content gets the space its box needs to take the caret.
        const bool filler = contentFrom == contentTo && !isScript(tag) && tag.TagType() == 1 && !tag.TagShowIcon();
        const Chars inner = filler ? Chars(customtags::kFiller) : isScript(tag) ? content.c : walked && walkedReach <= contentTo ? *walked : ownWalk();
        maxReached_ = savedReach;
        const Chars opening = ProtectedTagStart(tag, m, filler);
        const Chars closing = ProtectedTagEnd(tag, m, maxReached_);
        const Chars prefix = ScriptContentPrefix(tag, m), suffix = ScriptContentSuffix(tag, m);
        const Chars placeholder = opening + inner + closing;
        const long at = static_cast<long>(opening.size() - prefix.size()) + 1;
        const long length = static_cast<long>(prefix.size() + inner.size() + suffix.size());
        const bool fits = faithful() && (isScript(tag) ? keepsAsComment(prefix + inner + suffix, true) : endsInside(inner));
        if (fits && ReadsBack(tag, placeholder, at, length)) {
            out += placeholder;
        } else if (isScript(tag)) {
            // A script's text stays exactly as it is, as restoring copies it.
            const Chars code = m.slice(contentFrom, contentTo);
            asWritten(&code);
        } else if (walked) {
            maxReached_ = walkedReach;
            asWritten(&*walked);
        } else {
            asWritten(nullptr);
        }
    } else if (standard) {
        // Its content is walked where it stands, by the caller, and CloseStandardElement ends it.
        out += startTag;
        return true;
    } else {
        // An element without content gets the space its box needs to take the caret.
        const bool filler = contentFrom == contentTo && !isScript(tag) && (tag.TagType() == 2 || tag.TagType() == 3);
        const Chars opening = ProtectedTagStart(tag, m, filler);
        const Chars inner = filler ? Chars(customtags::kFiller) : ProtectMarkup(m, contentFrom, contentTo, seenFirstTag, current);
        const Chars closing = ProtectedTagEnd(tag, m, maxReached_);
        const Chars prefix = ScriptContentPrefix(tag, m), suffix = ScriptContentSuffix(tag, m);
        const long at = static_cast<long>(opening.size() - prefix.size()) + 1;
        const long length = static_cast<long>(prefix.size() + inner.size() + suffix.size());
        // The content reached past the element's end tag: the end is inside it already.
        const bool contained = maxReached_ <= tag.EndTagStart;
        const bool fits = faithful() && contained &&
                          (isScript(tag) ? keepsAsComment(prefix + inner + suffix, true) : endsInside(inner));
        if (fits && ReadsBack(tag, opening + inner + closing, at, length)) {
            out += opening;
            out += inner;
            out += closing;
        } else {
            // Written as it stands, an empty element stays empty: the filler is the placeholder's.
            asWritten(filler ? nullptr : &inner);
        }
    }
    if (inApplet_) {
        dropParams();
        inApplet_ = false;
    }
    return false;
}

void CCustomTagsColl::CloseStandardElement(const CCustomTag& tag, const Markup& m, Chars& out) {
    AppendProtectedTagEnd(tag, m, maxReached_, out);
    if (inApplet_) {
        DropParamKinds();
        inApplet_ = false;
    }
}

bool CCustomTagsColl::ReadsBack(const CCustomTag& tag, const Chars& placeholder, long contentStart,
                                long contentLength) {
    if (auto known = readBacks_.find(tag, IsEmpty(tag), placeholder, contentStart, contentLength)) {
#ifdef SCRIVANE_CUSTOMTAGS_CHECK_MEMO
        VERIFY(*known == MeasuresBack(tag, placeholder, contentStart, contentLength));
#endif
        return *known;
    }
    const bool answer = MeasuresBack(tag, placeholder, contentStart, contentLength);
    readBacks_.keep(answer);
    return answer;
}

bool CCustomTagsColl::MeasuresBack(const CCustomTag& tag, const Chars& placeholder, long contentStart,
                                   long contentLength) const {
    try {
        const Markup p(placeholder);
        // The restore pass takes the kind and the type from the placeholder's own attributes.
        CCustomTag probe;
        probe.CopyTag(tag);
        // Both read from the whole text, as the attribute reader reads them.
        const htmlscan::AttributeNames names(p.c, 1);
        auto attribute = [&](CharsView wanted) {
            return htmlscan::AttributeValueAt(1, p.c, names.find(wanted), static_cast<long>(wanted.size()));
        };
        const std::string name = utf8(attribute(U"ctagnomen"));
        const bool glyphPair = tag.TagType() == 1 && tag.TagShowIcon() && tag.TagName() != customtags::kServerBlockName;
        if (name != tag.TagName()) return false;
        probe.TagName(name);
        const Chars type = attribute(U"ctagtype");
        if (!type.empty()) probe.TagType(static_cast<int>(platform::vb::Val(utf8(type))));
        if (!MeasurePlaceholder(probe, p, 1)) return false;
        const std::string attributes = platform::vb::Trim(tag.Attributes());
        const std::string expected = attributes.empty() ? attributes : " " + attributes;
        auto attributesBack = [&](const CCustomTag& measured) {
            return tag.TagName() == customtags::kServerBlockName ||
                   DecodeAttributesAt(p, measured.AttrSourcePos, false) == expected;
        };
        if (glyphPair) {
            // The start glyph, the content as ordinary text, the end glyph of the same id.
            if (probe.GlyphKind != 1 || !attributesBack(probe) || probe.ElementEnd != contentStart) return false;
            const long endGlyph = contentStart + contentLength;
            CCustomTag closing;
            closing.CopyTag(tag);
            closing.TagName(name);
            return MeasurePlaceholder(closing, p, endGlyph) && closing.GlyphKind == 2 &&
                   closing.ElementEnd == p.len() + 1;
        }
        if (probe.ElementEnd != p.len() + 1 || !attributesBack(probe)) return false;
        // An empty one writes no content back, whatever its placeholder holds.
        if (IsEmpty(tag)) return probe.TagType() == 0;
        return probe.TagType() == tag.TagType() && probe.ContentStart == contentStart &&
               probe.ContentLength == contentLength && probe.EndInPlaceholder && !probe.EmptyForm &&
               probe.OccurrenceType != 0;
    } catch (...) {
        return false;
    }
}

bool CCustomTagsColl::MeasureSourceElement(CCustomTag& tag, const Markup& m, long position) {
    tag.ResetOccurrence();
    tag.TagStart = m.find(U'<', std::max(position, 1L));
    if (tag.TagStart == 0) return false;
    const bool serverBlock = tag.TagName() == customtags::kServerBlockName;
    // The occurrence keeps its name as written, whatever the case of the kind's name.
    const CharsView name = htmlscan::TagTokenAt(tag.TagStart, m.c);
    if (!serverBlock) tag.TagName(utf8(name));
    if (serverBlock) {
        tag.StartTagEnd = tag.TagStart + 1;
        const long close = text::find(m.c, U"%>", tag.TagStart + 2);
        if (close == 0) {
            tag.StartTagEnd = tag.EndTagStart = m.len();
            tag.ElementEnd = tag.InnerStart = m.len() + 1;
            return false;
        }
        tag.EndTagStart = close;
        tag.ElementEnd = close + 2;
        tag.InnerStart = tag.ElementEnd;
        tag.OccurrenceType = static_cast<std::int16_t>(tag.TagType());
        return true;
    }
    tag.StartTagEnd = TagEndAt(tag.TagStart, m);
    // No end at all, or a tag cut off by the end of the text.
    if (tag.StartTagEnd == 0 || tag.StartTagEnd > m.len() || m.at(tag.StartTagEnd) != U'>') {
        tag.StartTagEnd = m.len();
        tag.ElementEnd = m.len() + 1;
        tag.EndTagStart = tag.StartTagEnd;
        tag.InnerStart = tag.ElementEnd;
        return false;
    }
    long end = 0;
    // An empty kind has no content even when an end tag of its name follows. A script's start
    // tag closed as empty ("<script/>") starts its text all the same, as a browser reads it.
    if ((m.at(tag.StartTagEnd - 1) != U'/' || isScript(tag)) && tag.TagType() != 0) end = m.matchingEnd(tag.TagStart, name);
    if (end <= tag.StartTagEnd) {
        tag.EndTagStart = tag.TagStart;
        tag.ElementEnd = tag.StartTagEnd + 1;
        tag.InnerStart = tag.ElementEnd;
        tag.OccurrenceType = 0;
        if (tag.TagType() != -1) tag.TagType(0);
        return true;
    }
    tag.EndTagStart = end;
    // The end tag is the "</name>" found, whatever the scanner would read on after a name that
    // holds "=": it is written back as just that.
    tag.ElementEnd = end + static_cast<long>(name.size()) + 3;
    tag.InnerStart = tag.StartTagEnd + 1;
    tag.OccurrenceType = static_cast<std::int16_t>(tag.TagType());
    const long next = NextTagAt(m, tag.InnerStart);
    if (next >= tag.InnerStart) tag.InnerLength = next - tag.InnerStart;
    return true;
}

}  // namespace scrivane
