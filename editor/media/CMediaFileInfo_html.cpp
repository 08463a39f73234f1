// CMediaFileInfo_html.cpp - the record written as the HTML the editor inserts (an IMG tag for a
// picture, a link for any other file) and a picture tag read back into the record.
#include "editor/foundation/FilterHtml.h"
#include "editor/foundation/Html.h"
#include "editor/foundation/ParseHtml.h"
#include "editor/foundation/StringFunctions.h"
#include "editor/foundation/TextChars.h"
#include "editor/media/CMediaFileInfo.h"
#include "editor/media/MediaLocalPath.h"
#include "platform/com/PassedOver.h"
#include "platform/vb/Conversions.h"
#include "platform/vb/Strings.h"

namespace scrivane {

namespace vb = platform::vb;

namespace {

constexpr char Q = '"';

// The value goes between the quotes unchanged, so a double quote inside it would end the attribute
// early. Titles pass through EncodeTitle first, which does not count that character as plain.
std::string QuotedAttribute(const char* literal, const std::string& value) { return std::string(literal) + Q + value + Q; }

// The leading number of a text, rounded to a whole number (0 when there is none), kept inside
// the 16-bit range the record holds.
std::int16_t SizeNumber(const std::string& text) {
    double v = vb::Round(vb::Val(text));
    // The limits come before the cast because converting a double outside the 16-bit range is
    // undefined; a text of "40000" ends up as 32767.
    if (v > 32767) v = 32767;
    if (v < -32768) v = -32768;
    return static_cast<std::int16_t>(v);
}

// Cuts a style property out of the style attribute held in the further attributes.
void RemoveStyleProperty(std::string& otherAttributes, const char* property) {
    if (otherAttributes.empty()) return;
    // The attributes are dressed up as a tag named "x" because the parsing functions work on a
    // whole tag.
    std::string tag = "<x" + otherAttributes + ">";
    std::string style = modParseHtml::GetAttribute(tag, "style");
    if (style.empty()) return;
    std::string before = style;
    // The call is made for its effect on style, not for its result; the comparison below tells
    // whether the property was there.
    modHtml::GetStyleProperty(style, property, 1, true);
    if (style == before) return;
    modParseHtml::SetAttribute(tag, "style", style);
    // Takes the two characters "<x" and the closing ">" off again: " id=a" became "<x id=a>" of 8
    // characters, and the 5 from index 2 are " id=a".
    otherAttributes = tag.substr(2, tag.size() - 3);
}

// A percentage is held as a negative size, so 120 is written as "120" and -50 as "50%". Zero would
// come out as "0%", which is why the callers test for it first.
std::string SizeAttribute(const char* literal, std::int16_t size) {
    if (size > 0) return QuotedAttribute(literal, std::to_string(size));
    return std::string(literal) + Q + std::to_string(-static_cast<int>(size)) + "%" + Q;
}

// The zero-width space U+200B separates attributes here just as a blank does.
bool IsWhite(char32_t c) { return c == ' ' || c == '\r' || c == '\n' || c == '\t' || c == '\f' || c == 0x200B; }

}  // namespace

// Works on whole characters rather than bytes, so an accented letter becomes one reference. The
// result is plain ASCII that can stand inside a quoted attribute.
std::string CMediaFileInfo::EncodeTitle(const std::string& text) {
    const Chars chars = text::toChars(text);
    std::string out;
    for (std::size_t i = 0; i < chars.size(); ++i) {
        const char32_t c = chars[i];
        // The semicolon is in the plain set so that the end of a kept reference is written
        // unchanged. The set is ASCII throughout, so the cast to char loses nothing.
        const bool plain = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
                           std::u32string_view(U"$-_.+!*'() ;<>").find(c) != std::u32string_view::npos;
        if (plain) {
            out += static_cast<char>(c);
            continue;
        }
        if (c == '&' || c == '#') {
            // A character reference ("&amp;", "&#38;") stays as it is.
            bool reference = false;
            // Looks for a semicolon among the next nine characters and does not check what lies
            // between. In "&#38;" the "&" finds it four places on, and the "#" then passes the
            // same test by itself, which is why both characters are tested.
            for (std::size_t k = i + 1; k < chars.size() && k <= i + 9; ++k)
                if (chars[k] == ';') reference = true;
            if (reference) {
                out += static_cast<char>(c);
                continue;
            }
        }
        // A character beyond the 16-bit range is one reference of its own code, not two halves.
        out += c > 0xFFFF ? "&#" + std::to_string(static_cast<std::uint32_t>(c)) + ";"
                          : modFilterHtml::NumericCharRef(static_cast<std::int32_t>(c));
    }
    return out;
}

// Decodes numeric references and leaves named ones such as "&amp;" as they are. "caf&#233;" gives
// "café". When no further "&#" or no closing semicolon is found, the loop stops and the rest is
// copied as it stands.
std::string CMediaFileInfo::DecodeCharRefs(const std::string& text) {
    std::string out;
    std::size_t pos = 0;
    while (pos < text.size()) {
        std::size_t amp = text.find("&#", pos);
        if (amp == std::string::npos) break;
        std::size_t semi = text.find(';', amp + 2);
        if (semi == std::string::npos) break;
        out.append(text, pos, amp - pos);
        double code = vb::Val(text.substr(amp + 2, semi - amp - 2));
        // A reference to no character (0, a surrogate, beyond Unicode) leaves no NUL or half
        // character in the title: nothing, or the replacement character.
        if (code >= 1 && code <= 0x10FFFF && !(code >= 0xD800 && code <= 0xDFFF))
            out += text::toUtf8(Chars(1, static_cast<char32_t>(code)));
        else if (code != 0)
            out += text::toUtf8(Chars(1, U'\uFFFD'));
        pos = semi + 1;
    }
    out.append(text, pos, std::string::npos);
    return out;
}

std::string CMediaFileInfo::RetrieveHTMLString(bool bAsIs) { return RetrieveHTMLStringEx(bAsIs, false); }

// Gives an empty text while the record has no file name. For a file that is no picture both flags
// are ignored and a link is written. The call can change the record: a size held in the style
// attribute is removed from otherAttributes_.
std::string CMediaFileInfo::RetrieveHTMLStringEx(bool bAsIs, bool bUseLocation) {
    if (FileProperName().empty()) return {};
    if (vb::UCase(fileType_) != "IMAGE")
        return std::string("<a href=") + Q + WebPathFor(ResolveMethod()) + Q + ">" + EncodeTitle(fileTitle_) + "</a>";
    std::string html = std::string("<img src=") + Q;
    // The source address is chosen in a fixed order. A local picture uses its stored location
    // whatever the flags say, then bUseLocation decides, then bAsIs, which has no effect for the
    // methods FILE, AUTO and POST. What remains gets the address made by the resolve method.
    const std::string method = TransferMethod();
    if (isLocal_)
        // A path of this machine is written as its file address: a page of a site would read
        // "/home/..." as an address on the site.
        html += srcFileLocationName_.starts_with("/") && !srcFileLocationName_.starts_with("//")
                    ? "file://" + srcFileLocationName_
                    : srcFileLocationName_;
    else if (bUseLocation)
        html += SrcFileLocationName();
    else if (bAsIs && method != "FILE" && method != "AUTO" && method != "POST")
        html += "FILE:\\\\" + FixLocalPath(srcFileLocationName_);
    else
        html += WebPathFor(ResolveMethod());
    html += Q;
    // Border and alt are written even when they are 0 and empty; the attributes after them appear
    // when they have been set.
    html += QuotedAttribute(" border=", std::to_string(borderSize_));
    html += QuotedAttribute(" alt=", EncodeTitle(fileTitle_));
    if (!alignment_.empty() && alignment_ != "Not set") html += QuotedAttribute(" align=", alignment_);
    if (showWidth_ != 0) {
        // A width in the style would win over the width attribute in a browser, so it has to go
        // before the attribute is written. With showWidth_ at 0 the style keeps its own width.
        RemoveStyleProperty(otherAttributes_, "WIDTH");
        html += SizeAttribute(" width=", showWidth_);
    }
    if (showHeight_ != 0) {
        RemoveStyleProperty(otherAttributes_, "HEIGHT");
        html += SizeAttribute(" height=", showHeight_);
    }
    if (horizontalSpacing_ > 0) html += QuotedAttribute(" hspace=", std::to_string(horizontalSpacing_));
    if (verticalSpacing_ > 0) html += QuotedAttribute(" vspace=", std::to_string(verticalSpacing_));
    if (!otherAttributes_.empty()) html += " " + otherAttributes_;
    html += ">";
    return html;
}

std::string CMediaFileInfo::HTMLFileType(const std::string& html) {
    return vb::UCase(vb::Left(vb::Trim(html), 4)) == "<IMG" ? "IMAGE" : "OTHER";
}

// Text that does not start with an IMG tag leaves the record untouched, file type included.
void CMediaFileInfo::UseHTMLString(std::string& strHtml) {
    if (HTMLFileType(strHtml) != "IMAGE") return;
    ParseImageTag(strHtml);
    fileType_ = "IMAGE";
}

void CMediaFileInfo::ParseImageTag(std::string& tag) {
    try {
        // Tested before anything is cleared, so a text that is no IMG tag cannot empty the record.
        if (!modParseHtml::IsTagAt(1, tag, "IMG")) return;
    } catch (...) {
        return;
    }
    // The old values go first, so an attribute missing from this tag does not keep the value of
    // the picture read before.
    otherAttributes_.clear();
    showWidth_ = showHeight_ = borderSize_ = horizontalSpacing_ = verticalSpacing_ = 0;
    fileTitle_.clear();
    alignment_.clear();
    std::string src, alt, align, width, height, border, hspace, vspace;
    try {
        modParseHtml::GetImageAttributes(tag, src, alt, align, width, height, border, hspace, vspace, false);
    } catch (...) {
        platform::com::passOver("the picture is read without its attributes");
    }
    fileTitle_ = alt;
    alignment_ = align;
    // The reverse of SizeAttribute: "50%" becomes -50, "120" stays 120 and a missing attribute
    // gives 0.
    auto size = [](std::string text) -> std::int16_t {
        text = vb::Trim(text);
        if (!text.empty() && text.back() == '%') return static_cast<std::int16_t>(-SizeNumber(text.substr(0, text.size() - 1)));
        return SizeNumber(text);
    };
    showWidth_ = size(width);
    showHeight_ = size(height);
    borderSize_ = SizeNumber(border);
    horizontalSpacing_ = SizeNumber(hspace);
    verticalSpacing_ = SizeNumber(vspace);
    // A picture counts as local when the file at its local path has a length above zero. The flag
    // is set before the location because splitting a location depends on it. An empty src leaves
    // the earlier location in place, since the setter ignores empty text.
    IsLocal(media::LocalFileLength(FixLocalPath(src)) > 0);
    SrcFileLocationName(src);
    try {
        // With this class, in capitals or not, reading ends here and otherAttributes_ stays empty
        // from the clearing above.
        if (vb::LCase(modParseHtml::GetAttribute(tag, "class")) == "safe tag") return;
    } catch (...) {
        return;
    }
    // The listed attributes have fields of their own; kept here as well, they would be written
    // twice by RetrieveHTMLStringEx.
    otherAttributes_ = OtherTagAttributes(tag, "src|alt|align|width|height|border|hspace|vspace");
}

// Walks the tag once and copies the attributes not excluded, quotes included, with a blank before
// each. From <img src="a.gif" id=x> with src excluded it returns " id=x".
std::string CMediaFileInfo::OtherTagAttributes(const std::string& tagText, const std::string& excludedList) {
    const std::vector<std::string> excluded = vb::Split(excludedList, "|");
    const Chars t = text::toChars(tagText);
    long end = 0;
    try {
        end = modParseHtml::FindTagEnd(1, tagText);
    } catch (...) {
        platform::com::passOver("the tag is read as ending at its start");
    }
    // FindTagEnd counts from 1, so an end of 12 is index 11. If it threw, end is still 0 and the
    // whole text is walked.
    const std::size_t limit = end > 0 ? static_cast<std::size_t>(end - 1) : t.size();  // index of ">" or the end
    std::size_t i = 0;
    while (i < limit && !IsWhite(t[i]) && t[i] != '>') ++i;
    // A tag name that runs up to the end or to ">" has no attributes after it.
    if (i >= limit || t[i] == '>') return {};
    std::string result;
    while (i < limit) {
        while (i < limit && IsWhite(t[i])) ++i;
        if (i >= limit) break;
        if (t[i] == '/' && i + 1 >= limit) break;  // "/>" ends the tag
        const std::size_t nameStart = i;
        while (i < limit && !IsWhite(t[i]) && t[i] != '=' && t[i] != '/' && t[i] != '>') ++i;
        if (i == nameStart) {  // a stray "/" inside the tag
            // Without this step the loop would stay on the same character for good.
            ++i;
            continue;
        }
        Chars attribute = t.substr(nameStart, i - nameStart);
        const std::string name = text::toUtf8(attribute);
        // A second cursor looks past the blanks, and i follows it when "=" is found. So "nowrap
        // id=x" gives two attributes, while "width = 5" is joined into "width=5".
        std::size_t look = i;
        while (look < limit && IsWhite(t[look])) ++look;
        if (look < limit && t[look] == '=') {
            i = look + 1;
            while (i < limit && IsWhite(t[i])) ++i;
            attribute += U'=';
            const std::size_t valueStart = i;
            // Inside quotes, blanks, "/" and ">" belong to the value. Without a closing quote the
            // value runs to the end of the tag.
            if (i < limit && (t[i] == '"' || t[i] == '\'')) {
                const char32_t quote = t[i];
                ++i;
                while (i < limit && t[i] != quote) ++i;
                if (i < limit) ++i;  // the closing quote
            } else {
                while (i < limit && !IsWhite(t[i]) && t[i] != '/' && t[i] != '>') ++i;
            }
            attribute += t.substr(valueStart, i - valueStart);
        }
        bool drop = false;
        for (const auto& x : excluded)
            if (x == name) drop = true;
        if (!drop) result += " " + text::toUtf8(attribute);
    }
    return result;
}

}  // namespace scrivane
