// ViewPath.h - positions of the model's body as a page that shows the same markup numbers them.
//
// An editing view holds its own copy of the body (the browser's tree of the markup the model
// wrote) and names a selection point as a path of child indices under the body plus an offset
// counted in UTF-16 units inside a text. The model may hold two Text nodes side by side where the
// page, having read the markup, holds one; paths count such runs as one node, with text offsets
// running on across them.
#pragma once

#include <string_view>
#include <vector>

#include "platform/dom/Range.h"

namespace platform::dom {

class Element;

struct ViewPoint {
    std::vector<long> path;  // child indices from the body down to the node
    long offset = 0;         // UTF-16 units in a text, children otherwise
};

ViewPoint toViewPoint(const Element& body, const BoundaryPoint& point);
// The model point a view point names; clamped to what the model holds.
BoundaryPoint fromViewPoint(Element& body, const ViewPoint& point);

// The text's length in UTF-16 units.
long utf16Length(std::string_view text);

}  // namespace platform::dom
