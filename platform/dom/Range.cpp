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
    return comparePlaces(a.node.get(), a.offset, b.node.get(), b.offset);
}

int comparePlaces(const Node* aNode, std::size_t aOffset, const Node* bNode, std::size_t bOffset) {
    if (!aNode || !bNode) return 0;
    if (aNode == bNode) return aOffset < bOffset ? -1 : aOffset > bOffset ? 1 : 0;
    const Node* x = aNode;
    const Node* y = bNode;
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
    std::size_t posA = branchA ? branchA->indexInParent() : aOffset;
    std::size_t posB = branchB ? branchB->indexInParent() : bOffset;
    if (!branchA) return aOffset <= posB ? -1 : 1;  // a's node is an ancestor of b's
    if (!branchB) return posA < bOffset ? -1 : 1;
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

// The places just before and after a node, as pointBefore and pointAfter give them, without
// holding the parent: ranges' contents ask this of every child they meet.
namespace {
struct Edges {
    const Node* parent;
    std::size_t before, after;
};
Edges edgesOf(const Node& node) {
    if (!node.parentNode()) return {&node, 0, node.nodeLength()};
    const std::size_t i = node.indexInParent();
    return {node.parentNode(), i, i + 1};
}
}  // namespace

bool Range::containsNode(const Node& node) const {
    const Edges e = edgesOf(node);
    return comparePlaces(start.node.get(), start.offset, e.parent, e.before) <= 0 &&
           comparePlaces(e.parent, e.after, end.node.get(), end.offset) <= 0;
}

bool Range::intersectsNode(const Node& node) const {
    const Edges e = edgesOf(node);
    return comparePlaces(start.node.get(), start.offset, e.parent, e.after) < 0 &&
           comparePlaces(e.parent, e.before, end.node.get(), end.offset) < 0;
}

}  // namespace platform::dom
