// DomElementFilters.cpp - the service's filters over live elements: replacing an element by HTML
// or by its content, SPAN styles to FONT, and the reduction of FONT and nested bold and italic.
#include <cmath>

#include "editor/foundation/DOMFilterService.h"
#include "editor/foundation/DomHtmlElement.h"
#include "editor/foundation/Html.h"
#include "editor/foundation/ParseHtml.h"
#include "editor/foundation/StringFunctions.h"
#include "platform/com/PassedOver.h"
#include "platform/dom/EdgeSpaces.h"
#include "platform/vb/Strings.h"

namespace scrivane {
namespace dom = platform::dom;
namespace {

// Simplifies a live element tree in place by swapping elements for markup text. The tree filters
// call themselves for the children and make a replacement through PutOuterHtml, directly or by way
// of RemoveOuterElem. An element is replaced only after its children are done, because the new
// markup is built from innerHTML and must already hold their changes. Failures inside the filters'
// try blocks are passed over, so one stubborn element does not stop its siblings.
std::string upperTag(const dom::Element& e) { return platform::vb::UCase(e.tagName()); }

// The leading number of a style value ("12pt" 12, "10.5px" 10.5, "x-small" 0).
double styleValueNumber(const std::string& v) {
    std::size_t i = 0;
    while (i < v.size() && v[i] == ' ') ++i;
    std::size_t s = i;
    if (i < v.size() && (v[i] == '-' || v[i] == '+')) ++i;
    while (i < v.size() && ((v[i] >= '0' && v[i] <= '9') || v[i] == '.')) ++i;
    try {
        // With nothing numeric read, i still equals s and the answer is 0. A lone "-" or "."
        // passes that test, but stod throws on it.
        return i > s ? std::stod(v.substr(s, i - s)) : 0.0;
    } catch (...) {
        return 0.0;
    }
}

}  // namespace

// Puts the prepared markup before the element, then takes the element out; empty markup simply
// removes it. On success the caller's pointer is reset, since its element has left the document;
// on false it is still set.
bool CDOMFilterService::PutOuterHtml(dom::ElementPtr& element, std::string& html) {
    ReadyHtmlForDOM(html);
    // The document keeps the blanks of the markup as they are: only a space at its edge that
    // would be lost where the element stood becomes a no-break space.
    try {
        if (element) dom::keepEdgeSpaces(html, dom::pointBefore(*element), dom::pointAfter(*element));
    } catch (...) {
        platform::com::passOver("the element's markup is put without its edge spaces kept");
    }
    bool failed = false;
    try {
        if (!html.empty()) element->insertAdjacentHTML("BeforeBegin", html);
    } catch (...) {
        failed = true;
    }
    bool pending = false;
    try {
        // Once the insertion has worked, empty outer markup only deletes the old element. If the
        // insertion threw, this assignment carries the markup instead.
        element->setOuterHTML(failed ? html : std::string());
    } catch (...) {
        pending = true;
    }
    if (pending) return false;
    element.reset();
    return true;
}

// Empty elements of the content (a bookmark, an empty paragraph) come back as they were: the
// document keeps them when the content is put in again, so none is given a blank to survive on.
bool CDOMFilterService::RemoveOuterElem(dom::ElementPtr& element) {
    std::string content = element->innerHTML();
    return PutOuterHtml(element, content);
}

// Collects the attributes in startTag first, so that an empty startTag afterwards means the style
// had no size, face or color to carry over. Both tags are then empty.
bool CDOMFilterService::SpanStyleToFontTag(const std::string& outerHtml, std::string& startTag, std::string& endTag) {
    startTag.clear();
    endTag.clear();
    if (platform::vb::LCase(modParseHtml::GetAttribute(outerHtml, "class", 1)) == "safe tag") return false;
    std::string style = modParseHtml::GetAttribute(outerHtml, "style", 1);
    if (!style.empty()) {
        std::string size = modHtml::GetStyleProperty(style, "FONT-SIZE");
        if (!size.empty()) {
            // Halves round to the even number in the default rounding mode: "10.5pt" gives 10,
            // which PointSizeToFontSize then turns into a FONT size.
            long n = static_cast<long>(std::nearbyint(styleValueNumber(size)));
            if (platform::vb::LCase(size).find("pt") != std::string::npos)
                n = modHtml::PointSizeToFontSize(static_cast<int>(n));
            startTag += modParseHtml::FormatAttribute("size", std::to_string(n));
        }
        std::string face = modHtml::GetStyleProperty(style, "font-family");
        if (!face.empty()) startTag += modParseHtml::FormatAttribute("face", face);
        std::string color = modHtml::GetStyleProperty(style, "color");
        if (!color.empty()) startTag += modParseHtml::FormatAttribute("color", color);
    }
    if (startTag.empty()) return false;
    startTag = "<FONT" + startTag + ">";
    endTag = "</FONT>";
    return true;
}

void CDOMFilterService::FilterSpanTags(const dom::ElementPtr& element) {
    try {
        update();
        for (auto& child : element->children()) FilterSpanTags(child);
        if (upperTag(*element) != "SPAN") return;
        std::string inner = element->innerHTML();
        if (inner.empty()) return;
        std::string start, end;
        if (SpanStyleToFontTag(element->outerHTML(), start, end)) {
            std::string html = start + inner + end;
            dom::ElementPtr e = element;
            PutOuterHtml(e, html);
        }
    } catch (...) {
        platform::com::passOver("the span keeps its style instead of becoming a font tag");
    }
}

// Here inherited holds the font values in force around the element, own those of a FONT itself,
// and N, when made, what the children inherit instead. The way down marks repeated values in drop;
// after the children, they are blanked and a FONT left with none is removed. With takeOver, this
// FONT is its parent's whole content and carries the inherited values itself.
void CDOMFilterService::FilterFontTags(const dom::ElementPtr& element, CAttributeCollection inherited, bool takeOver) {
    update();
    CAttributeCollection& I = inherited;
    std::unique_ptr<CAttributeCollection> N, own;
    bool drop[3] = {false, false, false};
    bool hasContent = false;
    try {
        hasContent = !element->innerHTML().empty();
    } catch (...) {
        platform::com::passOver("the element is taken as empty");
    }
    std::string tag = upperTag(*element);
    try {
        if (tag == "A") {
            // Browsers show links in a color of their own, so the surrounding color stops counting
            // as inherited here and a FONT repeating it inside the link is not dropped for that.
            if (hasContent && I.Item("color")) {
                N = std::make_unique<CAttributeCollection>();
                for (const auto& name : fontAttributes_)
                    if (auto a = I.Item(name)) N->Add(a, name);
                if (N->Item("color")) N->Remove("color");
            }
        } else if (tag == "TD") {
            // A cell starts with an empty set, so a FONT inside it is not taken for a repeat of
            // one around the table.
            if (hasContent) N = std::make_unique<CAttributeCollection>();
        } else if (tag == "FONT") {
            own = std::make_unique<CAttributeCollection>();
            own->AddFromHTMLElement(DomHtmlElement(element));
            // A size of "+0" changes nothing. Once cleared, such a FONT counts as having no
            // attributes and can be removed below.
            if (own->Count() == 1 && own->Item("size") && own->Item("size")->nodeValue() == "+0") own->Clear();
            if (hasContent) {
                if (takeOver)
                    for (const auto& name : fontAttributes_)
                        if (!own->Item(name) && I.Item(name)) own->Add(I.Item(name), name);
                bool differs = false;
                for (std::size_t k = 0; k < 3; ++k) {
                    const std::string& name = fontAttributes_[k];
                    drop[k] = false;
                    auto mine = own->Item(name);
                    if (!mine) continue;
                    auto theirs = I.Item(name);
                    // An equal value is a repeat and can go, except under takeOver, where the
                    // parent that supplied it may itself be about to go.
                    if (theirs && theirs->nodeValue() == mine->nodeValue()) drop[k] = !takeOver;
                    else differs = true;
                }
                if (differs) {
                    // Own values win over inherited ones: face Arial and size 2 around a FONT with
                    // size 3 give its children Arial and 3.
                    N = std::make_unique<CAttributeCollection>();
                    for (const auto& name : fontAttributes_) {
                        if (auto a = own->Item(name)) N->Add(a, name);
                        else if (auto b = I.Item(name)) N->Add(b, name);
                    }
                }
            } else {
                for (const auto& a : *own) a.item->nodeValue("");
            }
        }
    } catch (...) {
        platform::com::passOver("the font tag's attributes are filtered only as far as they went");
    }
    try {
        auto kids = element->children();
        for (auto& child : kids) {
            bool takeC = false;
            // A single child element may still have text beside it, so the markup is compared too.
            // For a FONT with face Arial around only a FONT with size 2, the inner one takes on
            // Arial, the outer drops its own, and one FONT with both remains.
            if (upperTag(*child) == "FONT" && kids.size() == 1 && element->innerHTML() == child->outerHTML()) {
                drop[0] = drop[1] = drop[2] = true;
                takeC = true;
            }
            FilterFontTags(child, N ? *N : I, takeC);
        }
    } catch (...) {
        platform::com::passOver("the font tag's children are filtered only as far as they went");
    }
    if (own) {
        try {
            DomHtmlElement face(element);
            if (hasContent) {
                // The count starts from everything own holds, so an attribute other than the three
                // would keep the tag. With face and size present and only face dropped, it ends at
                // 1 and the FONT stays.
                long remaining = own->Count();
                for (std::size_t k = 0; k < 3; ++k)
                    if (drop[k])
                        if (auto a = own->Item(fontAttributes_[k])) {
                            a->nodeValue("");
                            --remaining;
                        }
                if (remaining == 0) {
                    dom::ElementPtr e = element;
                    RemoveOuterElem(e);
                } else {
                    own->UpdateHTMLElement(face);
                }
            } else {
                own->UpdateHTMLElement(face);
            }
        } catch (...) {
            platform::com::passOver("the font tag is kept as it stands");
        }
        own->Clear();
    }
    if (N) N->Clear();
}

void CDOMFilterService::FilterFormatTags(const dom::ElementPtr& element, bool inBold, bool inItalic) {
    try {
        update();
        std::string tag = upperTag(*element);
        bool remove = false;
        if (tag == "B" || tag == "STRONG") {
            // The flag is read before it is set; otherwise the outermost bold element would remove
            // itself.
            remove = inBold;
            inBold = true;
        } else if (tag == "I" || tag == "EM") {
            remove = inItalic;
            inItalic = true;
        }
        for (auto& child : element->children()) {
            update();
            FilterFormatTags(child, inBold, inItalic);
        }
        if (remove) {
            dom::ElementPtr e = element;
            RemoveOuterElem(e);
        }
    } catch (...) {
        platform::com::passOver("the format tags are filtered only as far as they went");
    }
}

}  // namespace scrivane
