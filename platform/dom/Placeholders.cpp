// Placeholders.cpp - the line break and the no-break space that keep an empty line shown.
#include "platform/dom/Placeholders.h"

#include <initializer_list>
#include <string_view>

#include "platform/dom/Document.h"
#include "platform/dom/ElementInfo.h"
#include "platform/dom/Islands.h"
#include "platform/dom/Paragraphs.h"
#include "platform/dom/RangeEdit.h"

namespace platform::dom {
namespace {

// Decides what counts as content of a line, and by that adds, recognises and removes what holds an
// empty line open. lineBlockOf finds the block that bounds a search, and the content searches look
// inside it for atoms and texts that show. isPlaceholderBreak rests on those searches;
// keepLineShown adds a break where showsNothing holds, and takePlaceholder removes one beside the
// caret. Nothing is cached, so each answer holds only until the tree next changes.
bool isLineBlock(const Element& e) {
    if (isNamed(e, {"td", "th", "caption", "body"})) return true;
    // Lists and tables have their lines in items and cells, so a climb to the line's block passes
    // over them.
    return info::isBlock(e.localName()) && !isNamed(e, {"table", "ul", "ol", "dir", "menu", "dl", "hr"});
}

bool inPre(const Node& n) {
    for (const Node* p = n.parentNode(); p; p = p->parentNode())
        if (p->isElement() && isNamed(static_cast<const Element&>(*p), {"pre", "textarea", "listing", "xmp"})) return true;
    return false;
}

bool textShows(const Text& t) {
    if (!isShownText(t)) return false;
    // White space is kept in preformatted text, so a single space shows there.
    if (inPre(t)) return t.length() > 0;
    // Works on bytes: a no-break space is C2 A0, neither of which is in this list, so it counts as
    // shown.
    for (char c : t.data())
        if (c != ' ' && c != '\t' && c != '\n' && c != '\r' && c != '\f') return true;
    return false;
}

// Content of a line: a text or an atom (empty texts and whitespace a page collapses are not).
bool isContent(const Node& n) {
    if (n.isText()) return textShows(static_cast<const Text&>(n));
    return n.isElement() && isAtom(static_cast<const Element&>(n));
}

bool isBreak(const Node* n) { return n && n->isElement() && static_cast<const Element*>(n)->is("br"); }

// The content before or after `from` (excluded, with its children) inside `block`.
Node* contentAfter(const Node& from, const Node& block) {
    for (Node* n = from.nextSkippingChildren(&block); n; n = n->nextInTree(&block)) {
        if (n->isElement() && isHidden(static_cast<Element&>(*n))) {
            // Steps over the hidden subtree. The node reached is tested in this same round,
            // because the loop's own step would pass it by.
            n = n->nextSkippingChildren(&block);
            if (!n) return nullptr;
        }
        if (isContent(*n)) return n;
    }
    return nullptr;
}

Node* contentBefore(const Node& from, const Node& block) {
    // Going backwards, a hidden element's text is met before the element, so the subtree cannot be
    // skipped on entry; each hit's parent is tested instead. The contains test ends the walk at
    // the block's edge.
    for (Node* n = from.previousInTree(); n && n != &block && block.contains(n); n = n->previousInTree())
        if (isContent(*n) && !(n->parentNode() && n->parentNode()->isElement() &&
                               isHidden(static_cast<Element&>(*n->parentNode()))))
            return n;
    return nullptr;
}

// The content right after or before a point inside `block`.
Node* contentAt(const BoundaryPoint& p, const Node& block, bool after) {
    Node* n = p.node.get();
    if (n->isText()) {
        const auto& t = static_cast<const Text&>(*n);
        // A text with data on the asked side is itself the answer, whether or not it shows. In
        // "abc", offset 0 has the text after it but must search for what is before it.
        if (after ? p.offset < t.length() : p.offset > 0) return n;
        return after ? contentAfter(*n, block) : contentBefore(*n, block);
    }
    const auto& children = n->childNodes();
    if (after) {
        if (p.offset < children.size()) {
            Node* c = children[p.offset].get();
            if (isContent(*c)) return c;
            // contentAfter skips the child's own descendants, so they are searched here first.
            for (Node* d = c->firstChild() ? c->nextInTree(&block) : nullptr; d && c->contains(d); d = d->nextInTree(&block))
                if (isContent(*d)) return d;
            return contentAfter(*c, block);
        }
        // The end of the block is the end of the search: what follows belongs to another line.
        return n == &block ? nullptr : contentAfter(*n, block);
    }
    if (p.offset > 0 && p.offset <= children.size()) {
        Node* c = children[p.offset - 1].get();
        Node* last = c;
        while (last->lastChild()) last = last->lastChild();
        for (Node* d = last; d; d = d == c ? nullptr : d->previousInTree())
            if (isContent(*d)) return d;
        return contentBefore(*c, block);
    }
    return n == &block ? nullptr : contentBefore(*n, block);
}

bool holdsPlaceholder(const Element& e) { return isParagraphName(e.localName()) || isNamed(e, {"td", "th"}); }

}  // namespace

bool isAtom(const Element& e) {
    // BR is an atom, so a line with only a break does have content; showsEmptyLine is the test
    // that looks past a placeholder.
    return isNamed(e, {"img", "br", "hr", "input", "select", "textarea", "button", "object", "embed", "applet",
                       "iframe", "video", "audio"}) ||
           isIsland(e);
}

bool isHidden(const Element& e) { return isNamed(e, {"head", "script", "style", "title", "xml", "noscript"}); }

Element* lineBlockOf(Node* node) {
    for (Node* n = node; n; n = n->parentNode())
        if (n->isElement() && isLineBlock(static_cast<Element&>(*n))) return static_cast<Element*>(n);
    return nullptr;
}

// A break is a placeholder when no content follows it in its block and what precedes it is nothing
// or another break. In a P with "abc", BR, BR the second is one; the first is not, since content
// follows it. In "abc", BR the break follows text and is not one either.
bool isPlaceholderBreak(const Node& node) {
    if (!isBreak(&node)) return false;
    Element* block = lineBlockOf(node.parentNode());
    if (!block || contentAfter(node, *block)) return false;
    // Preformatted text counts as content only when it is not empty, so back() below has a
    // character to read.
    Node* before = contentBefore(node, *block);
    // (In preformatted text a line's end before it is a line break as well.)
    return !before || isBreak(before) ||
           (before->isText() && inPre(*before) && static_cast<Text*>(before)->data().back() == '\n');
}

bool showsNothing(const Node& node) {
    for (const Node* n = node.firstChild(); n; n = n->nextInTree(&node)) {
        if (n->isElement() && isHidden(static_cast<const Element&>(*n))) {
            n = n->nextSkippingChildren(&node);
            if (!n) break;
        }
        if (isContent(*n)) return false;
    }
    return true;
}

bool showsEmptyLine(const Node& node) {
    // A P with one BR passes. With two it fails at the first, which has content after it and so is
    // no placeholder.
    for (const Node* n = node.firstChild(); n; n = n->nextInTree(&node)) {
        if (n->isElement() && isHidden(static_cast<const Element&>(*n))) {
            n = n->nextSkippingChildren(&node);
            if (!n) break;
        }
        if (isContent(*n) && !isPlaceholderBreak(*n)) return false;
    }
    return true;
}

void keepLineShown(Element& block) {
    if (block.is("body") || !block.parentNode() || !isLineBlock(block) || !showsNothing(block)) return;
    auto doc = block.ownerDocument();
    if (!doc) return;
    Node* into = &block;
    // Goes down through sole inline children so that the break lands inside the formatting: a P
    // holding an empty B gets its BR in the B. Empty texts are not counted as children.
    for (;;) {
        Node* only = nullptr;
        int count = 0;
        for (Node* c = into->firstChild(); c; c = c->nextSibling())
            if (!(c->isText() && c->nodeLength() == 0)) {
                only = c;
                ++count;
            }
        // The count is tested first because `only` is null when there are no children.
        if (count != 1 || !only->isElement() || isLineBlock(static_cast<Element&>(*only)) ||
            isAtom(static_cast<Element&>(*only)) || isHidden(static_cast<Element&>(*only)))
            break;
        into = only;
    }
    into->appendChild(doc->createElement("br"));
}

void keepBreakShown(Node& br) {
    Element* block = lineBlockOf(br.parentNode());
    if (!block || contentAfter(br, *block) || !br.parentNode()) return;
    // (The body's bare text keeps the engine's one break, but an empty page's.)
    if (block->is("body") && contentBefore(br, *block)) return;
    auto doc = br.ownerDocument();
    // Puts the new break right behind the given one, so "abc", BR becomes "abc", BR, BR and the
    // second is the placeholder. A null next sibling appends.
    if (doc) br.parentNode()->insertBefore(doc->createElement("br"), br.nextSibling());
}

void takePlaceholder(Range& r) {
    if (!r.collapsed() || !r.start.node) return;
    // Typing inside a text of its line (the common case): no placeholder stands next to it.
    if (r.start.node->isText()) {
        const std::string_view data = static_cast<const Text&>(*r.start.node).data();
        // The set is one of bytes, so a text of nothing but white space and no-break spaces goes
        // on to the checks below.
        if (r.start.offset > 0 && r.start.offset < data.size() &&
            data.find_first_not_of(" \t\n\r\xC2\xA0") != std::string_view::npos)
            return;
    }
    Element* block = lineBlockOf(r.start.node.get());
    if (!block) return;
    // The lone no-break space that holds an empty paragraph or cell open.
    if (holdsPlaceholder(*block)) {
        Text* only = nullptr;
        bool more = false;
        for (Node* n = block->firstChild(); n && !more; n = n->nextInTree(block)) {
            if (!isContent(*n)) continue;
            // A second text or any atom, a break included, means that the space is not alone.
            if (only || !n->isText()) more = true;
            else only = static_cast<Text*>(n);
        }
        if (only && !more) {
            std::string_view data = only->data();
            while (!data.empty() && (data.front() == ' ' || data.front() == '\n' || data.front() == '\t')) data.remove_prefix(1);
            while (!data.empty() && (data.back() == ' ' || data.back() == '\n' || data.back() == '\t')) data.remove_suffix(1);
            // Exactly one no-break space after trimming: two of them are left as content.
            if (data == "\xC2\xA0") {
                // Empties the text but keeps the node in the tree, so that the caret has a place
                // to stand.
                only->deleteData(0, only->length());
                r.start = r.end = {only->self(), 0};
                return;
            }
        }
    }
    // The line break that shows the caret's line.
    if (Node* next = contentAt(r.start, *block, true); next && isPlaceholderBreak(*next)) {
        next->remove();
        return;
    }
    if (Node* before = contentAt(r.start, *block, false); before && isPlaceholderBreak(*before)) {
        Node* parent = before->parentNode();
        // Read before the removal, after which the break has no index. In a P with only a BR and
        // the caret at 1, the index is 0 and the caret ends at 0.
        const std::size_t index = before->indexInParent();
        NodePtr keep = parent->self();
        before->remove();
        r.start = r.end = {keep, index};
    }
}

}  // namespace platform::dom
