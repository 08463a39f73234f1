// InlineFormat.cpp - wrapping texts in a format element and taking them out of one.
#include "platform/dom/InlineFormat.h"

#include <algorithm>

#include "platform/dom/Document.h"
#include "platform/dom/Islands.h"
#include "platform/dom/Placeholders.h"
#include "platform/dom/RangeEdit.h"
#include "platform/dom/Selection.h"

namespace platform::dom {
namespace {

// The search begins at the node itself and answers the innermost element with one of the names.
// Body, html and table cells are tested before the names, so a format element outside a cell never
// counts for text inside it, and callers never split an element across a cell's edge.
Element* formatAncestor(Node* node, const std::vector<std::string>& names) {
    for (Node* n = node; n; n = n->parentNode()) {
        if (!n->isElement()) continue;
        auto* e = static_cast<Element*>(n);
        if (e->is("body") || e->is("html") || e->is("td") || e->is("th")) return nullptr;
        for (auto& name : names)
            if (e->is(name)) return e;
    }
    return nullptr;
}

// Collects, in tree order, the shown, non-empty texts outside islands that the range covers at
// least one character of. The result is false only when the two ends share no ancestor. The
// pointers are raw, so they hold only while the tree keeps those texts.
bool shownTextsIn(const Range& range, std::vector<Text*>& out) {
    Node* common = range.commonAncestor();
    if (!common) return false;
    for (Node* n = common; n; n = n->nextInTree(common))
        if (n->isText() && isShownText(*n) && n->nodeLength() > 0 && !islandAround(n)) {
            auto* t = static_cast<Text*>(n);
            BoundaryPoint a{t->shared_from_this(), 0}, b{t->shared_from_this(), t->length()};
            // An end of the range inside this text trims the span tested. A range that starts at
            // offset 5 of a five-character text leaves 5 to 5, which is empty, so a text merely
            // touched at its edge is not taken.
            if (range.start.node.get() == t) a.offset = range.start.offset;
            if (range.end.node.get() == t) b.offset = range.end.offset;
            if (a.offset < b.offset && comparePoints(range.start, b) < 0 && comparePoints(a, range.end) < 0)
                out.push_back(t);
        }
    return true;
}

// A format element split around what leaves it: the copies of the formats inside it that the
// split left empty at the parts' edges (italic inside bold, taken out of the bold) go too.
void pruneSplitEdges(Element& before, Element* after) {
    // Goes down to the deepest node at the edge facing the cut, then lets pruneEmptied climb from
    // there, with the part itself as the limit. A part already out of the tree is left alone.
    auto pruneEdge = [](Element& part, bool atEnd) {
        if (!part.parentNode()) return;
        Node* edge = atEnd ? part.lastChild() : part.firstChild();
        while (edge && edge->isElement() && (atEnd ? edge->lastChild() : edge->firstChild()))
            edge = atEnd ? edge->lastChild() : edge->firstChild();
        if (edge && edge != &part) pruneEmptied(*edge, &part);
    };
    pruneEdge(before, true);
    if (after) pruneEdge(*after, false);
}

}  // namespace

// Built once and kept for the life of the program, so pointers into it stay valid, as joinTouching
// needs. Each `write` name is also among its own `counts`; that is how text wrapped by a command
// is later found to be formatted.
const std::vector<NamedFormat>& inlineFormats() {
    static const std::vector<NamedFormat> formats = {
        {"bold", {"strong", {"b", "strong"}}},       {"italic", {"em", {"i", "em"}}},
        {"underline", {"u", {"u"}}},                 {"strikethrough", {"strike", {"strike", "s"}}},
        {"subscript", {"sub", {"sub"}}},             {"superscript", {"sup", {"sup"}}},
    };
    return formats;
}

bool inFormat(Node* node, const InlineFormat& format) { return formatAncestor(node, format.counts) != nullptr; }

Text* firstSelectedText(const Range& range) {
    if (range.collapsed()) return nullptr;
    std::vector<Text*> texts;
    shownTextsIn(range, texts);
    return texts.empty() ? nullptr : texts.front();
}

// Climbs from the node, removing one element at a time, and stops at the first that is not an
// inline format or still shows something. With an emptied EM inside a STRONG that still holds "x",
// the EM goes and the STRONG stays.
void pruneEmptied(Node& node, const Node* kept) {
    // Holds the node through the loop, since removing it from its parent may drop the last other
    // reference.
    NodePtr keep = node.self();
    Node* n = node.isElement() ? &node : node.parentNode();
    while (n && n->isElement() && n->parentNode() && n != kept) {
        auto* e = static_cast<Element*>(n);
        // A named anchor without an address marks a place, and is kept however empty.
        bool format = isNamed(*e, {"font", "span", "code", "tt", "kbd", "samp", "var", "cite", "small", "big"}) ||
                      (e->is("a") && e->hasAttribute("href"));
        for (const auto& f : inlineFormats())
            for (const auto& name : f.format.counts) format = format || e->is(name);
        if (!format || !showsNothing(*e)) break;
        // The parent has to be read before remove(), which cuts the link the climb follows.
        Node* parent = e->parentNode();
        e->remove();
        n = parent;
    }
}

std::vector<std::shared_ptr<Text>> selectedTexts(Range& range) { return splitTextsInRange(range); }

void selectTexts(Range& range, const std::vector<std::shared_ptr<Text>>& texts) {
    if (texts.empty()) return;
    range.start = {texts.front(), 0};
    range.end = {texts.back(), texts.back()->length()};
}

bool inlineState(Document& document, Range& range, const InlineFormat& format) {
    if (range.collapsed()) {
        auto& pending = document.selection().pendingFormats();
        auto& off = document.selection().pendingOff();
        // Pending formats belong to the caret of the selection, so they count only when the caller
        // passes that very Range object; another range at the same place is judged by its
        // ancestors alone. `pending` holds names to write, `off` holds whole `counts` lists.
        if (&range == &document.selection().range()) {
            if (std::find(pending.begin(), pending.end(), format.write) != pending.end()) return true;
            if (std::find(off.begin(), off.end(), format.counts) != off.end()) return false;
        }
        return formatAncestor(range.start.node.get(), format.counts) != nullptr;
    }
    std::vector<Text*> texts;
    shownTextsIn(range, texts);
    // A range without shown text, such as one around an image, is judged by where it starts.
    // Without this, all_of over an empty list would report every format as on.
    if (texts.empty()) return formatAncestor(range.start.node.get(), format.counts) != nullptr;
    return std::all_of(texts.begin(), texts.end(), [&](Text* t) { return formatAncestor(t, format.counts); });
}

namespace {

// An element of the format as the command writes it, without attributes of its own: a text put
// beside it joins it.
bool joinable(const Node* n, const InlineFormat& format) {
    // A format with attributes never joins, so two links with different addresses stay apart.
    if (!n || !n->isElement() || !format.attributes.empty()) return false;
    auto* e = static_cast<const Element*>(n);
    if (!e->attributes().empty()) return false;
    for (const auto& name : format.counts)
        if (e->is(name)) return true;
    return false;
}

// The range over the texts a format went on or off, and as far beyond them as it reached before
// into another block (a selection to the next item's start keeps that start), as the engine's
// selection does.
void reselect(Range& range, const std::vector<std::shared_ptr<Text>>& texts, const Range& before) {
    selectTexts(range, texts);
    if (texts.empty()) return;
    // A start in another block than the first text covered no text there, so it is put back;
    // within the same block the range fits the texts exactly. The end is treated likewise.
    if (before.start.node && lineBlockOf(before.start.node.get()) != lineBlockOf(texts.front().get()))
        range.start = before.start;
    if (before.end.node && lineBlockOf(before.end.node.get()) != lineBlockOf(texts.back().get()))
        range.end = before.end;
}

}  // namespace

void applyInline(Document& document, Range& range, const InlineFormat& format) {
    // The copy is taken first because selectedTexts narrows `range` to the texts, and reselect
    // needs the old ends. It is a live range, so it follows the splits and moves made below.
    auto before = document.createLiveRange();
    before->set(range.start, range.end);
    auto texts = selectedTexts(range);
    for (auto& t : texts) {
        // For "a<b>b</b>c" wholly selected, "a" goes to the front of the B, "b" is skipped here,
        // and "c" then finds the B before it and goes to its end: one element and no new wrapper.
        if (formatAncestor(t.get(), format.counts)) continue;
        // A text beside an element of the format goes into it, so that a half-bold selection made
        // bold is one element.
        if (joinable(t->previousSibling(), format)) {
            t->previousSibling()->appendChild(t);
            continue;
        }
        if (Node* next = t->nextSibling(); joinable(next, format)) {
            next->insertBefore(t, next->firstChild());
            continue;
        }
        auto wrapper = document.createElement(format.write);
        for (const auto& [name, value] : format.attributes) wrapper->setAttribute(name, value);
        // The wrapper goes in first, while the text still marks the place; then the text moves
        // into it.
        t->parentNode()->insertBefore(wrapper, t.get());
        wrapper->appendChild(t);
    }
    // Two elements of the format that now touch become one.
    for (auto& t : texts) {
        Node* e = t->parentNode();
        if (!joinable(e, format)) continue;
        // Looking to the right is enough: a moved text with a joinable element on its left has
        // already gone into it. In "<b>x</b>y<b>z</b>" with "y" selected, "y" joins the first B
        // and this loop then draws in the second.
        while (joinable(e->nextSibling(), format)) {
            NodePtr next = e->nextSibling()->self();
            next->moveChildrenTo(0, *e);
            next->remove();
        }
    }
    reselect(range, texts, *before);
}

void removeInline(Document& document, Range& range, const std::vector<std::string>& names) {
    auto before = document.createLiveRange();
    before->set(range.start, range.end);
    auto texts = selectedTexts(range);
    // Runs of texts under one format element are taken out together.
    for (int guard = 0; guard < 64; ++guard) {
        bool any = false;
        for (std::size_t i = 0; i < texts.size();) {
            Element* a = formatAncestor(texts[i].get(), names);
            if (!a) {
                ++i;
                continue;
            }
            std::size_t j = i;
            while (j + 1 < texts.size() && formatAncestor(texts[j + 1].get(), names) == a) ++j;
            NodePtr keep = a->shared_from_this();
            // The far edge is cut first, so the run is still inside `a` for the second cut. For
            // "one two three" with "two" selected, `after` gets " three", `middle` gets "two" and
            // `a` keeps "one "; only `middle` is unwrapped.
            ElementPtr after = splitAt(*a, pointAfter(*texts[j]));
            ElementPtr middle = splitAt(*a, pointBefore(*texts[i]));
            pruneSplitEdges(*a, after.get());
            if (after && !after->hasChildNodes()) after->remove();
            if (!a->hasChildNodes()) a->remove();
            if (middle) unwrap(*middle);
            any = true;
            i = j + 1;
        }
        if (!any) break;
    }
    reselect(range, texts, *before);
}

// Whenever a join takes place, `element` itself leaves the tree and its content lives on in the
// neighbour, so a caller must not go on using it as a place in the document.
void joinTouching(Element& element) {
    const InlineFormat* format = nullptr;
    for (const auto& f : inlineFormats())
        if (joinable(&element, f.format)) format = &f.format;
    if (!format || !element.parentNode()) return;
    NodePtr keep = element.self();
    Node* into = &element;
    if (Node* before = element.previousSibling(); joinable(before, *format)) {
        // The element's content goes on at the end of the one before it.
        Node* last = before->lastChild();
        element.moveChildrenTo(0, *before);
        element.remove();
        into = before;
        if (last && last->isElement() && last->nextSibling() && last->nextSibling()->isElement())
            joinTouching(static_cast<Element&>(*last->nextSibling()));
    }
    if (Node* after = into->nextSibling(); joinable(after, *format)) {
        // Nothing was joined on the left, so the content moves to the right-hand neighbour. Taking
        // the last child each time and putting it in front keeps the order.
        if (into == &element) {
            // The element's content goes on at the start of the one after it.
            Node* first = after->firstChild();
            while (Node* last = element.lastChild()) after->insertBefore(last->self(), after->firstChild());
            element.remove();
            if (first && first->isElement() && first->previousSibling() && first->previousSibling()->isElement())
                joinTouching(static_cast<Element&>(*first->previousSibling()));
        } else {
            Node* last = into->lastChild();
            NodePtr gone = after->self();
            gone->moveChildrenTo(0, *into);
            gone->remove();
            if (last && last->isElement() && last->nextSibling() && last->nextSibling()->isElement())
                joinTouching(static_cast<Element&>(*last->nextSibling()));
        }
    }
}

// The search starts at the parent, so the node itself is never split, even if it bears one of the
// names. Each round removes one layer, innermost first, and the parts left over go when they show
// nothing, even if they still have children.
void takeOutOf(Node& node, const std::vector<std::string>& names) {
    NodePtr keep = node.self();
    while (Element* a = formatAncestor(node.parentNode(), names)) {
        NodePtr keepFormat = a->shared_from_this();
        ElementPtr after = splitAt(*a, pointAfter(node));
        ElementPtr middle = splitAt(*a, pointBefore(node));
        pruneSplitEdges(*a, after.get());
        if (after && showsNothing(*after)) after->remove();
        if (showsNothing(*a)) a->remove();
        // Without a middle part there is nothing to unwrap, and the next round would meet the same
        // element again.
        if (!middle) break;
        unwrap(*middle);
    }
}

void toggleInline(Document& document, Range& range, const InlineFormat& format) {
    bool on = inlineState(document, range, format);
    if (range.collapsed()) {
        // At the caret the format is switched for what is typed next.
        if (&range != &document.selection().range()) return;
        auto& pending = document.selection().pendingFormats();
        auto& off = document.selection().pendingOff();
        // A second press undoes the first. Outside bold, one press makes "strong" pending and the
        // next erases it; inside bold, the first adds the `counts` list to `off` and the next
        // takes it out.
        auto it = std::find(pending.begin(), pending.end(), format.write);
        auto offIt = std::find(off.begin(), off.end(), format.counts);
        if (it != pending.end()) pending.erase(it);
        else if (offIt != off.end()) off.erase(offIt);
        else if (on) off.push_back(format.counts);
        else pending.push_back(format.write);
        return;
    }
    // A partly formatted selection counts as off, so the first press formats all of it and only
    // the next removes the format.
    if (on) removeInline(document, range, format.counts);
    else applyInline(document, range, format);
}

}  // namespace platform::dom
