// LinkEdges.cpp - the point beside a link's edge.
#include "platform/dom/LinkEdges.h"

#include "platform/dom/Element.h"
#include "platform/dom/ElementInfo.h"

namespace platform::dom {
namespace {

bool isLink(const Node* n) {
    return n && n->isElement() && static_cast<const Element*>(n)->is("a") &&
           static_cast<const Element*>(n)->hasAttribute("href");
}

// Nothing shown between the point and its container's start (or end): empty texts only.
bool atEdge(const Node& container, std::size_t offset, bool end) {
    if (container.isText()) return end ? offset >= container.nodeLength() : offset == 0;
    const auto& children = container.childNodes();
    if (end) {
        for (std::size_t i = offset; i < children.size(); ++i)
            if (!children[i]->isText() || children[i]->nodeLength() > 0) return false;
    } else {
        for (std::size_t i = 0; i < offset && i < children.size(); ++i)
            if (!children[i]->isText() || children[i]->nodeLength() > 0) return false;
    }
    return true;
}

// The link that holds the point (null when none does, or a block stands between).
Node* linkHolding(Node* node) {
    for (Node* n = node; n; n = n->parentNode()) {
        if (isLink(n)) return n->parentNode() ? n : nullptr;
        // A link is an inline element: a block on the way means the point is in none.
        if (n->isElement() && info::isBlock(static_cast<Element*>(n)->localName())) return nullptr;
    }
    return nullptr;
}

// The point stands at the link's first (or last) place: nothing shown between them.
bool atLinkEdge(const BoundaryPoint& point, const Node* link, bool end) {
    Node* node = point.node.get();
    bool edge = atEdge(*node, point.offset, end);
    for (Node* n = node; edge && n != link; n = n->parentNode()) {
        Node* parent = n->parentNode();
        const std::size_t at = n->indexInParent();
        edge = atEdge(*parent, end ? at + 1 : at, end);
    }
    return edge;
}

}  // namespace

Element* linkStartingAt(const BoundaryPoint& point) {
    Node* link = point.node ? linkHolding(point.node.get()) : nullptr;
    return link && atLinkEdge(point, link, false) ? static_cast<Element*>(link) : nullptr;
}

BoundaryPoint besideLinkEdge(const BoundaryPoint& point) {
    Node* node = point.node.get();
    if (!node) return point;
    Node* link = linkHolding(node);
    if (!link) return point;
    for (bool end : {false, true}) {
        if (!atLinkEdge(point, link, end)) continue;
        Node* parent = link->parentNode();
        Node* beside = end ? link->nextSibling() : link->previousSibling();
        if (beside && beside->isText()) return {beside->self(), end ? 0 : beside->nodeLength()};
        const std::size_t at = link->indexInParent();
        return {parent->self(), end ? at + 1 : at};
    }
    return point;
}

}  // namespace platform::dom
