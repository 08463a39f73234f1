// StylesheetApply.cpp - applying a style class to the selection and removing it again.
#include "editor/cleaning/Stylesheet.h"

#include <exception>

#include "editor/control/DhtmlEdit.h"
#include "editor/control/StepRunner.h"
#include "editor/foundation/DOMFilterService.h"
#include "editor/foundation/Framework.h"
#include "editor/foundation/ParseHtml.h"
#include "editor/foundation/StringFunctions.h"
#include "platform/com/NoCase.h"
#include "platform/com/PassedOver.h"
#include "platform/dom/Document.h"
#include "platform/dom/TextRange.h"
#include "platform/vb/Strings.h"

namespace scrivane {

namespace vb = platform::vb;
using steps::Try;

namespace {

// Equality here is how ApplyStyle decides that the selection covers an element exactly. Line
// breaks and letter case are left out, so markup that differs only in those still counts as the
// same.
bool SameHtml(const std::string& a, const std::string& b) {
    return modStringFunctions::CompareIgnoringCrLf(a, b, vb::CompareMode::Text) == 0;
}

bool SpanOrDiv(const platform::dom::Element& e) { return e.tagName() == "SPAN" || e.tagName() == "DIV"; }

// Turns the raw parent pointer into a shared one, so that callers can keep the element while they
// climb; null at the top of the tree ends their loops.
platform::dom::ElementPtr Parent(const platform::dom::Element& e) {
    platform::dom::Element* p = e.parentElement();
    return p ? std::static_pointer_cast<platform::dom::Element>(p->self()) : nullptr;
}

// An empty class takes the attribute off, so that no empty class attribute stays in the markup.
void SetClass(platform::dom::Element& e, const std::string& cls) {
    if (cls.empty()) e.removeAttribute("class");
    else e.setAttribute("class", cls);
}

bool HoldsStartTagOf(const std::string& html, const std::vector<std::string>& names) {
    for (const auto& name : names)
        if (modParseHtml::FindStartTag(1, html, name) > 0) return true;
    return false;
}

// Replaces, one at a time and from the document's first element again after each, every element
// that `pick` chooses by the markup `rewrite` gives it.
template <typename Pick, typename Rewrite>
void RewriteAll(platform::dom::Document& doc, Pick&& pick, Rewrite&& rewrite) {
    // The scan starts over because setting the outer HTML replaces elements of the list being
    // walked. It ends only if `rewrite` returns markup that `pick` no longer chooses: two nested
    // STRIKE elements turned into SPANs take two replacing passes and a third that finds none.
    for (bool again = true; again;) {
        again = false;
        for (const auto& e : doc.all()) {
            if (!pick(*e)) continue;
            e->setOuterHTML(rewrite(*e));
            again = true;
            break;
        }
    }
}

}  // namespace

// Looks the caption up in the classes without a tag first, then in those kept per tag, and at last
// reads it as a class name. Only a match per tag sets tagKeyed, which sends ApplyStyle down its
// other route. It reads the catalogues as they stand, so the caller rebuilds them first.
CStylesheet::ClassMap CStylesheet::ClassesForCaption(const std::string& caption) {
    ClassMap map;
    if (!editor_ || !editor_->HtmlDocument()) return map;
    // The single empty class makes ApplyStyle return before it touches the document.
    if (platform::com::iequals(caption, noStyleCaption_)) {
        map.classes.emplace_back("", "");
        return map;
    }
    for (const auto& entry : classCatalogue_) {
        auto css = SetElementAs<CSetElementCSS>(entry.item);
        if (css && vb::StrComp(css->ClassCaption, caption, vb::CompareMode::Text) == 0) {
            map.classes.emplace_back("", css->Class);
            return map;
        }
    }
    for (const auto& entry : tagCatalogue_) {
        auto tag = SetElementAs<CSetElementTag>(entry.item);
        if (!tag) continue;
        for (const auto& member : tag->Classes()) {
            auto css = SetElementAs<CSetElementCSS>(member.item);
            if (css && vb::StrComp(css->ClassCaption, caption, vb::CompareMode::Text) == 0) {
                // One class for each tag is enough: a caption shared by P.note and TD.note gives
                // the two entries (P, note) and (TD, note).
                map.classes.emplace_back(tag->TagName, css->Class);
                break;
            }
        }
    }
    if (!map.classes.empty()) {
        map.tagKeyed = true;
        return map;
    }
    // Not in the list: the caption is taken as a class name.
    const auto [tag, cls] = ParseSelector(caption);
    // "P.note" gives (P, note), while ".note" and "note" both give an empty tag with the class
    // note. tagKeyed stays false for all three, so ApplyStyle uses the class alone.
    if (!tag.empty() && !cls.empty()) map.classes.emplace_back(tag, cls);
    else if (vb::InStr(caption, ".") > 0) map.classes.emplace_back("", cls);
    else map.classes.emplace_back("", caption);
    return map;
}

// Resolves the caption to classes, then takes one of four routes: classes per tag, a selection
// that matches an element, a selection that matches none, or a caret. `style` is only read and
// `result` is only cleared.
void CStylesheet::ApplyStyle(std::string& style, std::string& result) {
    result.clear();
    if (!editor_) return;
    try {
        RebuildStyleCatalogue();
        platform::dom::ElementPtr el = SelElement();
        std::string html = SelRawHTML();
        const ClassMap map = ClassesForCaption(style);
        if (map.tagKeyed) {
            // The class goes to the nearest element with a listed tag, from the selection's
            // element upwards; with selected HTML, the selected elements below are handled as
            // well.
            ApplyTagClassUpward(el, map);
            if (!html.empty()) ApplyTagClassToSelectedChildren(el, map);
            return;
        }
        if (map.classes.empty() || map.classes.front().second.empty()) return;
        const std::string cls = map.classes.front().second;
        if (!html.empty()) {
            if (!el) return;
            if (SameHtml(el->outerHTML(), html)) {
                // Styling the children changes their markup, so the HTML is read again. With the
                // earlier text, setOuterHTML would write the old classes back.
                if (ApplyClassToSelectedChildren(el, cls)) html = SelRawHTML();
                if (SetClassOrWrap(el, cls, html)) el->setOuterHTML(html);
                return;
            }
            platform::dom::ElementPtr cur = el;
            Try([&] {
                for (platform::dom::ElementPtr parent = Parent(*cur); parent && !parent->is("body") &&
                                                       parent->childNodes().size() == 1 &&
                                                       !SameHtml(cur->outerHTML(), html);
                     parent = Parent(*cur))
                    cur = parent;
            });
            if (ApplyClassToSelectedChildren(cur, cls)) html = SelRawHTML();
            if (SameHtml(cur->outerHTML(), html)) {
                // The search for a class to change starts at el, but html is the markup of cur, so
                // cur is the element the wrapped text replaces.
                if (SetClassOrWrap(el, cls, html)) cur->setOuterHTML(html);
                return;
            }
            html = TakeSelectionHtmlWithEndClasses(html, cls);
            // With no element given, SetClassOrWrap skips the change in place and goes straight to
            // wrapping. False means there is nothing to insert: the strike-through route has
            // worked on the document itself, or the markup cannot be wrapped.
            if (SetClassOrWrap(nullptr, cls, html)) editor_->InsertFragmentHTML(html, true);
            return;
        }
        // A caret: the word around it, then the caret back where it was.
        auto range = SelRange();
        if (!range) return;
        // The copy holds the caret's place, since expanding and selecting the range moves the
        // selection to the word. The selection has to move because SelElement and SelRawHTML read
        // it, not the range.
        auto kept = range->duplicate();
        range->expand("word");
        range->select();
        el = SelElement();
        if (el) ApplyClassToSelectedChildren(el, cls);
        html = SelRawHTML();
        if (SetClassOrWrap(el, cls, html)) editor_->InsertFragmentHTML(html, true);
        kept->select();
    } catch (const std::exception&) {
        platform::com::passOver("the class is applied as far as it went");
    }
}

// Tries to change a class in place before adding an element. True means `html` now holds wrapped
// markup that the caller must put into the document; false means the caller has nothing to insert.
bool CStylesheet::SetClassOrWrap(const platform::dom::ElementPtr& element, const std::string& cls, std::string& html) {
    if (element) {
        platform::dom::ElementPtr cur = element;
        bool spanOrDiv = SpanOrDiv(*cur);
        for (;;) {
            if (cur != element && !spanOrDiv) break;
            // A SPAN or DIV without a class takes the new one; an existing class is replaced only
            // by an equivalent one. The starting element may have any tag, its ancestors must be
            // SPAN or DIV. For a classless B alone in a classless SPAN, the SPAN gets the class.
            if ((spanOrDiv && cur->className().empty()) || ClassesEquivalent(cur->className(), cls)) {
                SetClass(*cur, cls);
                return false;
            }
            platform::dom::ElementPtr parent = Parent(*cur);
            // A parent with further child nodes ends the climb, as its class would reach content
            // outside the element.
            if (!parent || parent->childNodes().size() != 1) break;
            cur = parent;
            spanOrDiv = SpanOrDiv(*cur);
        }
    }
    if (html.empty()) return false;
    const bool subBlock = HoldsStartTagOf(html, subBlockList_);
    const bool block = HoldsStartTagOf(html, blockList_);
    if (!subBlock && !block) {
        html = "<span class=\"" + cls + "\">" + html + "</span>";
        return true;
    }
    // A SPAN cannot enclose blocks, so without the DIV switch the text runs inside them are styled
    // one by one.
    if (!wrapWithDiv_) {
        ApplyClassByStrike(cls);
        return false;
    }
    // Table parts and list items cannot stand directly in a DIV, so this markup is left unwrapped.
    if (subBlock) return false;
    html = "<div class=\"" + cls + "\">" + html + "</div>";
    return true;
}

// Compares the declared property names, not their values, and needs both classes among those
// without a tag. If one class sets COLOR and the other COLOR and FONT-SIZE, "loose" accepts the
// pair and "strict" does so only when both name the same equivClass group. Any other mode text,
// also an empty one, asks for equal name sets.
bool CStylesheet::ClassesEquivalent(const std::string& a, const std::string& b) {
    RebuildStyleCatalogue();
    auto ca = SetElementAs<CSetElementCSS>(classCatalogue_.Item(a));
    auto cb = SetElementAs<CSetElementCSS>(classCatalogue_.Item(b));
    if (a.empty() || b.empty() || !ca || !cb) return false;
    const std::string mode = vb::LCase(equivMode_);
    const CSet& sa = ca->ClassAttributes();
    const CSet& sb = cb->ClassAttributes();
    // With equal counts, a subset is the whole set, so this tests equality.
    const bool sameSets = sa.Count() == sb.Count() && sa.IsSubset(sb);
    const bool sameGroup = !cb->ClassEquivTo.empty() && cb->ClassEquivTo == ca->ClassEquivTo;
    if (mode == "strict") return sameGroup || sameSets;
    if (mode == "loose") {
        if (sameGroup) return true;
        for (const auto& member : sb)
            if (sa.IsMember(member.item)) return true;
        return false;
    }
    if (mode == "all") return true;
    return sameSets;
}

void CStylesheet::ApplyClassByStrike(const std::string& cls) {
    if (!editor_ || SelText().empty()) return;
    auto doc = editor_->HtmlDocument();
    if (!doc) return;
    // The document's own STRIKE elements are put aside while the command marks the selected runs.
    Try([&] {
        // The nvkclass mark lets the last step find these elements again. Left as STRIKE, they
        // would be taken for runs marked by the command and turned into styled SPANs.
        RewriteAll(
            *doc, [](const platform::dom::Element& e) { return e.is("strike"); },
            [](const platform::dom::Element& e) { return "<SPAN nvkclass=\"strike\">" + e.innerHTML() + "</SPAN>"; });
    });
    Try([&] { editor_->ExecDocCommand("StrikeThrough"); });
    Try([&] {
        RewriteAll(
            *doc, [](const platform::dom::Element& e) { return e.is("strike") && !e.innerText().empty(); },
            [&](const platform::dom::Element& e) { return "<SPAN class=\"" + cls + "\">" + e.innerHTML() + "</SPAN>"; });
    });
    Try([&] {
        RewriteAll(
            *doc, [](const platform::dom::Element& e) { return e.is("span") && platform::com::iequals(e.attribute("nvkclass"), "strike"); },
            [](const platform::dom::Element& e) { return "<STRIKE>" + e.innerHTML() + "</STRIKE>"; });
    });
}

// Visits every descendant, also below children that the selection does not contain. True means
// that a contained child was handled, even if its class stayed as it was, and tells ApplyStyle to
// read the HTML again.
bool CStylesheet::ApplyClassToSelectedChildren(const platform::dom::ElementPtr& element, const std::string& cls) {
    bool styled = false;
    if (!element) return false;
    for (const auto& child : element->children()) {
        std::string none;
        if (SelContainsElement(*child)) {
            // The empty text limits SetClassOrWrap to changing a class in place: it returns before
            // any wrapping or strike-through.
            SetClassOrWrap(child, cls, none);
            styled = true;
        }
        if (ApplyClassToSelectedChildren(child, cls)) styled = true;
    }
    return styled;
}

// Only the nearest match is styled: with P and TD in the map, a B inside a P inside a TD styles
// the P and leaves the TD. BODY is itself compared before the walk stops there.
void CStylesheet::ApplyTagClassUpward(platform::dom::ElementPtr element, const ClassMap& map) {
    for (; element; element = Parent(*element)) {
        for (const auto& [tag, cls] : map.classes)
            if (platform::com::iequals(tag, element->tagName())) {
                SetClass(*element, cls);
                return;
            }
        if (element->is("body")) return;
    }
}

void CStylesheet::ApplyTagClassToSelectedChildren(const platform::dom::ElementPtr& element, const ClassMap& map) {
    if (!element || element->children().empty()) return;
    for (const auto& child : element->children()) {
        // The walk begins at the child itself, so a selected P takes its own class, while a
        // selected B hands it to the nearest ancestor with a listed tag.
        if (SelIsSelectedElement(*child)) ApplyTagClassUpward(child, map);
        ApplyTagClassToSelectedChildren(child, map);
    }
}

// Lends the new class to the SPAN or DIV around each end of the selection, reads the selected
// HTML, and gives the old classes back. The text taken then carries the new class, while the parts
// of those elements outside the selection keep theirs.
std::string CStylesheet::TakeSelectionHtmlWithEndClasses(const std::string& html, const std::string& cls) {
    auto range = SelRange();
    if (!range) return html;
    std::vector<std::pair<platform::dom::ElementPtr, std::string>> ends;
    for (bool start : {true, false}) {
        auto end = range->duplicate();
        end->collapse(start);
        for (platform::dom::ElementPtr e = end->parentElement(); e && !e->is("body"); e = Parent(*e))
            if (SpanOrDiv(*e) && ClassesEquivalent(e->className(), cls)) {
                // Both old classes are noted before either is changed. When one element surrounds
                // both ends it is listed twice with the same old class, so restoring it twice does
                // no harm.
                ends.emplace_back(e, e->className());
                break;
            }
    }
    if (ends.empty()) return html;
    for (auto& [e, own] : ends) SetClass(*e, cls);
    std::string taken = SelRawHTML();
    for (auto& [e, own] : ends) SetClass(*e, own);
    return taken;
}

// A class without a tag is known on every element, one for a tag only on that tag: with just
// P.note in the sheets, note is known on a P but not on a TD.
bool CStylesheet::HasKnownClass(const platform::dom::Element& element) {
    const std::string cls = element.className();
    if (cls.empty()) return false;
    if (classCatalogue_.IsMember(cls)) return true;
    auto tag = SetElementAs<CSetElementTag>(tagCatalogue_.Item(element.tagName()));
    return tag && tag->Classes().IsMember(cls);
}

void CStylesheet::RemoveStyle(const platform::dom::ElementPtr& element, std::string& result) {
    result.clear();
    try {
        RebuildStyleCatalogue();
        platform::dom::ElementPtr e = element;
        while (e && !HasKnownClass(*e) && !e->is("body")) e = Parent(*e);
        // The walk also stops at BODY, which may or may not have a known class, so the test is
        // made once more.
        if (!e || !HasKnownClass(*e)) return;
        e->removeAttribute("class");
        // Six characters hold the start tag of a SPAN with no attributes. A SPAN that still has
        // another, such as style, is kept.
        if (e->tagName() != "SPAN" || vb::LCase(vb::Left(e->outerHTML(), 6)) != "<span>") return;
        auto service = framework_ ? framework_->ServiceClass("DOMFilter") : nullptr;
        // The service may be the filter itself or give it as its service object; with neither, the
        // bare SPAN stays.
        auto* filter = dynamic_cast<CDOMFilterService*>(service.get());
        if (!filter && service) filter = dynamic_cast<CDOMFilterService*>(service->ServiceObject().get());
        if (filter) filter->RemoveOuterElem(e);
    } catch (const std::exception&) {
        platform::com::passOver("the element keeps its span");
    }
}

}  // namespace scrivane
