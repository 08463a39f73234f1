// Paragraphs.cpp - finding and making the paragraphs of a range.
#include "platform/dom/Paragraphs.h"

#include <algorithm>
#include <unordered_set>

#include "platform/dom/Document.h"
#include "platform/dom/ElementInfo.h"
#include "platform/dom/RangeEdit.h"

namespace platform::dom {
namespace {

bool isContainer(const Element& e) {
    return e.is("body") || e.is("td") || e.is("th") || e.is("blockquote") || e.is("center") || e.is("form") ||
           e.is("html") || e.is("caption");
}

bool isInlineNode(const Node& n) {
    if (!n.isElement()) return true;
    auto& e = static_cast<const Element&>(n);
    return !(info::isBlock(e.localName()) || e.is("table") || e.is("tr") || e.is("td") || e.is("th") ||
             e.is("tbody") || e.is("thead") || e.is("tfoot"));
}

// Makes a P around the run of inline siblings that holds `node` inside its container; a point of
// the range between the run's nodes moves into the P with them.
Element* wrapRun(Document& document, Node* node, Range& range) {
    Node* child = node;
    while (child->parentNode() && child->parentNode()->isElement() &&
           !isContainer(*static_cast<Element*>(child->parentNode())))
        child = child->parentNode();
    Node* container = child->parentNode();
    if (!container || !isInlineNode(*child)) return child->isElement() ? static_cast<Element*>(child) : nullptr;
    Node* first = child;
    while (first->previousSibling() && isInlineNode(*first->previousSibling())) first = first->previousSibling();
    Node* last = child;
    while (last->nextSibling() && isInlineNode(*last->nextSibling())) last = last->nextSibling();
    const std::size_t from = first->indexInParent(), to = last->indexInParent() + 1;
    auto p = document.createElement("p");
    // Where the range's points go, set once the run has moved: a live range's points move with
    // each child moved, which would count them twice.
    BoundaryPoint* points[] = {&range.start, &range.end};
    BoundaryPoint moved[2];
    for (int k = 0; k < 2; ++k) {
        BoundaryPoint& point = *points[k];
        moved[k] = point;
        if (point.node.get() != container || point.offset < from) continue;
        if (point.offset <= to) moved[k] = {p, point.offset - from};
        else moved[k].offset -= to - from - 1;
    }
    container->insertBefore(p, first);
    for (Node* n = first;;) {
        Node* next = n == last ? nullptr : n->nextSibling();
        p->appendChild(n->shared_from_this());
        if (!next) break;
        n = next;
    }
    for (int k = 0; k < 2; ++k)
        if (moved[k].node.get() == p.get() || moved[k].node.get() == container) *points[k] = moved[k];
    return p.get();
}

}  // namespace

bool isParagraphName(const std::string& n) {
    return n == "p" || n == "pre" || n == "address" || n == "div" || n == "li" || n == "dt" || n == "dd" ||
           (n.size() == 2 && n[0] == 'h' && n[1] >= '1' && n[1] <= '6');
}

Element* paragraphOf(Node* node) {
    for (Node* n = node; n; n = n->parentNode()) {
        if (!n->isElement()) continue;
        auto* e = static_cast<Element*>(n);
        if (isParagraphName(e->localName())) return e;
        if (isContainer(*e)) return nullptr;
    }
    return nullptr;
}

std::vector<Element*> paragraphsOf(Document& document, Range& range) {
    std::vector<Node*> anchors;
    if (!range.collapsed()) {
        // From the node that holds the start to the first node past the end: the rest of a long
        // page lies outside the range.
        Node* common = range.commonAncestor();
        Node* first = range.start.node.get();
        if (!first->isText() && range.start.offset < first->childNodes().size())
            first = first->childNodes()[range.start.offset].get();
        else if (!first->isText() && first->hasChildNodes())
            first = first->nextSkippingChildren(common);
        for (Node* n = first; n && common && common->contains(n); n = n->nextInTree(common)) {
            if (comparePoints(pointBefore(*n), range.end) >= 0) break;
            if (n->isText() && isShownText(*n) && range.intersectsNode(*n)) anchors.push_back(n);
            else if (n->isElement() && static_cast<Element*>(n)->is("img") && range.intersectsNode(*n))
                anchors.push_back(n);
        }
    }
    if (anchors.empty()) {
        Node* n = range.start.node.get();
        if (!n->isText() && range.start.offset < n->childNodes().size()) {
            n = n->childNodes()[range.start.offset].get();
        } else if (!n->isText() && range.start.offset > 0 && range.start.offset == n->childNodes().size()) {
            // A caret at the end of a container's inline content (after a link that ends a cell)
            // stands in the line of that content.
            Node* last = n->childNodes().back().get();
            if (!(last->isElement() && info::isBlock(static_cast<Element*>(last)->localName()))) n = last;
        }
        anchors.push_back(n);
    }
    std::vector<Element*> out;
    std::unordered_set<Element*> seen;
    for (Node* a : anchors) {
        Element* p = paragraphOf(a);
        if (!p) {
            Element* e = a->isElement() ? static_cast<Element*>(a) : nullptr;
            if (e && isContainer(*e)) {
                // A caret in an empty container: the paragraph is made inside it.
                auto np = document.createElement("p");
                e->insertBefore(np, range.start.node.get() == e && range.start.offset < e->childNodes().size()
                                        ? e->childNodes()[range.start.offset].get()
                                        : nullptr);
                range.start = range.end = {np, 0};
                p = np.get();
            } else {
                p = wrapRun(document, a, range);
            }
        }
        if (p && seen.insert(p).second) out.push_back(p);
    }
    return out;
}

Element* renameElement(Document& document, Element& element, const std::string& name) {
    auto e = document.createElement(name);
    for (const auto& a : element.attributes()) e->setAttribute(a);
    Node* parent = element.parentNode();
    if (!parent) return &element;
    // The children go first, into the element while it is outside the tree, so that it then takes
    // the old one's place in one step.
    // The points in the element stay where they are in the new one.
    const auto points = document.pointsIn(element);
    element.moveChildrenTo(0, *e);
    parent->replaceChild(e, &element);
    for (const auto& held : points) held.point() = {e, held.offset};
    return e.get();
}

}  // namespace platform::dom
