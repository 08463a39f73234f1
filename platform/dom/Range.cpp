// Range.cpp - boundary point order and range queries.
#include "platform/dom/Range.h"

#include <vector>

namespace platform::dom {
namespace {

std::vector<const Node*> chain(const Node* n) {
    std::vector<const Node*> out;
    for (; n; n = n->parentNode()) out.push_back(n);
    return out;
}

}  // namespace

int comparePoints(const BoundaryPoint& a, const BoundaryPoint& b) {
    if (!a.node || !b.node) return 0;
    if (a.node == b.node) return a.offset < b.offset ? -1 : a.offset > b.offset ? 1 : 0;
    auto ca = chain(a.node.get());
    auto cb = chain(b.node.get());
    if (ca.back() != cb.back()) return 0;
    std::size_t i = ca.size(), j = cb.size();
    while (i > 0 && j > 0 && ca[i - 1] == cb[j - 1]) --i, --j;
    // The common ancestor is ca[i] == cb[j]. Compare the positions of the branches under it.
    const Node* common = ca[i];
    std::size_t posA = i == 0 ? a.offset : ca[i - 1]->indexInParent();
    std::size_t posB = j == 0 ? b.offset : cb[j - 1]->indexInParent();
    (void)common;
    if (i == 0) {  // a's node is an ancestor of b's: b's branch at posB; a at offset
        return a.offset <= posB ? -1 : 1;
    }
    if (j == 0) return posA < b.offset ? -1 : 1;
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
