// ViewPath.cpp - model points to and from the page's paths.
#include "platform/dom/ViewPath.h"

#include <algorithm>

#include "platform/dom/CharacterData.h"
#include "platform/dom/Element.h"
#include "platform/vb/Utf8.h"

namespace platform::dom {
namespace utf8 = platform::vb::utf8;
namespace {

// Characters beyond U+FFFF take a surrogate pair in UTF-16: U+1F600 counts 2, U+00E9 counts 1.
long unitsOf(char32_t c) { return c >= 0x10000 && c < 0x110000 ? 2 : 1; }

// The byte offset `units` UTF-16 units into the text (never inside a character).
std::size_t bytesOf(std::string_view s, long units) {
    // Whole characters are stepped over, so a count that falls inside a surrogate pair rounds up:
    // 1 unit into U+1F600 gives byte 4. A count past the end gives the text's size.
    std::size_t i = 0;
    long n = 0;
    while (i < s.size() && n < units) n += unitsOf(utf8::next(s, i));
    return i;
}

}  // namespace

long utf16Length(std::string_view text) {
    long n = 0;
    for (std::size_t i = 0; i < text.size();) n += unitsOf(utf8::next(text, i));
    return n;
}

ViewPoint toViewPoint(const Element& body, const BoundaryPoint& point) {
    ViewPoint v;
    if (!point.node || !body.contains(point.node.get())) return v;
    Node* n = point.node.get();
    // Child offsets pass through unchanged. Offsets in character data are bytes and must lie
    // within the data, since substr throws past its end; byte 2 after a leading U+00E9 becomes 1.
    if (n->nodeType() == NodeType::Element || n->nodeType() == NodeType::Document)
        v.offset = static_cast<long>(point.offset);
    else
        v.offset = utf16Length(std::string_view(static_cast<CharacterData*>(n)->data()).substr(0, point.offset));
    // The climb meets the innermost index first, hence the reversal. A point on the body itself
    // leaves the path empty.
    for (; n && n != &body; n = n->parentNode()) v.path.push_back(static_cast<long>(n->indexInParent()));
    std::reverse(v.path.begin(), v.path.end());
    return v;
}

BoundaryPoint fromViewPoint(Element& body, const ViewPoint& v) {
    Node* n = &body;
    for (long want : v.path) {
        // A missing child ends the walk at the end of the deepest node reached.
        if (want < 0 || static_cast<std::size_t>(want) >= n->childNodes().size())
            return {n->shared_from_this(), n->nodeLength()};
        n = n->childNodes()[static_cast<std::size_t>(want)].get();
    }
    long offset = std::max(v.offset, 0L);
    if (n->isText()) return {n->shared_from_this(), bytesOf(static_cast<Text*>(n)->data(), offset)};
    if (n->nodeType() != NodeType::Element) {
        // Comments and markup kept as written take no caret: before them or after.
        BoundaryPoint p{n->parentNode()->shared_from_this(), n->indexInParent()};
        if (offset > 0) ++p.offset;
        return p;
    }
    return {n->shared_from_this(), std::min(static_cast<std::size_t>(offset), n->nodeLength())};
}

}  // namespace platform::dom
