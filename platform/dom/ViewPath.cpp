// ViewPath.cpp - model points to and from the page's paths.
#include "platform/dom/ViewPath.h"

#include <algorithm>

#include "platform/dom/CharacterData.h"
#include "platform/dom/Element.h"
#include "platform/vb/Utf8.h"

namespace platform::dom {
namespace utf8 = platform::vb::utf8;
namespace {

long units(const std::string& s, std::size_t bytes) {
    long n = 0;
    std::size_t i = 0;
    while (i < bytes && i < s.size()) {
        char32_t c = utf8::next(s, i);
        n += c >= 0x10000 && c < 0x110000 ? 2 : 1;
    }
    return n;
}

std::size_t bytesOf(const std::string& s, long u) {
    std::size_t i = 0;
    long n = 0;
    while (i < s.size() && n < u) {
        char32_t c = utf8::next(s, i);
        n += c >= 0x10000 && c < 0x110000 ? 2 : 1;
    }
    return i;
}

// The page's index of the child at model index `i` (adjacent texts counted once).
long pageIndex(const Node& parent, std::size_t i) {
    long index = -1;
    bool lastText = false;
    for (std::size_t k = 0; k <= i && k < parent.childNodes().size(); ++k) {
        bool text = parent.childNodes()[k]->isText();
        if (!(text && lastText)) ++index;
        lastText = text;
    }
    return std::max(index, 0L);
}

}  // namespace

long utf16Length(std::string_view text) { return units(std::string(text), text.size()); }

ViewPoint toViewPoint(const Element& body, const BoundaryPoint& point) {
    ViewPoint v;
    if (!point.node || !body.contains(point.node.get())) return v;
    Node* n = point.node.get();
    if (n->isText()) {
        // Offset over the run of texts before this one.
        long before = 0;
        for (Node* p = n->previousSibling(); p && p->isText(); p = p->previousSibling())
            before += units(static_cast<Text*>(p)->data(), static_cast<Text*>(p)->length());
        v.offset = before + units(static_cast<Text*>(n)->data(), point.offset);
    } else {
        v.offset = point.offset == 0 ? 0 : pageIndex(*n, point.offset - 1) + 1;
    }
    for (; n && n != &body; n = n->parentNode()) v.path.push_back(pageIndex(*n->parentNode(), n->indexInParent()));
    std::reverse(v.path.begin(), v.path.end());
    return v;
}

BoundaryPoint fromViewPoint(Element& body, const ViewPoint& v) {
    Node* n = &body;
    for (std::size_t depth = 0; depth < v.path.size(); ++depth) {
        long want = v.path[depth];
        long index = -1;
        bool lastText = false;
        Node* found = nullptr;
        for (const auto& c : n->childNodes()) {
            bool text = c->isText();
            if (!(text && lastText)) ++index;
            lastText = text;
            if (index == want) {
                found = c.get();
                break;
            }
        }
        if (!found) return {n->shared_from_this(), n->nodeLength()};
        n = found;
    }
    if (n->isText()) {
        // Walk the run of texts that the page holds as one.
        long left = v.offset;
        for (Node* t = n; t && t->isText(); t = t->nextSibling()) {
            auto& text = static_cast<Text&>(*t);
            long len = units(text.data(), text.length());
            if (left <= len || !(t->nextSibling() && t->nextSibling()->isText()))
                return {t->shared_from_this(), bytesOf(text.data(), std::min(left, len))};
            left -= len;
        }
    }
    // Element offsets: the model children that make up the page's first `offset` children.
    std::size_t k = 0;
    long count = 0;
    bool lastText = false;
    for (; k < n->childNodes().size(); ++k) {
        bool text = n->childNodes()[k]->isText();
        if (!(text && lastText)) ++count;
        lastText = text;
        if (count > v.offset) break;
    }
    return {n->shared_from_this(), k};
}

}  // namespace platform::dom
