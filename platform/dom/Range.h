// Range.h - a live range over the document tree: two boundary points kept valid by the tree.
//
// A BoundaryPoint is {node, offset}: for character data the offset counts bytes of its data (kept
// on character boundaries), for other nodes it counts children. A Range registered with its
// document (Document::createLiveRange) is adjusted by every insertion, removal and text change,
// by the standard's rules, so it never points at a removed node or past the end of a text.
#pragma once

#include <cstddef>
#include <memory>

#include "platform/dom/Node.h"

namespace platform::dom {

struct BoundaryPoint {
    NodePtr node;
    std::size_t offset = 0;
    bool operator==(const BoundaryPoint& other) const = default;
};

// -1, 0 or 1 as a comes before, at or after b in document order. Points in different trees
// compare as equal.
int comparePoints(const BoundaryPoint& a, const BoundaryPoint& b);
// The same for places given by node and offset.
int comparePlaces(const Node* aNode, std::size_t aOffset, const Node* bNode, std::size_t bOffset);
// The point just before / just after a node, in its parent.
BoundaryPoint pointBefore(const Node& node);
BoundaryPoint pointAfter(const Node& node);

class Range {
public:
    BoundaryPoint start;
    BoundaryPoint end;

    bool collapsed() const { return start == end; }
    // The deepest node that contains both points.
    Node* commonAncestor() const;
    // Sets both points, putting them in order.
    void set(BoundaryPoint a, BoundaryPoint b);
    void collapse(bool toStart);
    // Start before and end after the node's children.
    void selectNodeContents(Node& node);
    void selectNode(Node& node);
    // True when the node lies wholly inside the range.
    bool containsNode(const Node& node) const;
    bool intersectsNode(const Node& node) const;
};

}  // namespace platform::dom
