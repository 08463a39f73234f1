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

}  // namespace

BoundaryPoint besideLinkEdge(const BoundaryPoint& point) {
    Node* node = point.node.get();
    if (!node) return point;
    Node* link = nullptr;
    for (Node* n = node; n && !link; n = n->parentNode()) {
        if (isLink(n)) link = n;
        // A link is an inline element: a block on the way means the point is in none.
        else if (n->isElement() && info::isBlock(static_cast<Element*>(n)->localName())) return point;
    }
    if (!link || !link->parentNode()) return point;
    for (bool end : {false, true}) {
        // At the edge of each node from the point's up to the link.
        bool edge = atEdge(*node, point.offset, end);
        for (Node* n = node; edge && n != link; n = n->parentNode()) {
            Node* parent = n->parentNode();
            const std::size_t at = n->indexInParent();
            edge = atEdge(*parent, end ? at + 1 : at, end);
        }
        if (!edge) continue;
        Node* parent = link->parentNode();
        Node* beside = end ? link->nextSibling() : link->previousSibling();
        if (beside && beside->isText()) return {beside->self(), end ? 0 : beside->nodeLength()};
        const std::size_t at = link->indexInParent();
        return {parent->self(), end ? at + 1 : at};
    }
    return point;
}

}  // namespace platform::dom
