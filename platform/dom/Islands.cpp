// Islands.cpp - the elements the writer may not edit, and the points kept out of them.
#include "platform/dom/Islands.h"

#include "platform/com/NoCase.h"
#include "platform/dom/Element.h"

namespace platform::dom {
namespace {

// An element without the attribute gives false whatever `value` is; the comparison ignores case,
// so "FALSE" matches "false".
bool marked(const Element& e, std::string_view value) {
    const auto editable = e.getAttribute("contenteditable");
    return editable && platform::com::iequals(*editable, value);
}

bool holdsEditablePart(const Element& e) {
    for (const Node* n = e.firstChild(); n; n = n->nextInTree(&e))
        if (n->isElement() && (marked(static_cast<const Element&>(*n), "true") || marked(static_cast<const Element&>(*n), "")))
            return true;
    return false;
}

// No character of the island stands before the point in it.
bool nothingBefore(const Node& island, const BoundaryPoint& p) {
    // Texts are met in document order. The point's own text settles the answer by its offset; an
    // earlier text counts only when it has characters and ends at or before the point.
    for (const Node* n = island.firstChild(); n; n = n->nextInTree(&island)) {
        if (!n->isText()) continue;
        if (n == p.node.get()) return p.offset == 0;
        if (n->nodeLength() > 0 && comparePoints(BoundaryPoint{const_cast<Node*>(n)->self(), n->nodeLength()}, p) <= 0) return false;
    }
    return true;
}

}  // namespace

bool isIsland(const Element& e) { return e.hasAttribute("contenteditable") && marked(e, "false") && !holdsEditablePart(e); }

Element* islandAround(const Node* node) {
    Element* found = nullptr;
    // The walk goes on to the root instead of stopping at the first hit, so of nested islands the
    // last one found, the outermost, wins.
    for (Node* n = node ? node->parentNode() : nullptr; n; n = n->parentNode())
        if (n->isElement() && isIsland(static_cast<Element&>(*n))) found = static_cast<Element*>(n);
    return found;
}

BoundaryPoint outsideIsland(const BoundaryPoint& p, bool after) {
    if (!p.node) return p;
    Element* island = islandAround(p.node.get());
    // A point between the children of an island stands in it as well.
    if (!island && p.node->isElement() && isIsland(static_cast<const Element&>(*p.node))) island = static_cast<Element*>(p.node.get());
    // An island with no parent has no place outside it, so the point comes back unchanged.
    if (!island || !island->parentNode()) return p;
    return after ? pointAfter(*island) : pointBefore(*island);
}

void keepIslandsWhole(Range& r) {
    if (!r.start.node) return;
    if (r.collapsed()) {
        const BoundaryPoint before = outsideIsland(r.start, false);
        if (before == r.start) return;
        // `before` is the island's parent and index, so the child at that offset is the island.
        // With an island "abc" as child 2, a caret at offset 0 in its text goes to offset 2 of the
        // parent, one at offset 1 goes after the island.
        r.start = r.end = nothingBefore(*before.node->childNodes()[before.offset], r.start) ? before : outsideIsland(r.start, true);
        return;
    }
    r.start = outsideIsland(r.start, false);
    r.end = outsideIsland(r.end, true);
}

}  // namespace platform::dom
