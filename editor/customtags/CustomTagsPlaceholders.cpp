// CustomTagsPlaceholders.cpp - the markup of placeholders: the forms that stand for an
// occurrence in the editing view, their glyphs and script wrapping, and the encoding of the
// attribute text they carry.
#include "editor/customtags/CustomTagsColl.h"

#include "editor/customtags/CustomTagsInternal.h"
#include "editor/foundation/StringFunctions.h"
#include "platform/vb/Utf8.h"

namespace scrivane {

using customtags::Markup;
using customtags::chars;

namespace {

const Chars kLineBreak = U"\r\n";

// EDIT: the data part can be edited, or the whole placeholder is locked.
CharsView editSwitch(const CCustomTag& tag) {
    return tag.TagAllowEdit() ? U" unselectable='off' contenteditable='true'" : U" unselectable='on' contenteditable='false'";
}

// An attribute value as it stands between apostrophes in markup: the encoded attribute text
// holds no quotes, and "&" is written as a reference so that a reader of the markup gives the
// text back.
Chars markupValue(const std::string& value) {
    Chars out;
    out.reserve(value.size());
    for (std::size_t at = 0; at < value.size();) {
        const char32_t c = platform::vb::utf8::next(value, at);
        if (c == U'&')
            out += U"&amp;";
        else
            out += c;
    }
    return out;
}

}  // namespace

// The marks and the characters they stand for are ASCII: the UTF-8 text is read byte by byte,
// as its characters would be (no byte of a longer character is ASCII).
std::string CCustomTagsColl::EncodeElementAttributes(const std::string& attributes) {
    // However long, the attributes are kept: a text past the old 16-bit string limit was once
    // given back empty, which lost every attribute of the tag.
    const std::string& a = attributes;
    std::string out;
    out.reserve(a.size());
    for (std::size_t i = 0; i < a.size(); ++i) {
        const char c = a[i];
        if (c == '"')
            out += "@zzquote;";
        else if (c == '\'')
            out += "@zzsquo;";
        else if (c == '@' && a.compare(i + 1, 2, "zz") == 0)
            // A text that holds the marks itself keeps them: "@zz" is written "@zzat;zz".
            out += "@zzat;";
        else
            out += c;
    }
    std::string encoded = platform::vb::Trim(out);
    return encoded.empty() ? encoded : " " + encoded;
}

std::string CCustomTagsColl::DecodeAttributeText(const std::string& encoded) {
    const std::string& e = encoded;
    std::string out;
    out.reserve(e.size());
    for (std::size_t i = 0; i < e.size(); ++i) {
        if (e[i] == '@') {
            if (e.compare(i, 9, "@zzquote;") == 0) {
                out += '"';
                i += 8;
                continue;
            }
            if (e.compare(i, 8, "@zzsquo;") == 0) {
                out += '\'';
                i += 7;
                continue;
            }
            if (e.compare(i, 6, "@zzat;") == 0) {
                out += '@';
                i += 5;
                continue;
            }
        }
        out += e[i];
    }
    std::string decoded = platform::vb::Trim(out);
    return decoded.empty() ? decoded : " " + decoded;
}

std::string CCustomTagsColl::FilterContentForTag(const std::string& html) {
    Chars c = chars(platform::vb::Trim(html));
    std::size_t p = 0;
    while (p < c.size() && (c[p] == U'\r' || c[p] == U'\n')) ++p;
    return customtags::utf8(c.substr(p));
}

bool CCustomTagsColl::IsHeadOnlyElement(const std::string& upperName, const std::string& parentName) const {
    static const std::string withObjects =
        "|CAPTION|TITLE|HEAD|META|LINK|ISINDEX|BASEFONT|BASE|NEXTID|STYLE|BGSOUND|EMBED|SCRIPT|APPLET|OBJECT|PARAM|";
    static const std::string withoutObjects =
        "|CAPTION|TITLE|HEAD|META|LINK|ISINDEX|BASEFONT|BASE|NEXTID|STYLE|BGSOUND|EMBED|SCRIPT|APPLET|";
    // The names listed are four to eight characters long; a name holding a "|" may span two.
    if ((upperName.size() < 4 || upperName.size() > 8) && upperName.find('|') == std::string::npos) return false;
    if (upperName == "CAPTION" && platform::vb::LCase(parentName) == "table") return false;
    const std::string& list = hideObjects_ ? withObjects : withoutObjects;
    // The name between two "|" of the list.
    for (std::size_t at = list.find(upperName); at != std::string::npos; at = list.find(upperName, at + 1))
        if (at > 0 && list[at - 1] == '|' && at + upperName.size() < list.size() && list[at + upperName.size()] == '|')
            return true;
    return false;
}

bool CCustomTagsColl::SafeTagName(const std::string& name) {
    // The name is written into attribute values between apostrophes and read back as the tag's
    // name, so it may hold neither quotes nor markup nor what the scanner takes for a blank.
    if (name.empty()) return false;
    for (std::size_t at = 0; at < name.size();) {
        const char32_t c = platform::vb::utf8::next(name, at);
        if (c == U'\'' || c == U'"' || c == U'&' || c == U'<' || c == U'>' || c == U'`' || c == U'/' || c == U'=' || c == 0x7F ||
            customtags::scannerBlank(c) || platform::vb::utf8::isRawByte(c))
            return false;
    }
    return true;
}

Chars CCustomTagsColl::ScriptContentPrefix(const CCustomTag& tag, const Markup& m) const {
    if (!customtags::isScriptName(tag.TagName())) return {};
    long p = SkipSpacesAt(m, tag.StartTagEnd + 1, false);
    Chars prefix;
    if (p > 0 && m.at(p) == U'&') {
        p = SkipSpacesAt(m, p + 6, false);
    } else if (m.at(tag.StartTagEnd + 1) != U'\r' && m.at(tag.StartTagEnd + 1) != U'\n') {
        // A script that already begins on a line of its own gets no second line break, so that
        // protecting it again adds nothing.
        prefix = kLineBreak;
    }
    if (p <= 0 || m.view(p, p + 4) != U"<!--") prefix += U"<!--";
    return prefix;
}

Chars CCustomTagsColl::ScriptContentSuffix(const CCustomTag& tag, const Markup& m) const {
    if (!customtags::isScriptName(tag.TagName())) return {};
    const long p = SkipSpacesAt(m, tag.EndTagStart - 1, true);
    if (p >= 3 && m.view(p - 2, p + 1) == U"-->") return {};
    return kLineBreak + U"//-->" + kLineBreak;
}

Chars CCustomTagsColl::GlyphMarkup(const CCustomTag& tag, const std::string& id, const std::string& attributes,
                                   long position, const std::string& kind) const {
    const Chars name = chars(tag.TagName());
    Chars g = U"<img class='Safe Tag' src='" + chars(tag.TagIcon()) + U"' alt='" + name + U"' ctagnomen='" + name + U"' ";
    if (!id.empty()) g += U"ID='" + chars(id) + U"' ";
    g += tag.TagType() == 2 || tag.TagType() == 3 ? U"unselectable='on' contenteditable='false'"
                                                  : U"unselectable='off' contenteditable='false'";
    if (position > 0 && !attributes.empty()) g += U" ctagattrs='" + markupValue(attributes) + U"'";
    if (tag.TagShowIcon()) {
        if (tag.TagWidth() > 0 && tag.TagHeight() > 0)
            g += U" width='" + chars(std::to_string(tag.TagWidth())) + U"' height='" +
                 chars(std::to_string(tag.TagHeight())) + U"'";
    } else {
        g += U" width='1' height='1'";
    }
    if (!kind.empty()) {
        g += U" ctagend='" + chars(kind) + U"'";
        g += kind == "start" ? U" style='border-left-width:2'"
             : kind == "end" ? U" style='border-right-width:2'"
                             : U" border='0' ";
    }
    return g + chars(emptyTagClose_);
}

Chars CCustomTagsColl::ProtectedTagStart(CCustomTag& tag, const Markup& m, bool filler) {
    if (tag.TagName() == customtags::kServerBlockName)
        return U"<SPAN class='Safe Tag' unselectable='on' contenteditable='false'  ctagnomen='NVLANGSRVR'>" +
               Chars(customtags::kServerBlockOpener);
    // A standard element stands as written: nothing of a placeholder is made for it.
    if (tag.TagType() == -1) return m.slice(tag.TagStart, tag.StartTagEnd + 1);
    tag.Attributes(ExtractAttributesAt(m, "", tag.TagStart, ""));
    const std::string encoded = EncodeElementAttributes(tag.Attributes());
    const Chars enc = markupValue(encoded);
    const std::string type = std::to_string(tag.TagType());
    // The common forms write the names and values straight into the placeholder; the others
    // take them as texts of their own.
    auto append = [](Chars& t, CharsView before, std::string_view value, CharsView after) {
        t.append(before);
        text::appendChars(t, value);
        t.append(after);
    };
    const bool common = (tag.TagType() == 0 && !tag.TagShowName() && !tag.TagShowIcon()) ||
                        (tag.TagType() != 0 && tag.TagType() != 2 && tag.TagType() != 3 && !tag.TagShowIcon());
    if (common) {
        Chars t;
        t.reserve(192 + 2 * enc.size() + tag.TagName().size() + tag.TagStyle().size() + tag.DataStyle().size());
        if (tag.TagType() == 0) {
            // Written piece by piece into one text: the most common forms of a page.
            append(t, U"<span ID='", tag.ElementId(), U"' class='Safe Tag' contenteditable='false'");
            if (!tag.TagStyle().empty()) append(t, U" style='", tag.TagStyle(), U"'");
            append(t, U" ctagnomen='", tag.TagName(), U"' ctagend='empty'");
            if (!enc.empty()) t.append(U" ctagattrs='").append(CharsView(enc).substr(1)).append(U"'");
            append(t, U" ctagtype='", type, U"'>");
            return t;
        }
        append(t, U"<SPAN ID='", tag.ElementId(), U"' class='Safe Tag'");
        t.append(editSwitch(tag));
        if (!tag.DataStyle().empty()) append(t, U" style='", tag.DataStyle(), U"'");
        else if (!tag.TagStyle().empty()) append(t, U" style='", tag.TagStyle(), U"'");
        append(t, U" ctagnomen='", tag.TagName(), U"'");
        if (!enc.empty()) t.append(U" ctagattrs='").append(enc).append(U"'");
        if (filler) t.append(U" ctagfill='1'");
        append(t, U" ctagtype='", type, U"'>");
        t += AttributeFieldsHtml(tag, "\r\n", "\r\n", "", xmlService_.get());
        t += ScriptContentPrefix(tag, m);
        return t;
    }
    const Chars name = chars(tag.TagName());
    const Chars id = chars(tag.ElementId());
    const Chars style = chars(tag.TagStyle());
    const Chars dataStyle = chars(tag.DataStyle());
    // A caption nobody gave, the one made from the name ("site: price"), stands as the name is
    // written ("site:price"): the placeholder shows the tag the document holds.
    // (Made only for the forms that show it.)
    auto caption = [&] {
        return chars(tag.TagDescription() == NameToCaption(tag.TagName()) ? tag.TagName() : tag.TagDescription());
    };
    IXmlSchemaService* schema = xmlService_.get();
    const Chars attrs = enc.empty() ? Chars() : U" ctagattrs='" + enc + U"'";
    static constexpr CharsView nbsp6 = U"&nbsp;&nbsp;&nbsp;&nbsp;&nbsp;&nbsp;";
    switch (tag.TagType()) {
    case 0:
        if (tag.TagShowName())
            return U"<span class='Safe Tag' contenteditable='false' style='" + style + U"' ctagnomen='" + name + U"'>" +
                   GlyphMarkup(tag, tag.ElementId(), encoded, tag.TagStart, "empty") + caption() +
                   AttributeFieldsHtml(tag, "<br>\r\n", "&nbsp;&nbsp;", "", schema) + U"</span>";
        return GlyphMarkup(tag, tag.ElementId(), encoded, tag.TagStart, "empty");
    case 2:
    case 3: {
        const bool vertical = tag.TagType() == 2;
        const bool header = tag.TagShowName() || tag.TagShowIcon();
        Chars t = U"<table ID='" + id + U"' class='Safe Tag'  cellspacing='0'" +
                  (style.empty() ? Chars() : U" style='" + style + U"'");
        if (!vertical && !tag.TagAllowEdit()) t += U" unselectable='on' contenteditable='false'";
        t += U" ctagnomen='" + name + U"'" + attrs + (filler ? U" ctagfill='1'" : U"") + U" ctagtype='" + chars(type) + U"'>";
        if (header) {
            t += U"<tr><td ctagnomen='" + name + U"'>";
            if (vertical) {
                t += U"<span contenteditable='false' class='Safe Tag' style='width:100%'>";
                if (tag.TagShowIcon()) t += GlyphMarkup(tag, "", "", 0, "") + U"&nbsp;";
                if (tag.TagShowName()) t += U"&nbsp;" + caption();
                t += U"</span>";
                t += AttributeFieldsHtml(tag, tag.TagShowName() ? "<br>\r\n" : customtags::utf8(Chars(nbsp6) + kLineBreak),
                                         customtags::utf8(nbsp6), "", schema);
                t += U"</td></tr>";
            } else {
                t += U"<span contenteditable='false' style='width:100%'>";
                if (tag.TagShowIcon()) t += GlyphMarkup(tag, "", "", 0, "") + U"&nbsp;";
                if (tag.TagShowName()) t += caption();
                t += U"</span>";
                t += AttributeFieldsHtml(tag, "<br>\r\n", "<br>\r\n", "", schema);
                t += U"</td>";
            }
        }
        const Chars cellStart = vertical || !header ? U"<tr><td" : U"<td";
        t += cellStart + (dataStyle.empty() ? Chars() : U" style='" + dataStyle + U"'") + Chars(editSwitch(tag)) + U">";
        return t + ScriptContentPrefix(tag, m);
    }
    default:
        return GlyphMarkup(tag, tag.ElementId(), encoded, tag.TagStart, "start") + ScriptContentPrefix(tag, m);
    }
}

Chars CCustomTagsColl::ProtectedTagEnd(const CCustomTag& tag, const Markup& m, long realTravel) const {
    if (tag.TagName() == customtags::kServerBlockName) return Chars(customtags::kServerBlockCloser) + U"</SPAN>";
    switch (tag.TagType()) {
    case -1: {
        Chars t;
        AppendProtectedTagEnd(tag, m, realTravel, t);
        return t;
    }
    case 0:
        return tag.TagShowName() || tag.TagShowIcon() ? Chars() : Chars(U"</SPAN>");
    case 2:
    case 3:
        return ScriptContentSuffix(tag, m) + U"</td></tr></table>";
    default:
        if (tag.TagShowIcon()) return ScriptContentSuffix(tag, m) + GlyphMarkup(tag, tag.ElementId(), "", 0, "end");
        return ScriptContentSuffix(tag, m) + U"</SPAN>";
    }
}

void CCustomTagsColl::AppendProtectedTagEnd(const CCustomTag& tag, const Markup& m, long realTravel, Chars& out) const {
    if (tag.TagType() != -1 || tag.TagName() == customtags::kServerBlockName) {
        out += ProtectedTagEnd(tag, m, realTravel);
        return;
    }
    // A standard element's end tag, as written: not when the element had no end tag, or when
    // what was written of its content already reached into its end tag (misnested markup).
    if (tag.EndTagStart == tag.TagStart || realTravel > tag.EndTagStart) return;
    customtags::appendEndTag(out, tag.TagName());
}

}  // namespace scrivane
