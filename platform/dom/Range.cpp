// Range.cpp - boundary point order and range queries.
#include "platform/dom/Range.h"

namespace platform::dom {
namespace {

std::size_t depthOf(const Node* n) {
    std::size_t depth = 0;
    for (; n->parentNode(); n = n->parentNode()) ++depth;
    return depth;
}

}  // namespace

// Climbs from both nodes to their common ancestor without keeping the paths: editing compares
// points for every node of a selection.
int comparePoints(const BoundaryPoint& a, const BoundaryPoint& b) {
    if (!a.node || !b.node) return 0;
    if (a.node == b.node) return a.offset < b.offset ? -1 : a.offset > b.offset ? 1 : 0;
    const Node* x = a.node.get();
    const Node* y = b.node.get();
    std::size_t dx = depthOf(x), dy = depthOf(y);
    // The child of the common ancestor on each side's path; null where the side's node is it.
    const Node* branchA = nullptr;
    const Node* branchB = nullptr;
    for (; dx > dy; --dx) branchA = x, x = x->parentNode();
    for (; dy > dx; --dy) branchB = y, y = y->parentNode();
    while (x != y) {
        branchA = x, x = x->parentNode();
        branchB = y, y = y->parentNode();
    }
    if (!x) return 0;  // different trees
    std::size_t posA = branchA ? branchA->indexInParent() : a.offset;
    std::size_t posB = branchB ? branchB->indexInParent() : b.offset;
    if (!branchA) return a.offset <= posB ? -1 : 1;  // a's node is an ancestor of b's
    if (!branchB) return posA < b.offset ? -1 : 1;
    return posA < posB ? -1 : posA > posB ? 1 : 0;
}

BoundaryPoint pointBefore(const Node& node) {
    if (!node.parentNode()) return {std::const_pointer_cast<Node>(node.shared_from_this()), 0};
    return {node.parentNode()->shared_from_this(), node.indexInParent()};
}

BoundaryPoint pointAfter(const Node& node) {
    if (!node.parentNode()) return {std::const_pointer_cast<Node>(node.shared_from_this()), node.nodeLength()};
    return {node.parentNode()->shared_from_this(), node.indexInParent() + 1};
}

Node* Range::commonAncestor() const {
    if (!start.node || !end.node) return nullptr;
    for (Node* n = start.node.get(); n; n = n->parentNode())
        if (n->contains(end.node.get())) return n;
    return nullptr;
}

void Range::set(BoundaryPoint a, BoundaryPoint b) {
    if (comparePoints(a, b) > 0) std::swap(a, b);
    start = std::move(a);
    end = std::move(b);
}

void Range::collapse(bool toStart) {
    if (toStart) end = start;
    else start = end;
}

void Range::selectNodeContents(Node& node) {
    start = {node.shared_from_this(), 0};
    end = {node.shared_from_this(), node.nodeLength()};
}

void Range::selectNode(Node& node) {
    start = pointBefore(node);
    end = pointAfter(node);
}

bool Range::containsNode(const Node& node) const {
    return comparePoints(start, pointBefore(node)) <= 0 && comparePoints(pointAfter(node), end) <= 0;
}

bool Range::intersectsNode(const Node& node) const {
    return comparePoints(start, pointAfter(node)) < 0 && comparePoints(pointBefore(node), end) < 0;
}

}  // namespace platform::dom
