// ViewPath.h - positions of the model's body as a page that holds a copy of it numbers them.
//
// An editing view holds its own copy of the body, node for node (MutationLog.h keeps it in step),
// and names a point as a path of child indices under the body plus an offset: counted in UTF-16
// units inside character data, as a page's script counts them, in children otherwise.
#pragma once

#include <string_view>
#include <vector>

#include "platform/dom/Range.h"

namespace platform::dom {

class Element;

struct ViewPoint {
    std::vector<long> path;  // child indices from the body down to the node
    long offset = 0;         // UTF-16 units in character data, children otherwise
};

// A point outside the body is the body's start.
ViewPoint toViewPoint(const Element& body, const BoundaryPoint& point);
// The model point a view point names; clamped to what the model holds. A point inside markup the
// model keeps as written (a server block, which the page shows as text) is the place before or
// after it.
BoundaryPoint fromViewPoint(Element& body, const ViewPoint& point);

// The text's length in UTF-16 units.
long utf16Length(std::string_view text);

}  // namespace platform::dom
