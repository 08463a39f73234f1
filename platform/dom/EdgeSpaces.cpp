// EdgeSpaces.cpp - whether a space at a point shows, by a walk over the text of its line.
#include "platform/dom/EdgeSpaces.h"

#include "platform/dom/CharacterData.h"
#include "platform/dom/Element.h"
#include "platform/dom/ElementInfo.h"

#include <algorithm>
#include <vector>

namespace platform::dom {
namespace {

bool isWhite(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f'; }

// An element that a line of text does not run across: a block, a table's parts, the body, a
// line break; also the page structure elements of newer pages, which browsers show as blocks.
bool endsLine(const Element& e) {
    static const char* const edges[] = {"br", "body", "html", "td", "th", "tr", "tbody", "thead", "tfoot",
                                        "caption", "section", "article", "header", "footer", "nav", "aside",
                                        "main", "figure", "figcaption"};
    if (info::isBlock(e.localName())) return true;
    for (const char* name : edges)
        if (e.is(name)) return true;
    return false;
}

// Something other than text that shows in the line: a picture, a form field, an object.
bool showsInLine(const Element& e) { return e.isVoid() || e.is("object") || e.is("iframe") || e.is("select") || e.is("textarea"); }

bool preformatted(const Node* n) {
    for (; n; n = n->parentNode())
        if (n->isElement()) {
            auto& e = static_cast<const Element&>(*n);
            if (e.is("pre") || e.is("xmp") || e.is("listing") || e.is("plaintext") || e.is("textarea")) return true;
        }
    return false;
}

// Walks from the point through the text of its line, backwards or forwards, entering inline
// elements and leaving them, until a character, something else that shows, or the line's edge.
// With `pastWhite`, white space is passed as well: true only at the line's edge.
bool whiteOrEdge(const BoundaryPoint& point, bool backwards, bool pastWhite = false) {
    const Node* n = point.node.get();
    if (!n) return true;
    if (preformatted(n)) return false;
    // The first character of `d` on the walk's side from `at` (its end when backwards) that is not
    // passed: true for white space, false for another; none when every one is passed.
    auto judge = [&](const std::string& d, std::size_t from, std::size_t to) -> int {
        if (!pastWhite) {
            if (from >= to) return -1;
            return isWhite(backwards ? d[to - 1] : d[from]) ? 1 : 0;
        }
        for (std::size_t k = from; k < to; ++k)
            if (!isWhite(backwards ? d[to - 1 - (k - from)] : d[k])) return 0;
        return -1;
    };
    auto step = [&](const Node* x) { return backwards ? x->previousSibling() : x->nextSibling(); };
    const Node* next = nullptr;
    const Node* parent = nullptr;
    if (n->isText()) {
        const std::string& d = static_cast<const Text&>(*n).data();
        const std::size_t at = std::min(point.offset, d.size());
        if (const int found = backwards ? judge(d, 0, at) : judge(d, at, d.size()); found >= 0) return found == 1;
        next = step(n);
        parent = n->parentNode();
    } else {
        parent = n;
        const auto& kids = n->childNodes();
        if (backwards) next = point.offset > 0 && point.offset <= kids.size() ? kids[point.offset - 1].get() : nullptr;
        else next = point.offset < kids.size() ? kids[point.offset].get() : nullptr;
    }
    for (;;) {
        if (!next) {
            // Out of the element the walk is in: its edge ends the line when it is a block.
            if (!parent || (parent->isElement() && endsLine(static_cast<const Element&>(*parent))) ||
                !parent->isElement())
                return true;
            next = step(parent);
            parent = parent->parentNode();
            continue;
        }
        if (next->isText()) {
            const std::string& d = static_cast<const Text&>(*next).data();
            if (const int found = judge(d, 0, d.size()); found >= 0) return found == 1;
            next = step(next);
        } else if (next->isElement()) {
            auto& e = static_cast<const Element&>(*next);
            if (endsLine(e)) return true;
            if (showsInLine(e)) return false;
            if (next->hasChildNodes()) {
                parent = next;
                next = backwards ? next->lastChild() : next->firstChild();
            } else {
                next = step(next);
            }
        } else {
            next = step(next);
        }
    }
}

}  // namespace

bool whiteOrEdgeBefore(const BoundaryPoint& point) { return whiteOrEdge(point, true); }
bool whiteOrEdgeAfter(const BoundaryPoint& point) { return whiteOrEdge(point, false); }

bool spaceShows(const Text& text, std::size_t offset) {
    const std::string& d = text.data();
    if (offset >= d.size() || !isWhite(d[offset]) || preformatted(&text)) return true;
    const NodePtr self = const_cast<Text&>(text).self();
    return !whiteOrEdge({self, offset}, true) && !whiteOrEdge({self, offset + 1}, false, true);
}

void keepEdgeSpaces(std::string& html, const BoundaryPoint& before, const BoundaryPoint& after) {
    if (!html.empty() && html.front() == ' ' && whiteOrEdgeBefore(before)) html.replace(0, 1, "&nbsp;");
    if (!html.empty() && html.back() == ' ' && whiteOrEdgeAfter(after)) html.replace(html.size() - 1, 1, "&nbsp;");
}

namespace {

const std::string nbsp = "\xC2\xA0";

// The length of the space (plain or no-break) at `i` of `d`, or 0.
std::size_t spaceAt(const std::string& d, std::size_t i) {
    if (i < d.size() && d[i] == ' ') return 1;
    return i + 2 <= d.size() && d.compare(i, 2, nbsp) == 0 ? 2 : 0;
}

// The length of the space that ends at `i` of `d`, or 0.
std::size_t spaceBefore(const std::string& d, std::size_t i) {
    if (i >= 1 && d[i - 1] == ' ') return 1;
    return i >= 2 && d.compare(i - 2, 2, nbsp) == 0 ? 2 : 0;
}

// Whether the `k`th of a run of `length` spaces is no-break, spelt as the engine spells the run
// a deletion leaves: plain and no-break in turn, from a plain one but at the line's start
// (`first`), and ending no-break at its end (`last`). `plainBefore`: the one before it is plain.
bool noBreakAfterDeletion(std::size_t k, std::size_t length, bool first, bool last, bool plainBefore) {
    return (k == 0 && first) || (k + 1 == length && last) || plainBefore;
}

void spellSpaces(Text& text, std::size_t from, std::size_t& caret, bool spacesChanged) {
    if (preformatted(&text)) return;
    const std::string d = text.data();
    // The stretch to spell: the typed text with the spaces on either side of it.
    std::size_t start = std::min(from, d.size()), end = std::min(caret, d.size());
    bool typedSpace = spacesChanged;
    for (std::size_t i = start; i < end && !typedSpace; ++i) typedSpace = spaceAt(d, i) != 0;
    while (std::size_t n = spaceBefore(d, start)) start -= n;
    if (typedSpace) {
        while (std::size_t n = spaceAt(d, end)) end += n;
    } else {
        // Only letters: spaces spelt to show at a line's edge that the letters now put between
        // words are spelt again. Elsewhere a no-break space stays as it was (it may be the
        // writer's own).
        const auto self = std::static_pointer_cast<Node>(text.shared_from_this());
        const bool before = start < from && whiteOrEdgeAfter({self, end});
        const bool after = spaceAt(d, end) && whiteOrEdgeBefore({self, from});
        if (!before && !after) return;
        if (!before) start = from;
        if (after)
            while (std::size_t n = spaceAt(d, end)) end += n;
        else
            end = from;
    }
    // Its runs of spaces, each as (offset, spaces).
    std::vector<std::pair<std::size_t, std::vector<std::size_t>>> runs;
    for (std::size_t i = start; i < end;) {
        std::size_t n = spaceAt(d, i);
        if (!n) {
            ++i;
            continue;
        }
        runs.push_back({i, {}});
        for (; (n = spaceAt(d, i)) && i < end; i += n) runs.back().second.push_back(n);
    }
    if (runs.empty()) return;
    const auto self = std::static_pointer_cast<Node>(text.shared_from_this());
    std::string out;
    std::size_t newCaret = caret, at = start;
    auto copyTo = [&](std::size_t to) {
        if (caret >= at && caret <= to) newCaret = start + out.size() + (caret - at);
        out += d.substr(at, to - at);
        at = to;
    };
    for (const auto& [offset, spaces] : runs) {
        copyTo(offset);
        std::size_t length = spaces.size(), runEnd = offset;
        for (std::size_t n : spaces) runEnd += n;
        const bool first = whiteOrEdgeBefore({self, offset}), last = whiteOrEdgeAfter({self, runEnd});
        bool plainBefore = false;
        for (std::size_t k = 0; k < length; ++k) {
            if (caret == at) newCaret = start + out.size();
            // Typed, a run begins with a no-break space; left by a deletion, it is spelt again as
            // the engine spells it then: plain and no-break in turn, from a plain one but at the
            // line's start.
            const bool noBreak = spacesChanged ? noBreakAfterDeletion(k, length, first, last, plainBefore)
                                               : length == 1 ? (first || last) : (k % 2 == 0 || (k + 1 == length && last));
            plainBefore = !noBreak;
            out += noBreak ? nbsp : " ";
            at += spaces[k];
        }
    }
    copyTo(end);
    if (caret > end) newCaret = start + out.size() + (caret - end);
    if (out == d.substr(start, end - start)) return;
    text.replaceData(start, end - start, out);
    caret = newCaret;
}

}  // namespace

void spellTypedSpaces(Text& text, std::size_t from, std::size_t& caret) { spellSpaces(text, from, caret, false); }

void spellSpacesAround(Text& text, std::size_t& caret) { spellSpaces(text, caret, caret, true); }

void spellSpacesBetween(Text& text, Text& next) {
    if (preformatted(&text)) return;
    const std::string& a = text.data();
    const std::string& b = next.data();
    // The run: the spaces that end `text` (from `start`) and those that begin `next` (to `end`).
    std::size_t start = a.size(), end = 0, inText = 0, length = 0;
    for (; std::size_t n = spaceBefore(a, start); ++inText) start -= n;
    for (length = inText; std::size_t n = spaceAt(b, end); ++length) end += n;
    if (length == 0) return;
    const bool first = whiteOrEdgeBefore({text.self(), start}), last = whiteOrEdgeAfter({next.self(), end});
    std::string inA, inB;
    bool plainBefore = false;
    for (std::size_t k = 0; k < length; ++k) {
        const bool noBreak = noBreakAfterDeletion(k, length, first, last, plainBefore);
        plainBefore = !noBreak;
        (k < inText ? inA : inB) += noBreak ? nbsp : " ";
    }
    // Only what changes is written: in the common case (a plain space between words) nothing.
    if (a.compare(start, std::string::npos, inA) != 0) text.replaceData(start, a.size() - start, inA);
    if (b.compare(0, end, inB) != 0) next.replaceData(0, end, inB);
}

void spellSpacesAfterTyped(Text& text, std::size_t from) {
    const std::string& d = text.data();
    if (from >= d.size() || isWhite(d.back()) || d.compare(d.size() - std::min<std::size_t>(2, d.size()), 2, "\xC2\xA0") == 0 ||
        preformatted(&text) || !whiteOrEdgeBefore({text.self(), from}))
        return;
    // The next text of the line: past empty texts and into and out of inline elements, up to
    // anything else that shows or the line's edge.
    Node* n = &text;
    for (;;) {
        Node* next = n->nextSibling();
        while (!next) {
            n = n->parentNode();
            if (!n || !n->isElement() || endsLine(static_cast<Element&>(*n))) return;
            next = n->nextSibling();
        }
        n = next;
        while (n->isElement() && !endsLine(static_cast<Element&>(*n)) && !showsInLine(static_cast<Element&>(*n)) && n->firstChild())
            n = n->firstChild();
        if (n->isText() && n->nodeLength() > 0) break;
        if (n->isElement() && (endsLine(static_cast<Element&>(*n)) || showsInLine(static_cast<Element&>(*n)))) return;
    }
    auto& after = static_cast<Text&>(*n);
    const std::string& a = after.data();
    if (!(a.front() == ' ' || a.compare(0, 2, "\xC2\xA0") == 0)) return;
    std::size_t at = 0;
    spellSpacesAround(after, at);
}

void spellSplitSpaces(Element& first) {
    if (preformatted(&first)) return;
    Node* last = &first;
    while (last->lastChild()) last = last->lastChild();
    while (last != &first && !(last->isText() && last->nodeLength() > 0)) last = last->previousInTree();
    if (last == &first) return;
    auto& text = static_cast<Text&>(*last);
    std::size_t end = text.length();
    if (text.data().back() == ' ' && whiteOrEdgeAfter({text.self(), end})) spellSpacesAround(text, end);
}

}  // namespace platform::dom
