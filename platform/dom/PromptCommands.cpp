// PromptCommands.cpp - requests filled from the document and accepted answers written back.
#include "platform/dom/PromptCommands.h"

#include <algorithm>

#include "platform/com/NameIndex.h"
#include "platform/dom/Document.h"
#include "platform/dom/Selection.h"
#include "platform/vb/Conversions.h"

namespace platform::dom::prompts {
namespace com = platform::com;
namespace {

// Empty and Null both become an empty string before CStr is reached; runFont reads that as "no
// value to show".
std::string variantText(const com::Variant& v) {
    if (v.isEmpty() || v.isNull()) return {};
    return platform::vb::CStr(v);
}

// Gives -1 for whatever is not a whole non-negative number, the mark that setNumber turns back
// into a missing attribute. "12" gives 12; "", "-3" and "12px" give -1.
std::int32_t number(const std::string& s) {
    if (s.empty()) return -1;
    try {
        std::size_t used = 0;
        const long n = std::stol(s, &used);
        // stol stops at the first character it can't use, so `used` must reach the end: for "12px"
        // it is 2 of 4.
        return used == s.size() && n >= 0 ? static_cast<std::int32_t>(n) : -1;
    } catch (...) {
        // stol throws both when it finds no digits and when the value overflows a long.
        return -1;
    }
}

// Zero is written, only a negative value removes the attribute: border="0" stays distinct from no
// border at all.
void setNumber(Element& e, const char* name, std::int32_t value) {
    if (value < 0) e.removeAttribute(name);
    else e.setAttribute(name, std::to_string(value));
}

void setText(Element& e, const char* name, const std::string& value) {
    if (value.empty()) e.removeAttribute(name);
    else e.setAttribute(name, value);
}

// Null unless the selection is a control selection that holds something; of several selected
// objects only the first counts. The pointer is borrowed from the selection's list.
Element* selectedObject(Document& d) {
    auto& s = d.selection();
    return s.kind() == SelectionType::Control && !s.controls().empty() ? s.controls().front().get() : nullptr;
}

// The link the selection starts in, below the body.
Element* enclosingLink(Document& d) {
    // For a selected object only its direct parent is looked at: a link further out doesn't count.
    if (d.selection().kind() == SelectionType::Control) {
        Element* object = selectedObject(d);
        Element* parent = object ? object->parentElement() : nullptr;
        return parent && parent->is("a") && parent->hasAttribute("href") ? parent : nullptr;
    }
    Range& r = d.selection().range();
    Node* n = r.start.node.get();
    // A start between children names their container, so the climb begins at the child right after
    // the point. With the start at {p, 1} and a link as child 1, that link is found.
    if (n && !n->isText() && r.start.offset < n->childNodes().size()) n = n->childNodes()[r.start.offset].get();
    for (; n; n = n->parentNode()) {
        if (!n->isElement()) continue;
        auto* e = static_cast<Element*>(n);
        if (e->is("body")) return nullptr;
        if (e->is("a") && e->hasAttribute("href")) return e;
    }
    return nullptr;
}

bool textSelected(Document& d) {
    return d.selection().kind() == SelectionType::Text && !d.selection().range().collapsed();
}

// 0 means no size to show; runFont never sends it on, as it applies 1 to 7 only.
std::int32_t fontSize(Document& d) {
    const com::Variant v = d.queryCommandValue("FontSize");
    if (v.isNumber()) return v.asLong();
    const std::int32_t n = number(variantText(v));
    return n >= 1 && n <= 7 ? n : 0;
}

}  // namespace

bool fontEnabled(Document& d) { return textSelected(d); }

// The same two cases that runProperties acts on, so the two must change together.
bool propertiesEnabled(Document& d) { return selectedObject(d) != nullptr || enclosingLink(d) != nullptr; }

bool runFont(Document& d, EditingPrompts& prompts) {
    if (!textSelected(d)) return false;
    FontPrompt before;
    before.face = variantText(d.queryCommandValue("FontName"));
    before.size = fontSize(d);
    before.color = variantText(d.queryCommandValue("ForeColor"));
    before.bold = d.queryCommandState("Bold");
    before.italic = d.queryCommandState("Italic");
    before.underline = d.queryCommandState("Underline");
    before.strikethrough = d.queryCommandState("StrikeThrough");
    // The dialog edits a copy; `before` stays as the measure of what the user changed, and only
    // differences run a command.
    FontPrompt answer = before;
    if (!prompts.font(answer)) return false;
    Document::Batch batch(d);
    if (answer.face != before.face && !answer.face.empty()) d.execCommand("FontName", false, com::Variant(answer.face));
    if (answer.size != before.size && answer.size >= 1 && answer.size <= 7)
        d.execCommand("FontSize", false, com::Variant(std::to_string(answer.size)));
    if (answer.color != before.color && !answer.color.empty()) d.execCommand("ForeColor", false, com::Variant(answer.color));
    // These four commands carry no value and toggle the state, so each may run only where the
    // answer differs; running one for an unchanged state would reverse it.
    if (answer.bold != before.bold) d.execCommand("Bold");
    if (answer.italic != before.italic) d.execCommand("Italic");
    if (answer.underline != before.underline) d.execCommand("Underline");
    if (answer.strikethrough != before.strikethrough) d.execCommand("StrikeThrough");
    return true;
}

bool runImage(Document& d, EditingPrompts& prompts) {
    Element* img = selectedObject(d);
    // A selected object of another kind is treated as no picture, which leads to an insertion.
    if (img && !img->is("img")) img = nullptr;
    ImagePrompt request;
    if (img) {
        request.editing = true;
        request.src = img->attribute("src");
        request.alt = img->attribute("alt");
        request.align = img->attribute("align");
        request.border = number(img->attribute("border"));
        request.hspace = number(img->attribute("hspace"));
        request.vspace = number(img->attribute("vspace"));
        request.width = number(img->attribute("width"));
        request.height = number(img->attribute("height"));
    }
    if (!prompts.image(request) || request.src.empty()) return false;
    Document::Batch batch(d);
    if (!img) {
        if (!d.execCommand("InsertImage", false, com::Variant(request.src))) return false;
        // The new picture is reached through the selection. If no object is selected after the
        // insertion, the other answers are dropped, but the document has changed, so the result is
        // still true.
        img = selectedObject(d);
        if (!img) return true;
    }
    img->setAttribute("src", request.src);
    setText(*img, "alt", request.alt);
    setText(*img, "align", request.align);
    setNumber(*img, "border", request.border);
    setNumber(*img, "hspace", request.hspace);
    setNumber(*img, "vspace", request.vspace);
    setNumber(*img, "width", request.width);
    setNumber(*img, "height", request.height);
    return true;
}

bool runLink(Document& d, EditingPrompts& prompts) {
    Element* link = enclosingLink(d);
    LinkPrompt request;
    if (link) {
        request.url = link->attribute("href");
        request.target = link->attribute("target");
    }
    if (!prompts.link(request)) return false;
    Document::Batch batch(d);
    // An accepted empty address means removing the link; with no link around the selection nothing
    // runs and the answer is false.
    if (request.url.empty()) return link && d.execCommand("Unlink");
    // With a caret or a selected object the existing link is changed in place; selected text goes
    // through CreateLink even inside a link.
    if (link && (d.selection().range().collapsed() || d.selection().kind() == SelectionType::Control)) {
        link->setAttribute("href", request.url);
    } else if (!d.execCommand("CreateLink", false, com::Variant(request.url))) {
        return false;
    }
    // Looked up afresh, since CreateLink may have made an element that `link` doesn't point at.
    if (Element* made = enclosingLink(d)) setText(*made, "target", request.target);
    return true;
}

bool runProperties(Document& d, EditingPrompts& prompts) {
    if (Element* object = selectedObject(d)) {
        if (object->is("img")) return runImage(d, prompts);
        ElementPrompt request;
        request.tagName = object->tagName();
        for (const auto& a : object->attributes()) request.attributes.emplace_back(a.name, a.value);
        if (!prompts.element(request)) return false;
        Document::Batch batch(d);
        // The attributes the dialog no longer names go, all at once: one by one, or with a walk
        // of the dialog's list for each, an element of many attributes costs their number squared.
        auto nameAt = [&](std::size_t i) -> std::string_view { return request.attributes[i].first; };
        com::ExactNameIndex named;
        // The index is given positions, and nameAt turns them back into names, so
        // request.attributes must not change while the index is in use.
        for (std::size_t i = 0; i < request.attributes.size(); ++i) named.insert(request.attributes[i].first, i, nameAt);
        AttrList kept;
        for (const AttrView a : object->attributes())
            if (named.find(a.name, nameAt) != com::ExactNameIndex::npos) kept.push_back(a);
        // `kept` is a subset, so equal sizes mean nothing was dropped. From id, width and height
        // with height deleted in the dialog, 2 differs from 3 and the list is replaced.
        if (kept.size() != object->attributes().size()) object->setAttributes(std::move(kept));
        for (const auto& [name, value] : request.attributes)
            if (!name.empty()) object->setAttribute(name, value);
        return true;
    }
    // Without a link the answer is false and no dialog opens.
    return enclosingLink(d) && runLink(d, prompts);
}

}  // namespace platform::dom::prompts
