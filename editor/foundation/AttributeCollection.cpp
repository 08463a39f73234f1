// AttributeCollection.cpp - CAttributeCollection.
#include "editor/foundation/AttributeCollection.h"

#include "editor/foundation/FilterHtml.h"
#include "editor/foundation/ParseHtmlInternal.h"
#include "editor/foundation/StringFunctions.h"
#include "platform/com/PassedOver.h"
#include "platform/vb/Strings.h"

namespace scrivane {

// Keeps an element's attributes in a keyed store and moves them between attribute text, a document
// element and other collections. Reading goes from the element's outer HTML to its start tag's
// attribute text and on to the parser, which stores each attribute through AddReplace. Writing
// gives joined text or sets the attributes one by one on an element. A bare attribute carries the
// value "True" as its mark of presence: the parser sets it and the writers test it. Positions
// count from 1.
void CAttributeCollection::Add(AttributePtr attribute, std::string_view key) {
    if (!attribute) return;
    if (!key.empty() && store_.hasKey(key)) return;
    store_.Add(std::move(attribute), key);
}

// Removal goes by the attribute's own name but adding goes by key, so the two should agree: under
// a different key that is already taken, the old member would go and Add would refuse the
// newcomer.
void CAttributeCollection::AddReplace(AttributePtr attribute, std::string_view key) {
    if (!attribute) return;
    if (store_.hasKey(attribute->NodeName())) store_.Remove(attribute->NodeName());
    Add(std::move(attribute), key);
}

CAttributeCollection::AttributePtr CAttributeCollection::Item(long position) const {
    auto* p = store_.find(position);
    return p ? *p : nullptr;
}

CAttributeCollection::AttributePtr CAttributeCollection::Item(std::string_view key) const {
    auto* p = store_.find(key);
    return p ? *p : nullptr;
}

// Only the pointers are copied, so a value changed through the copy changes here too. Members
// stored under another key, or none, come back under their names, and a repeated name keeps its
// first member.
CAttributeCollection CAttributeCollection::duplicate() const {
    CAttributeCollection copy;
    for (const auto& e : store_) copy.Add(e.item, e.item->NodeName());
    return copy;
}

std::string CAttributeCollection::DebugText() const {
    std::string out;
    for (const auto& e : store_) out += e.item->NodeName() + "(" + e.item->nodeValue() + ") ";
    return out;
}

namespace {
// The test on a bare attribute has to stand here because CAttribute writes its name whatever the
// value is. The match is exact, so "true" is not written.
bool written(const CAttribute& a) { return a.HasHtmlValue() ? !a.nodeValue().empty() : a.nodeValue() == "True"; }
}  // namespace

std::string CAttributeCollection::toHtml() const {
    std::string out;
    for (const auto& e : store_)
        if (written(*e.item)) out += e.item->toHtml();
    return out;
}

std::string CAttributeCollection::toXhtml() const {
    std::string out;
    for (const auto& e : store_)
        if (written(*e.item)) out += e.item->toXhtml();
    return out;
}

void CAttributeCollection::AddFromHtml(std::string_view htmlText) {
    try {
        const Chars t = text::toChars(htmlText);
        const long L = text::len(t);
        auto rtrimSpaces = [](Chars s) {
            while (!s.empty() && s.back() == ' ') s.pop_back();
            return s;
        };
        long i = htmlscan::SkipWhiteSpace(t, 1);
        while (i <= L) {
            long q = text::find(t, U"=", i);
            // Whichever comes first, the next "=" or the next blank, decides how the name ends; 0
            // means there is none in the rest of the text.
            long w = modStringFunctions::FindFirstOf(i, t, U" \r\n\t");
            Chars name;
            bool hasValue = false;
            if (q == 0 && w == 0) {
                name = text::mid(t, i);
            } else if (q == 0) {
                name = text::mid(t, i, w - i);
            } else if (w == 0 || q < w) {
                name = text::mid(t, i, q - i);
                hasValue = true;
            } else {
                // Only blanks may stand between a name and its "=".
                Chars between = rtrimSpaces(text::mid(t, w, q - w));
                // In "nowrap width=5" the blank is at 7 and the "=" at 13, with " width" between
                // them, so nowrap is bare and the "=" belongs to a later name. In "a = 1" only a
                // space lies between, so a takes the value.
                if (!between.empty()) {
                    name = text::mid(t, i, w - i);
                } else {
                    name = rtrimSpaces(text::mid(t, i, q - i));
                    hasValue = true;
                }
            }
            Chars value;
            if (hasValue) {
                long s = q + 1, length = 0;
                bool quoted = false;
                htmlscan::AttributeValueExtent(s, t, length, quoted);
                value = text::mid(t, s, length);
                // The extent of a quoted value includes its quotes, which are cut off here; a text
                // too short to hold both becomes empty.
                if (quoted) value = value.size() >= 2 ? value.substr(1, value.size() - 2) : Chars();
                i = s + length;
            } else {
                value = U"True";
                // With no blank left the bare name ran to the end, and L + 1 ends the loop.
                // Otherwise i rests on the blank, which the skip below steps over.
                i = w ? w : L + 1;
            }
            auto a = std::make_shared<CAttribute>();
            a->Init(text::toUtf8(name), text::toUtf8(value), hasValue);
            std::string key = a->NodeName();
            AddReplace(a, key);
            i = htmlscan::SkipWhiteSpace(t, i + 1);
        }
    } catch (...) {
        platform::com::passOver("the attributes read so far stay");
    }
}

std::string CAttributeCollection::StartTagAttributeText(const IHTMLElement& element, std::string& outerHtml,
                                                        long& start, long& length) const {
    start = 0;
    length = 0;
    try {
        outerHtml = element.outerHTML();
        // The rewrite must come before the tag is measured, since start and length refer to the
        // rewritten outerHtml. They count characters, not UTF-8 bytes.
        modFilterHtml::StyleSizesToAttributes(outerHtml);
        const Chars html = text::toChars(outerHtml);
        const Chars tag = text::toChars(element.tagName());
        // Covers "<", the tag name and the one character after it. For "<td class=x>" p is 1, n is
        // 4 and the close is at 12, giving start 5 and length 7, "class=x". For "<td>" the length
        // comes out as -1, which means no attributes.
        const long n = static_cast<long>(tag.size()) + 2;
        long p = htmlscan::FindStartTag(1, html, tag, 0);
        if (p == 0) return "";
        long kind = 1;
        long c = htmlscan::FindTagClose(p, html, kind);
        if (c <= 0) return "";
        start = p + n;
        length = c - p - n;
        if (length <= 0) {
            start = length = 0;
            return "";
        }
        return text::toUtf8(text::mid(html, start, length));
    } catch (...) {
        start = length = 0;
        return "";
    }
}

// Adds to what the collection already holds, replacing attributes of the same name; call Clear
// first to mirror the element alone.
void CAttributeCollection::AddFromHTMLElement(const IHTMLElement& element) {
    std::string html;
    long start = 0, length = 0;
    AddFromHtml(StartTagAttributeText(element, html, start, length));
}

void CAttributeCollection::UpdateHTMLElement(IHTMLElement& element) const {
    const long count = Count();
    for (long i = 1; i <= count; ++i) {
        // The trap sits inside the loop so that one attribute the element refuses does not stop
        // those after it.
        try {
            auto a = Item(i);
            if (!a) continue;
            const std::string& name = a->NodeName();
            const bool isStyle = platform::vb::StrComp(name, "style", CompareMode::Text) == 0;
            const bool isClass = platform::vb::StrComp(name, "class", CompareMode::Text) == 0;
            if (!a->HasHtmlValue()) {
                if (a->nodeValue() == "True")
                    element.setBooleanAttribute(name, true);
                else
                    element.removeAttribute(name);
            } else if (!a->nodeValue().empty()) {
                if (isStyle)
                    element.setStyleCssText(a->nodeValue());
                else if (isClass)
                    element.setClassName(a->nodeValue());
                else
                    element.setAttribute(name, a->nodeValue());
            } else {
                if (isStyle) element.setStyleCssText("");
                if (isClass) element.setClassName("");
                element.removeAttribute(name);
            }
        } catch (...) {
            platform::com::passOver("the next attribute is written all the same");
        }
    }
}

void CAttributeCollection::Intersect(const CAttributeCollection& other, bool matchValues) {
    try {
        // This pass walks the other collection, so removing members here does not disturb its
        // positions. It drops only names held by both with differing values; names the other lacks
        // are left to the next loop.
        if (matchValues) {
            const long count = other.Count();
            for (long i = 1; i <= count; ++i) {
                auto theirs = other.Item(i);
                if (!theirs) continue;
                auto mine = Item(theirs->NodeName());
                if (mine && platform::vb::StrComp(mine->nodeValue(), theirs->nodeValue(), CompareMode::Text) != 0)
                    Remove(std::string_view(theirs->NodeName()));
            }
        }
        // The position advances only when a member is kept, because a removal moves the next one
        // into its place. With a, b, c against c alone, a and b both go at position 1, then c
        // stays. Count is read afresh each round for the same reason.
        long i = 1;
        while (i <= Count()) {
            auto mine = Item(i);
            if (!other.Item(mine->NodeName()))
                Remove(i);
            else
                ++i;
        }
    } catch (...) {
        platform::com::passOver("the attributes the other collection lacks stay where their removal failed");
    }
}

}  // namespace scrivane
