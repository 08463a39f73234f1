// CustomTag.cpp - a tag kind's captions, copying and the attribute lookup of an occurrence.
#include "editor/customtags/CustomTag.h"

#include "editor/customtags/CustomTagsInternal.h"
#include "editor/foundation/FilterHtml.h"
#include "editor/foundation/StringFunctions.h"
#include "editor/foundation/TextChars.h"
#include "platform/com/NoCase.h"

namespace scrivane {

std::string NameToCaption(const std::string& name) {
    // Classes: 0 ":", 1 up to "9" (digits, punctuation, space), 2 up to "Z" (capitals), 3 above.
    Chars out;
    int previous = -1;
    for (char32_t c : text::toChars(name)) {
        const bool underscore = c == U'_';
        const int kind = c == U':' ? 0 : underscore ? 2 : c <= U'9' ? 1 : c <= U'Z' ? 2 : 3;
        const bool newWord = previous >= 0 && kind != previous && kind != 0 && !underscore &&
                             !(kind == 3 && previous == 2);
        if (newWord) out += U' ';
        out += underscore ? U' ' : c;
        previous = kind;
    }
    return platform::vb::Trim(text::toUtf8(out));
}

void CCustomTag::TagName(std::string value) {
    tagName_ = std::move(value);
    if (tagDescription_.empty()) tagDescription_ = NameToCaption(tagName_);
}

namespace {

// `value` without the spaces at its ends, as the runtime's Trim gives it, into `stored`'s room.
void assignTrimmed(std::string& stored, std::string_view value) {
    const std::size_t first = value.find_first_not_of(' ');
    if (first == std::string_view::npos) stored.clear();
    else stored.assign(value.substr(first, value.find_last_not_of(' ') - first + 1));
}

}  // namespace

void CCustomTag::TagDescription(const std::string& value) {
    assignTrimmed(tagDescription_, value);
    if (tagDescription_.empty()) tagDescription_ = NameToCaption(tagName_);
}

void CCustomTag::TagStyle(const std::string& value) { assignTrimmed(tagStyle_, value); }
void CCustomTag::DataStyle(const std::string& value) { assignTrimmed(dataStyle_, value); }

void CCustomTag::CopyTag(const CCustomTag& o) {
    // The description is set below, from the name where it has none.
    if (!o.tagName_.empty()) tagName_ = o.tagName_;
    tagHeight_ = o.tagHeight_;
    tagWidth_ = o.tagWidth_;
    tagIcon_ = o.tagIcon_;
    tagModel_ = o.tagModel_;
    tagRender_ = o.tagRender_;
    tagAllowEdit_ = o.tagAllowEdit_;
    tagType_ = o.tagType_;
    tagStyle_ = o.tagStyle_;
    dataStyle_ = o.dataStyle_;
    tagShowIcon_ = o.tagShowIcon_;
    tagShowName_ = o.tagShowName_;
    elementId_ = o.elementId_;
    // A description is kept trimmed: copied as it stands, it reads the same.
    if (!o.tagDescription_.empty()) tagDescription_ = o.tagDescription_;
    else TagDescription(o.TagDescription());
    hideAttributes_ = o.hideAttributes_;
    attributeStyle_ = o.attributeStyle_;
    if (tagIcon_.empty()) tagShowIcon_ = false;
}

std::string CCustomTag::AttributeValue(const std::string& wanted) const {
    if (wanted.empty()) return {};
    // Walked attribute by attribute, so that a name is matched only as a whole ("id" is not the
    // tail of "tagid") and never inside another attribute's value.
    const Chars a = text::toChars(attributes_);
    const std::size_t n = a.size();
    std::size_t p = 0;
    auto skipWhite = [&] {
        while (p < n && customtags::white(a[p])) ++p;
    };
    // The value at p: quoted up to its closing quote, else up to customtags::white space. `found` is false for
    // an unclosed or empty quote.
    auto readValue = [&](bool& found) {
        found = true;
        if (p < n && (a[p] == U'"' || a[p] == U'\'')) {
            const char32_t quote = a[p];
            const std::size_t close = a.find(quote, p + 1);
            if (close == Chars::npos) {
                p = n;
                found = false;
                return Chars();
            }
            Chars value = a.substr(p + 1, close - p - 1);
            p = close + 1;
            found = !value.empty();
            return value;
        }
        const std::size_t from = p;
        while (p < n && !customtags::white(a[p])) ++p;
        return a.substr(from, p - from);
    };
    while (p < n) {
        skipWhite();
        const std::size_t nameStart = p;
        while (p < n && !customtags::white(a[p]) && a[p] != U'=') ++p;
        const std::string name = text::toUtf8(a.substr(nameStart, p - nameStart));
        bool direct = p < n && a[p] == U'=';
        if (!direct) {
            skipWhite();
            if (p >= n || a[p] != U'=') {
                if (p == nameStart) ++p;
                continue;
            }
        }
        ++p;  // "="
        skipWhite();
        bool found = false;
        Chars value = readValue(found);
        if (direct && !name.empty() && platform::com::iequals(name, wanted)) return found ? text::toUtf8(value) : "";
    }
    return {};
}

void CCustomTag::ResetOccurrence() {
    TagStart = StartTagEnd = InnerStart = InnerLength = ContentStart = ContentLength = 0;
    EndTagStart = ElementEnd = AttrSourcePos = 0;
    OccurrenceType = TableParts = GlyphKind = 0;
    EmptyForm = IsSpanForm = HoldsXmlIsland = EndInPlaceholder = IsPlaceholder = HasTbody = IsHorizontal = false;
}

std::string CCustomTag::ShortDescription(long maxLength) const {
    std::string caption = TagDescription();
    modFilterHtml::CollapseLineBreaks(caption);
    const Chars c = text::toChars(caption);
    Chars collected;
    std::size_t pos = 0;
    for (std::size_t lt = c.find(U'<'); lt != Chars::npos; lt = c.find(U'<', pos)) {
        const Chars piece = c.substr(pos, lt - pos);
        if (static_cast<long>(collected.size() + piece.size()) > maxLength) return text::toUtf8(collected) + "...";
        collected += piece;
        const std::size_t gt = c.find(U'>', lt);
        pos = gt == Chars::npos ? c.size() : gt + 1;
    }
    const Chars rest = c.substr(pos);
    if (static_cast<long>(collected.size() + rest.size()) - 1 <= maxLength) return text::toUtf8(collected + rest);
    std::size_t keep = Chars::npos;
    for (std::size_t sp = rest.find(U' '); sp != Chars::npos; sp = rest.find(U' ', sp + 1)) {
        if (static_cast<long>(collected.size() + sp) >= maxLength) break;
        keep = sp;
    }
    if (keep != Chars::npos) collected += rest.substr(0, keep);
    return text::toUtf8(collected) + "...";
}

}  // namespace scrivane
