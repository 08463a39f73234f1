// Islands.h - what the writer may not edit: an element the document marks
// contenteditable="false" (the server markers and the protected blocks the editor makes are such).
//
// Internal to platform/dom. Every command takes an island as one whole, as the engine's editing
// does: the caret steps over it as over one character (Placeholders.h's isAtom holds it), a
// selection that reaches into it takes it whole, a key or a deletion removes it whole, and nothing
// is typed, pasted, formatted or replaced inside it. An element so marked that holds a part made
// editable again (contenteditable="true" inside it) is no island: its parts are the writer's.
#pragma once

#include "platform/dom/Range.h"

namespace platform::dom {

class Element;
class Node;

bool isIsland(const Element& e);
// The outermost island that holds the node (the node itself not counted), or null.
Element* islandAround(const Node* node);
// The point, or where it stands outside the island that holds it: before the island, or after it.
BoundaryPoint outsideIsland(const BoundaryPoint& p, bool after);
// The range's ends outside islands: a selection that reaches into one takes it whole, a caret in
// one stands after it (before it at its very start).
void keepIslandsWhole(Range& range);

}  // namespace platform::dom
