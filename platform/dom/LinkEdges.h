// LinkEdges.h - where what is typed at a link's edge goes: beside the link, not into it.
//
// Internal to platform/dom. Text, a line break or a new paragraph made at a link's first or last
// place goes before or after the link, as the engine's own editing puts it, so that a writer who
// types on after a link, or before it, does not lengthen it (and Enter at its end does not carry
// it onto the new line).
#pragma once

#include "platform/dom/Range.h"

namespace platform::dom {

// The point beside the link when `point` stands at the first or last place inside one (an A
// with an href, through the inline elements inside it): just before or after it, at the end or
// start of the text there when there is one; `point` itself elsewhere.
BoundaryPoint besideLinkEdge(const BoundaryPoint& point);
// The link (an A with an href) at whose first place `point` stands; null when none.
Element* linkStartingAt(const BoundaryPoint& point);

}  // namespace platform::dom
