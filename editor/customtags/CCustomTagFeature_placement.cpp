// CCustomTagFeature_placement.cpp - where a new element of an XML document goes: where its schema
// allows it, or nowhere, with the reason.
#include "editor/customtags/CCustomTagFeature.h"

#include "editor/control/DhtmlEdit.h"
#include "editor/customtags/CustomTagsColl.h"
#include "editor/customtags/xml/CXMLService.h"
#include "editor/foundation/Framework.h"
#include "editor/foundation/Locale.h"
#include "editor/foundation/MsgBox.h"
#include "platform/com/NoCase.h"
#include "platform/dom/Document.h"
#include "platform/dom/Selection.h"

namespace scrivane {

namespace dom = platform::dom;

namespace {

std::string LocalName(const std::string& name) {
    const auto colon = name.find(':');
    return colon == std::string::npos ? name : name.substr(colon + 1);
}

// An element of the document's own tree in the editing view: a placeholder TABLE or SPAN (not the
// header cell, the attribute fields or a glyph, which belong to one).
bool IsElementPlaceholder(const dom::Element& e) {
    return (e.is("table") || e.is("span")) && !e.attribute("ctagnomen").empty() && e.attribute("ctagfields").empty() &&
           !platform::com::iequals(e.attribute("ctagnomen"), "NVLANGSRVR");
}

// The element of the document's tree that holds `e`: its nearest placeholder above it; none at
// the top of the body.
dom::Element* HolderOf(const dom::Element& e) {
    for (dom::Node* n = e.parentNode(); n; n = n->parentNode())
        if (n->isElement() && IsElementPlaceholder(static_cast<dom::Element&>(*n))) return static_cast<dom::Element*>(n);
    return nullptr;
}

}  // namespace

bool CCustomTagFeature::RoomFor(const std::string& parent, const std::string& child) {
    CXMLService* xml = XmlService();
    CDhtmlEdit* editor = fw_ ? fw_->Editor() : nullptr;
    if (!xml || !editor) return true;
    auto doc = editor->HtmlDocument();
    if (!doc || !doc->body()) return true;
    // The element named `parent` around the selection; the body's top stands for a root not shown.
    dom::Element* holder = nullptr;
    for (dom::Node* n = doc->selection().range().start.node.get(); n && n != doc->body(); n = n->parentNode()) {
        if (!n->isElement()) continue;
        auto& e = static_cast<dom::Element&>(*n);
        if (IsElementPlaceholder(e) && platform::com::iequals(LocalName(e.attribute("ctagnomen")), LocalName(parent))) {
            holder = &e;
            break;
        }
    }
    xml->CurrentElement(LocalName(child));
    const std::int32_t most = xml->MaxOccurs();
    if (most <= 0) return true;  // unbounded, or not known
    std::int32_t held = 0;
    dom::Element& within = holder ? *holder : *doc->body();
    for (const auto& e : within.all())
        if (IsElementPlaceholder(*e) && platform::com::iequals(LocalName(e->attribute("ctagnomen")), LocalName(child)) &&
            HolderOf(*e) == holder)
            ++held;
    return held < most;
}

bool CCustomTagFeature::SchemaAllows(const std::string& parent, const std::string& child) {
    CXMLService* xml = XmlService();
    if (!xml) return true;
    xml->CurrentElement(LocalName(parent));
    const auto names = xml->ValidElements(true);
    if (!names) return false;
    for (const std::string& n : *names)
        if (platform::com::iequals(LocalName(n), LocalName(child))) return true;
    return false;
}

bool CCustomTagFeature::PlaceForSchema(const std::string& name) {
    CCustomTagsColl* tags = Tags();
    CDhtmlEdit* editor = fw_ ? fw_->Editor() : nullptr;
    if (!tags || !tags->XmlDocument() || !editor || !SchemaLoaded()) return true;
    auto doc = editor->HtmlDocument();
    if (!doc || !doc->body()) return true;
    const dom::Range& range = doc->selection().range();
    dom::Node* n = range.start.node.get();
    // The elements of the document's tree around the selection, innermost first.
    std::vector<dom::Element*> chain;
    for (; n && n != doc->body(); n = n->parentNode())
        if (n->isElement() && IsElementPlaceholder(static_cast<dom::Element&>(*n))) chain.push_back(static_cast<dom::Element*>(n));
    if (chain.empty() || SchemaAllows(chain.front()->attribute("ctagnomen"), name)) return true;
    // Up to the nearest element that may hold one: the new element goes right after the one of
    // its children that holds the selection, so it stands beside it.
    for (std::size_t k = 1; k < chain.size(); ++k) {
        if (!SchemaAllows(chain[k]->attribute("ctagnomen"), name)) continue;
        dom::Element* child = chain[k - 1];
        dom::Node* parent = child->parentNode();
        if (!parent) break;
        const dom::BoundaryPoint after{parent->self(), child->indexInParent() + 1};
        doc->selection().setRange(after, after);
        return true;
    }
    std::string text = "The schema allows no element \"" + name + "\" here: it may stand neither in \"" +
                       chain.front()->attribute("ctagnomen") + "\" nor in the elements around it.";
    if (CLocale* locale = fw_->Locale()) text = locale->LocalizeString("xmlNoPlace", text);
    if (fw_->Prompt()) modMsgBox::ShowMessageBox(*fw_->Prompt(), text, 48, "Insert Tag");
    return false;
}

}  // namespace scrivane
