// CCustomTagFeature_caret.cpp - the caret put into a tag just inserted, so that what the user
// types next is the new element's content and not text after it.
#include "editor/customtags/CCustomTagFeature.h"

#include <algorithm>

#include "editor/control/DhtmlEdit.h"
#include "editor/foundation/Framework.h"
#include "platform/com/NoCase.h"
#include "platform/dom/CharacterData.h"
#include "platform/dom/Document.h"
#include "platform/dom/Selection.h"

namespace scrivane {

namespace dom = platform::dom;

namespace {

constexpr const char* kNomen = "ctagnomen";

bool Locked(const dom::Element& e) { return platform::com::iequals(e.attribute("contenteditable"), "false"); }

// The first text inside `from` that the user may type into: not inside a part kept from editing
// (a caption, an attribute field) nor inside another table placeholder's header.
dom::Text* FirstEditableText(dom::Node& from) {
    for (dom::Node* n = from.firstChild(); n; n = n->nextSibling()) {
        if (n->isText()) return static_cast<dom::Text*>(n);
        if (!n->isElement() || Locked(static_cast<dom::Element&>(*n))) continue;
        if (dom::Text* t = FirstEditableText(*n)) return t;
    }
    return nullptr;
}

// The cell of a table placeholder that holds the element's content: its last cell of its own.
dom::Element* ContentCell(dom::Element& table) {
    dom::Element* cell = nullptr;
    for (const auto& e : table.all()) {
        if (!e->is("td")) continue;
        dom::Element* owner = e->parentElement();
        while (owner && !owner->is("table")) owner = owner->parentElement();
        if (owner == &table) cell = e.get();
    }
    return cell;
}

}  // namespace

std::vector<dom::Element*> CCustomTagFeature::Placeholders() const {
    std::vector<dom::Element*> out;
    auto doc = fw_ && fw_->Editor() ? fw_->Editor()->HtmlDocument() : nullptr;
    if (!doc || !doc->body()) return out;
    for (const auto& e : doc->body()->all())
        if (e->getAttribute(kNomen) && !e->is("td")) out.push_back(e.get());
    return out;
}

void CCustomTagFeature::CaretIntoNewTag(const std::string& name, const std::vector<dom::Element*>& before) {
    if (name.empty()) return;
    auto doc = fw_ && fw_->Editor() ? fw_->Editor()->HtmlDocument() : nullptr;
    if (!doc) return;
    dom::Element* placed = nullptr;
    for (dom::Element* e : Placeholders())
        if (platform::com::iequals(e->attribute(kNomen), name) && std::find(before.begin(), before.end(), e) == before.end()) {
            placed = e;
            break;
        }
    // An empty element (its end marked so) has no content to go into: the caret stays after it.
    if (!placed || placed->attribute("ctagend") == "empty") return;
    dom::BoundaryPoint start, end;
    dom::Text* text = nullptr;
    if (placed->is("img")) {
        // A start glyph: the content follows it, up to the end glyph.
        dom::Node* parent = placed->parentNode();
        if (!parent) return;
        dom::Node* next = placed->nextSibling();
        if (next && next->isText()) text = static_cast<dom::Text*>(next);
        if (!text) {
            std::size_t index = 0;
            for (dom::Node* n = parent->firstChild(); n && n != placed; n = n->nextSibling()) ++index;
            start = end = {parent->shared_from_this(), index + 1};
        }
    } else {
        dom::Element* container = placed->is("table") ? ContentCell(*placed) : placed;
        if (!container) return;
        text = FirstEditableText(*container);
        if (!text) start = end = {container->shared_from_this(), container->childNodes().size()};
    }
    if (text) {
        start = end = {text->shared_from_this(), 0};
        // The filler that keeps an empty element shown is selected: what is typed takes its place.
        if (text->data() == "\xC2\xA0") end = {text->shared_from_this(), text->length()};
    }
    doc->selection().setRange(start, end);
}

}  // namespace scrivane
