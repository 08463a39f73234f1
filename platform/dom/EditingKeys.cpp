// EditingKeys.cpp - Enter, Backspace, Delete and Tab at the selection.
//
// Backspace and Delete look at what stands next to the caret by walking the tree from it, one
// place at a time, backwards or forwards: a character of a shown text, an element without text of
// its own (an atom), the edge of the block the walk is in, a block met from outside, or nothing
// (the edge of a cell or of the body, or a table). The same walk, entering blocks, finds the
// content on the other side of a block boundary, which the two keys join.
#include "platform/dom/EditingKeys.h"

#include <algorithm>
#include <initializer_list>
#include <string_view>

#include "platform/dom/BlockEdit.h"
#include "platform/dom/Document.h"
#include "platform/dom/EdgeSpaces.h"
#include "platform/dom/ElementInfo.h"
#include "platform/dom/GraphemeClusters.h"
#include "platform/dom/InlineFormat.h"
#include "platform/dom/Islands.h"
#include "platform/dom/LinkEdges.h"
#include "platform/dom/Paragraphs.h"
#include "platform/dom/Placeholders.h"
#include "platform/dom/RangeEdit.h"
#include "platform/dom/Selection.h"
#include "platform/dom/TableEditing.h"
#include "platform/vb/Utf8.h"

namespace platform::dom::keys {
namespace utf8 = platform::vb::utf8;
namespace {

// Edges the keys never cross, and tables they never join with.
bool isBarrier(const Element& e) {
    return isNamed(e, {"html", "body", "td", "th", "caption", "table", "tr", "tbody", "thead", "tfoot", "frameset"});
}

bool isBlockElement(const Element& e) {
    return !isBarrier(e) && !isAtom(e) && (isParagraphName(e.localName()) || isList(&e) || info::isBlock(e.localName()));
}

struct Step {
    enum Kind { Nothing, Character, Atom, Edge, Block };
    Kind kind = Nothing;
    BoundaryPoint from, to;  // Character: the character; Atom: the places before and after it
    Element* element = nullptr;  // Atom; Edge: the block whose edge the walk reached; Block: the block met
};

Step atom(Element& e) { return {Step::Atom, pointBefore(e), pointAfter(e), &e}; }

enum class Way { Back, Forward };

// What stands next to the point, before it or after it. Entering, the walk goes into the blocks
// it meets (else it stops at them), and passes the edge of a block that holds `within` as it
// passes an inline element's.
Step next(Way way, BoundaryPoint p, bool entering, const Node* within) {
    const bool back = way == Way::Back;
    NodePtr node = p.node;
    std::size_t off = p.offset;
    while (node) {
        Node* n = node.get();
        if (n->isText()) {
            auto& t = static_cast<Text&>(*n);
            off = std::min(off, t.length());
            if ((back ? off > 0 : off < t.length()) && isShownText(t)) {
                // The character on that side as the page shows it: a cluster of code points
                // (an accent with its letter, an emoji with its skin tone), as the arrows step.
                const std::size_t from = back ? clusterStartBefore(t.data(), off) : off;
                const std::size_t to = back ? off : clusterEndAfter(t.data(), off);
                return {Step::Character, {node, from}, {node, to}};
            }
        } else if (n->isElement()) {
            auto& e = static_cast<Element&>(*n);
            off = std::min(off, e.childNodes().size());
            if (back ? off > 0 : off < e.childNodes().size()) {
                Node* c = e.childNodes()[back ? off - 1 : off].get();
                const bool shownText = c->isText() && static_cast<Text*>(c)->length() > 0 && isShownText(*c);
                if (!shownText && (!c->isElement() || isHidden(static_cast<Element&>(*c)))) {
                    off = back ? off - 1 : off + 1;
                    continue;
                }
                if (!shownText) {
                    auto& ce = static_cast<Element&>(*c);
                    // The break that only keeps an empty line shown is no content of it.
                    if (ce.is("br") && isPlaceholderBreak(ce)) {
                        off = back ? off - 1 : off + 1;
                        continue;
                    }
                    if (isAtom(ce)) return atom(ce);
                    if (isBarrier(ce)) return {};
                    if (isBlockElement(ce) && !entering) return {Step::Block, {}, {}, &ce};
                }
                node = c->self();
                off = back ? c->nodeLength() : 0;
                continue;
            }
            if (isBarrier(e)) return {};
            if (isBlockElement(e) && !(within && e.contains(within))) return {Step::Edge, {}, {}, &e};
        }
        Node* parent = n->parentNode();
        if (!parent) return {};
        off = n->indexInParent() + (back ? 0 : 1);
        node = parent->self();
    }
    return {};
}

Step before(BoundaryPoint p, bool entering, const Node* within = nullptr) { return next(Way::Back, p, entering, within); }
Step after(BoundaryPoint p, bool entering, const Node* within = nullptr) { return next(Way::Forward, p, entering, within); }

// The nearest block that holds the node, or the cell or body it stands in.
Node* blockHolding(Node* n) {
    for (Node* p = n; p; p = p->parentNode()) {
        if (!p->isElement()) continue;
        auto& e = static_cast<Element&>(*p);
        if (isBarrier(e) || isBlockElement(e)) return p;
    }
    return n;
}

// The child of `ancestor` that holds `n` (n itself when it is one).
Node* childOf(Node& ancestor, Node* n) {
    while (n && n->parentNode() != &ancestor) n = n->parentNode();
    return n;
}

// Where a caret is put at a place between nodes: at the end of a text before it, or at the start
// of one after it, so that what is typed there joins that text.
BoundaryPoint caretAt(Node& parent, std::size_t index) {
    const auto& children = parent.childNodes();
    if (index > 0 && index <= children.size() && children[index - 1]->isText())
        return {children[index - 1], children[index - 1]->nodeLength()};
    if (index < children.size() && children[index]->isText()) return {children[index], 0};
    return {parent.self(), index};
}

void placeCaret(Range& r, const BoundaryPoint& p) {
    r.start = p;
    r.end = p;
}

// The breaks inside `n` that only keep an empty line shown. A point given (the caret) keeps its
// place among the children left: it stood after the break in the break's parent, which now holds
// one child less.
void dropPlaceholders(Node& n, BoundaryPoint* keep = nullptr) {
    std::vector<Node*> breaks;
    for (Node* d = n.firstChild(); d; d = d->nextInTree(&n))
        if (d->isElement() && static_cast<Element*>(d)->is("br") && isPlaceholderBreak(*d)) breaks.push_back(d);
    for (Node* b : breaks) {
        if (keep && keep->node.get() == b) *keep = pointBefore(*b);
        if (keep && keep->node.get() == b->parentNode() && b->indexInParent() < keep->offset) --keep->offset;
        b->remove();
    }
}

// A rule is a block of its own with nothing in it, and a block the writer may not edit is one
// whole: a key that would join with it takes it away.
bool isRule(const Step& s) {
    return s.kind == Step::Atom && (s.element->is("hr") || (isIsland(*s.element) && info::isBlock(s.element->localName())));
}

// A block's content moved into a run of inline content (or a block taken out of one) ends its
// line still: a break goes at the child `index` of `parent` where inline content follows.
void keepLineEnd(Node& parent, std::size_t index) {
    const auto& children = parent.childNodes();
    Node* next = index < children.size() ? children[index].get() : nullptr;
    while (next && next->isText() && next->nodeLength() == 0) next = next->nextSibling();
    if (!next || (next->isElement() && (isBlockElement(static_cast<Element&>(*next)) ||
                                        isBarrier(static_cast<Element&>(*next)) || static_cast<Element&>(*next).is("br"))))
        return;
    if (parent.isElement() && !isBlockElement(static_cast<Element&>(parent)) && !isBarrier(static_cast<Element&>(parent)))
        return;
    if (auto doc = parent.ownerDocument()) parent.insertBefore(doc->createElement("br"), next);
}

// The element and the ancestors it leaves empty go, up to a barrier or the node that holds the
// caret, which stays however empty it is left.
void removeEmpty(Node* n, const Node* caretNode = nullptr) {
    if (n && n != caretNode && n->isElement()) dropPlaceholders(*n);
    while (n && n != caretNode && n->isElement() && !isBarrier(static_cast<Element&>(*n)) && !n->hasChildNodes() &&
           n->parentNode()) {
        Node* parent = n->parentNode();
        n->remove();
        n = parent;
    }
}

// The place after the content that `found` (a character or an atom) ends: the block that holds
// it and the index there after the child that holds it. A line break that ends a block goes: it
// would show the joined content on a line of its own.
std::pair<Node*, std::size_t> placeAfter(const Step& found) {
    if (found.kind == Step::Atom && found.element->is("br")) {
        Node* parent = found.element->parentNode();
        const std::size_t index = found.element->indexInParent();
        found.element->remove();
        Node* block = blockHolding(parent);
        if (block == parent) return {block, index};
        return {block, childOf(*block, parent)->indexInParent() + 1};
    }
    Node* at = found.kind == Step::Atom ? found.element : found.to.node.get();
    Node* block = blockHolding(at->parentNode());
    return {block, childOf(*block, at)->indexInParent() + 1};
}

// Moves `nodes` into `parent` before its child `index`, in order; answers the place before the
// first of them.
std::size_t moveInto(Node& parent, std::size_t index, const std::vector<NodePtr>& nodes) {
    Node* ref = index < parent.childNodes().size() ? parent.childNodes()[index].get() : nullptr;
    NodePtr keep = ref ? ref->self() : nullptr;
    for (const auto& n : nodes) parent.insertBefore(n, ref);
    return nodes.empty() ? (ref ? ref->indexInParent() : parent.childNodes().size())
                         : nodes.front()->indexInParent();
}

// The inline siblings from `first` on, up to the next block.
std::vector<NodePtr> inlineRun(Node* first) {
    std::vector<NodePtr> run;
    for (Node* n = first; n; n = n->nextSibling()) {
        if (n->isElement() && (isBlockElement(static_cast<Element&>(*n)) || isBarrier(static_cast<Element&>(*n))))
            break;
        run.push_back(n->self());
    }
    return run;
}

std::vector<NodePtr> childrenOf(Node& n) { return n.childNodes(); }

void removeCharacter(const Step& s, Range& r) {
    auto& text = static_cast<CharacterData&>(*s.from.node);
    const BoundaryPoint at = s.from;
    text.deleteData(s.from.offset, s.to.offset - s.from.offset);
    placeCaret(r, at);
}

void removeAtom(const Step& s, Range& r) {
    Node* parent = s.element->parentNode();
    const std::size_t index = s.element->indexInParent();
    s.element->remove();
    placeCaret(r, caretAt(*parent, index));
}

// Preformatted text joins the block beside it by its first line only: the lines after that stay
// preformatted, in a block of their own after it, and `block` keeps the first line without its
// end. Nothing changes when the block holds one line.
void keepLaterLines(Node& block) {
    if (!block.isElement() || !isNamed(static_cast<Element&>(block), {"pre", "listing", "xmp"})) return;
    auto& pre = static_cast<Element&>(block);
    for (Node* n = pre.firstChild(); n; n = n->nextInTree(&pre)) {
        BoundaryPoint after;
        if (n->isText() && isShownText(*n)) {
            const std::size_t end = static_cast<Text&>(*n).data().find('\n');
            if (end == std::string::npos) continue;
            after = {n->self(), end + 1};
        } else if (n->isElement() && static_cast<Element*>(n)->is("br") && !isPlaceholderBreak(*n)) {
            after = pointAfter(*n);
        } else {
            continue;
        }
        NodePtr lineEnd = n->self();
        ElementPtr rest = splitAt(pre, after);
        if (!rest) return;
        if (showsNothing(*rest)) {
            rest->moveChildrenTo(0, pre);
            rest->remove();
            return;
        }
        if (lineEnd->isText()) {
            auto& text = static_cast<Text&>(*lineEnd);
            text.deleteData(text.length() - 1, 1);
        } else {
            lineEnd->remove();
        }
        return;
    }
}

// The content that begins at `origin` (a block whose start the caret is at, or the first node of
// an inline run after a block) joins the content before it.
bool joinBackward(Range& r, Node& origin, bool wholeBlock) {
    NodePtr keep = origin.self();
    const Step found = before(pointBefore(origin), true, &origin);
    if (found.kind == Step::Edge || isRule(found)) {
        // An empty block or a rule before: it goes, and the caret stays.
        if (isRule(found)) found.element->remove();
        else removeEmpty(found.element);
        return true;
    }
    if (found.kind != Step::Character && found.kind != Step::Atom) return false;
    if (wholeBlock) keepLaterLines(origin);
    if (wholeBlock) dropPlaceholders(origin);
    auto [block, index] = placeAfter(found);
    std::vector<NodePtr> moved = wholeBlock ? childrenOf(origin) : inlineRun(&origin);
    const std::size_t at = moveInto(*block, index, moved);
    if (wholeBlock) {
        removeEmpty(&origin);
        keepLineEnd(*block, moved.empty() ? at : moved.back()->indexInParent() + 1);
    }
    placeCaret(r, caretAt(*block, at));
    return true;
}

// The content after the caret's block (or after the inline content the caret ends, when a block
// follows) joins it at the caret.
bool joinForward(Range& r, Node& holder, BoundaryPoint from) {
    BoundaryPoint caret = r.start;
    const Step found = after(from, true, &holder);
    if (found.kind == Step::Edge || isRule(found)) {
        if (isRule(found)) found.element->remove();
        else removeEmpty(found.element, caret.node.get());
        placeCaret(r, caret);
        return true;
    }
    if (found.kind != Step::Character && found.kind != Step::Atom) return false;
    Node* at = found.kind == Step::Atom ? found.element : found.from.node.get();
    Node* block = blockHolding(at->parentNode());
    NodePtr keepBlock = block->self();
    // The content after stands in a quotation that the caret's block is not in.
    auto quoted = [&] {
        for (Node* n = block; n; n = n->parentNode())
            if (n->isElement() && static_cast<Element*>(n)->is("blockquote")) return !n->contains(&holder);
        return false;
    };
    // A term or a definition after an empty one of its list.
    auto definitionAfter = [&] {
        return holder.isElement() && isNamed(static_cast<Element&>(holder), {"dt", "dd"}) && block->isElement() &&
               isNamed(static_cast<Element&>(*block), {"dt", "dd"}) && block->parentNode() == holder.parentNode();
    };
    if (holder.isElement() && isParagraphName(static_cast<Element&>(holder).localName()) &&
        !static_cast<Element&>(holder).is("li") && showsEmptyLine(holder) && block->isElement() &&
        (static_cast<Element*>(block)->is("li") || quoted() || definitionAfter())) {
        // An empty line before a list, a quotation or a definition goes, and the list's item
        // stays one, the quotation's text quoted, the definition a definition, as the engine
        // keeps them.
        removeEmpty(&holder);
        placeCaret(r, found.kind == Step::Atom ? pointBefore(*found.element) : found.from);
        return true;
    }
    dropPlaceholders(holder, &caret);
    if (block != &holder && !block->contains(&holder)) keepLaterLines(*block);
    std::vector<NodePtr> moved = inlineRun(childOf(*block, at));
    Node* caretChild = caret.node.get() == &holder ? nullptr : childOf(holder, caret.node.get());
    const std::size_t index = caretChild ? caretChild->indexInParent() + 1 : caret.offset;
    moveInto(holder, index, moved);
    if (block != &holder && !block->contains(&holder)) removeEmpty(block);
    placeCaret(r, caret);
    return true;
}

bool isBlank(const Element& e) {
    for (const Node* n = e.firstChild(); n; n = n->nextInTree(&e)) {
        if (n->isText() && isShownText(*n) && n->nodeLength() > 0) return false;
        if (n->isElement() && isAtom(static_cast<const Element&>(*n)) && !static_cast<const Element&>(*n).is("br"))
            return false;
    }
    return true;
}

bool isFirstItem(const Element& item) {
    for (const Node* n = item.previousSibling(); n; n = n->previousSibling())
        if (n->isElement()) return false;
    return true;
}

Element* listItemAt(const Range& r) {
    Node* n = r.start.node.get();
    if (!n->isText() && r.start.offset < n->childNodes().size()) n = n->childNodes()[r.start.offset].get();
    Element* p = paragraphOf(n);
    return p && p->is("li") && listOf(p) ? p : nullptr;
}

// The item whose line the caret is on: the one it stands in, or the one whose text stands in the
// paragraph it stands in.
Element* itemOfLine(const Range& r) {
    if (Element* item = listItemAt(r)) return item;
    Node* n = r.start.node.get();
    if (!n->isText() && r.start.offset < n->childNodes().size()) n = n->childNodes()[r.start.offset].get();
    Element* p = paragraphOf(n);
    Element* item = p ? p->parentElement() : nullptr;
    return item && item->is("li") && listOf(item) ? item : nullptr;
}

}  // namespace

// White space the page does not show before (or after) the caret goes with the character a key
// takes: the key takes what the writer sees. Answers the step after it.
Step pastHiddenSpaces(Way way, Range& r, Step s) {
    while (s.kind == Step::Character && !spaceShows(static_cast<Text&>(*s.from.node), s.from.offset)) {
        removeCharacter(s, r);
        s = next(way, r.start, false, nullptr);
    }
    return s;
}

namespace {

// A link whose last character a key took goes with it, as the engine's keys leave no empty link:
// the caret stays where it stood.
void dropEmptiedLink(Range& r) {
    Element* link = r.start.node ? ancestorNamed(r.start.node.get(), {"a"}) : nullptr;
    if (!link || !link->hasAttribute("href") || !link->parentNode() || !showsNothing(*link)) return;
    Node* parent = link->parentNode();
    const std::size_t index = link->indexInParent();
    NodePtr keep = parent->self();
    link->remove();
    placeCaret(r, caretAt(*parent, index));
}

// Spaces that end the caret's line unshown go before Delete joins the next line to it: joined,
// they would show, where the writer saw none.
void dropHiddenSpacesBefore(Range& r) {
    BoundaryPoint at = r.start;
    if (at.node->isElement()) at = caretAt(*at.node, at.offset);
    if (!at.node->isText()) return;
    auto& text = static_cast<Text&>(*at.node);
    std::size_t from = at.offset;
    while (from > 0 && text.data()[from - 1] == ' ' && !spaceShows(text, from - 1)) --from;
    if (from == at.offset) return;
    text.deleteData(from, at.offset - from);
    placeCaret(r, {text.self(), from});
}

}  // namespace

bool deleteBefore(Document&, Range& r) {
    Step s = pastHiddenSpaces(Way::Back, r, before(r.start, false));
    switch (s.kind) {
    case Step::Character:
        // Backspace takes a code point back where the engine's does (a vowel sign, an accent),
        // a whole cluster only where it is an emoji.
        s.from.offset = backspaceStartBefore(static_cast<CharacterData&>(*s.to.node).data(), s.to.offset);
        removeCharacter(s, r);
        dropEmptiedLink(r);
        return true;
    case Step::Atom: removeAtom(s, r); return true;
    case Step::Block: {
        // The caret begins an inline run that follows a block.
        Node* holder = s.element->parentNode();
        Node* first = r.start.node.get() == holder
                          ? (r.start.offset < holder->childNodes().size() ? holder->childNodes()[r.start.offset].get() : nullptr)
                          : childOf(*holder, r.start.node.get());
        return first && joinBackward(r, *first, false);
    }
    case Step::Edge: {
        Element* block = s.element;
        if (block->is("li") && listOf(block) && isFirstItem(*block)) {
            // A first item that holds a nested list stays, as the engine keeps it: lifted, its
            // line would make a paragraph around the nested list.
            for (Node* c = block->firstChild(); c; c = c->nextSibling())
                if (c->isElement() && isNamed(static_cast<Element&>(*c), {"ul", "ol"})) return true;
            // The list's first item: it leaves the list.
            const bool caretOnItem = r.start.node.get() == block;
            if (Element* lifted = liftListItems(*block->ownerDocument(), block, block); lifted && caretOnItem)
                placeCaret(r, caretAt(*lifted, 0));
            return true;
        }
        if (joinBackward(r, *block, true)) return true;
        // An empty quotation at the top of the page or a cell, or its empty line, leaves the
        // quotation: nothing before it to join with, the writer takes the quotation away.
        Element* quote = block->is("blockquote") ? block : block->parentElement();
        if (quote && quote->is("blockquote") && showsEmptyLine(*quote) && quote->parentNode()) {
            NodePtr keep = block->self();
            if (quote != block) {
                unwrap(*quote);
                return true;
            }
            // A quotation of bare text goes with its empty line: the caret stands where it stood.
            Node* parent = quote->parentNode();
            const std::size_t index = quote->indexInParent();
            quote->remove();
            placeCaret(r, caretAt(*parent, index));
            return true;
        }
        return false;
    }
    case Step::Nothing: return false;
    }
    return false;
}

bool deleteAfter(Document&, Range& r) {
    const Step s = pastHiddenSpaces(Way::Forward, r, after(r.start, false));
    switch (s.kind) {
    case Step::Character:
        removeCharacter(s, r);
        dropEmptiedLink(r);
        return true;
    case Step::Atom: removeAtom(s, r); return true;
    case Step::Block: dropHiddenSpacesBefore(r); return joinForward(r, *s.element->parentNode(), pointBefore(*s.element));
    case Step::Edge: dropHiddenSpacesBefore(r); return joinForward(r, *s.element, pointAfter(*s.element));
    case Step::Nothing: return false;
    }
    return false;
}

namespace {

bool deleteSelection(Document& d) { return d.queryCommandEnabled("Delete") && d.execCommand("Delete"); }

bool atCaret(Document& d) {
    Selection& sel = d.selection();
    return sel.kind() != SelectionType::Control && sel.range().collapsed() && sel.range().start.node;
}

// The character a step over text passes.
char32_t characterOf(const Step& s) {
    std::size_t at = s.from.offset;
    return utf8::next(static_cast<CharacterData&>(*s.from.node).data(), at);
}

bool isDigit(char32_t c) { return c >= '0' && c <= '9'; }

// A character between two characters of a word that keeps them one word, as the engine reads
// words: an apostrophe or a full stop between letters or between digits ("don't", "e.g",
// "3.14"), a comma or a semicolon between digits ("1,000").
bool joinsWord(char32_t mid, char32_t left, char32_t right) {
    const bool letters = !isDigit(left) && !isDigit(right), digits = isDigit(left) && isDigit(right);
    if (mid == '.' || mid == '\'' || mid == 0x2018 || mid == 0x2019) return letters || digits;
    if (mid == ',' || mid == ';') return digits;
    return false;
}

// Where deleting a word from the point ends: past the spaces next to it, then past a word (with
// what joins its parts) or a run of other characters, inside the point's block.
BoundaryPoint wordEdge(Way way, BoundaryPoint p) {
    const bool back = way == Way::Back;
    auto ahead = [&](const BoundaryPoint& from) { return next(way, from, false, nullptr); };
    auto past = [&](const Step& s) { return back ? s.from : s.to; };
    auto charOf = [](const Step& s) -> char32_t { return s.kind == Step::Character ? characterOf(s) : 0; };
    Step s = ahead(p);
    while (s.kind == Step::Character && isSpaceChar(characterOf(s))) {
        p = past(s);
        s = ahead(p);
    }
    if (isWordChar(charOf(s))) {
        for (;;) {
            char32_t last = 0;
            while (isWordChar(charOf(s))) {
                last = characterOf(s);
                p = past(s);
                s = ahead(p);
            }
            const char32_t mid = charOf(s);
            if (!mid) break;
            const Step beyond = ahead(past(s));
            const char32_t other = charOf(beyond);
            if (!isWordChar(other) || !joinsWord(mid, back ? other : last, back ? last : other)) break;
            p = past(s);
            s = beyond;
        }
    } else {
        while (s.kind == Step::Character && !isWordChar(characterOf(s)) && !isSpaceChar(characterOf(s))) {
            p = past(s);
            s = ahead(p);
        }
    }
    return p;
}

// The caret's block, emptied by a key, keeps its line shown.
bool keepingLine(Document& d, bool done) {
    Range& r = d.selection().range();
    if (done && r.start.node)
        if (Element* block = lineBlockOf(r.start.node.get())) keepLineShown(*block);
    // The spaces the deletion brought together, or to a line's edge, keep showing (a caret left
    // between nodes stands in the text beside it).
    if (done && r.collapsed() && r.start.node && r.start.node->isElement()) {
        const BoundaryPoint at = caretAt(*r.start.node, r.start.offset);
        if (at.node->isText()) r.start = r.end = at;
    }
    if (done && r.collapsed() && r.start.node && r.start.node->isText()) {
        // The run of spaces that a text the deletion brought beside the caret's begins with is
        // one run with the caret's: it is spelt as one, and the two texts stay two (what is typed
        // at the caret then spells only its own).
        auto& text = static_cast<Text&>(*r.start.node);
        Node* next = text.nextSibling();
        if (r.start.offset == text.length() && next && next->isText() && isShownText(*next)) {
            // The run is spelt where it stands, so that a spelling that stays changes nothing.
            spellSpacesBetween(text, static_cast<Text&>(*next));
            r.start = r.end = {text.self(), text.length()};
        } else {
            std::size_t caret = r.start.offset;
            spellSpacesAround(text, caret);
            r.start = r.end = {text.self(), caret};
        }
    }
    return done;
}

}  // namespace

namespace {

// Deletes the word the range now covers as a selection of it is deleted: the format elements and
// links it empties go, and at the selection's caret what is typed next takes the format of the
// word's first character.
void deleteWord(Document& d, Range& r) {
    if (&r == &d.selection().range()) {
        d.selection().clear();
        return;
    }
    NodePtr end = r.end.node;
    deleteContents(r, false);
    pruneEmptied(*end);
    if (r.start.node) pruneEmptied(*r.start.node);
}

// Enter on an item's empty line above the nested list it holds, in a list of the page's first
// level: the line leaves the list, as an empty item's does, and the list goes on after it from
// that item, which keeps its nested list (a second Enter in an empty nested item with items after
// it, the first having taken the line out one level).
bool emptyLineLeavesList(Document& d, Element& item, Range& r, const char* separator) {
    Element* list = item.parentElement();
    if (!isList(list) || !list->parentNode() || (list->parentElement() && list->parentElement()->is("li"))) return false;
    std::vector<Node*> line;
    Node* nested = item.firstChild();
    for (; nested && !isList(nested); nested = nested->nextSibling()) line.push_back(nested);
    if (!nested) return false;
    bool caretInLine = r.start.node.get() == &item && r.start.offset <= nested->indexInParent();
    for (Node* n : line) {
        if (n->isText() ? isShownText(*n) && n->nodeLength() > 0 : !(n->isElement() && isBlank(static_cast<Element&>(*n))))
            return false;
        caretInLine = caretInLine || n->contains(r.start.node.get());
    }
    if (!caretInLine) return false;
    for (Node* n : line) n->remove();
    auto rest = std::static_pointer_cast<Element>(list->cloneNode(false));
    list->parentNode()->insertBefore(rest, list->nextSibling());
    std::vector<NodePtr> moved;
    for (Node* n = &item; n; n = n->nextSibling()) moved.push_back(n->self());
    for (const NodePtr& n : moved) rest->appendChild(n);
    auto paragraph = d.createElement(separator);
    list->parentNode()->insertBefore(paragraph, rest.get());
    keepLineShown(*paragraph);
    bool itemsBefore = false;
    for (Node* n = list->firstChild(); n && !itemsBefore; n = n->nextSibling()) itemsBefore = n->isElement();
    if (!itemsBefore) list->remove();
    placeCaret(r, caretAt(*paragraph, 0));
    return true;
}

}  // namespace

bool deleteWordBefore(Document& d, Range& r) {
    if (before(r.start, false).kind != Step::Character) return deleteBefore(d, r);
    r.start = wordEdge(Way::Back, r.start);
    deleteWord(d, r);
    return true;
}

bool deleteWordAfter(Document& d, Range& r) {
    if (after(r.start, false).kind != Step::Character) return deleteAfter(d, r);
    r.end = wordEdge(Way::Forward, r.start);
    deleteWord(d, r);
    return true;
}

bool backspace(Document& d, bool word) {
    Document::Batch batch(d);
    if (!atCaret(d)) return keepingLine(d, deleteSelection(d));
    return keepingLine(d, word ? deleteWordBefore(d, d.selection().range()) : deleteBefore(d, d.selection().range()));
}

bool deleteForward(Document& d, bool word) {
    Document::Batch batch(d);
    if (!atCaret(d)) return keepingLine(d, deleteSelection(d));
    return keepingLine(d, word ? deleteWordAfter(d, d.selection().range()) : deleteAfter(d, d.selection().range()));
}

namespace {

// A line break in preformatted text is a line's end, as the engine writes it there: a file that
// holds it opens again with the same lines. At the text's end a line break after it shows the new
// line, as at a block's end (what is typed there takes its place).
void lineEndAt(Document& d, Range& r) {
    const Step beyond = after(r.start, false);
    const bool last = beyond.kind != Step::Character && beyond.kind != Step::Atom;
    BoundaryPoint end;
    if (r.start.node->isText()) {
        auto& text = static_cast<Text&>(*r.start.node);
        const std::size_t at = r.start.offset;
        text.insertData(at, "\n");
        end = {text.self(), at + 1};
    } else {
        auto text = d.createTextNode("\n");
        insertNodesAt(r.start, {text});
        end = {text, 1};
    }
    auto& text = static_cast<Text&>(*end.node);
    Node* following = end.offset == text.length() ? text.nextSibling() : nullptr;
    if (last && !(following && following->isElement() && static_cast<Element*>(following)->is("br"))) {
        if (end.offset < text.length()) text.splitText(end.offset);
        text.parentNode()->insertBefore(d.createElement("br"), text.nextSibling());
    }
    placeCaret(r, end);
}

}  // namespace

bool enter(Document& d, bool lineBreak, const char* separator) {
    Selection& sel = d.selection();
    if (sel.kind() == SelectionType::Control) return false;
    Document::Batch batch(d);
    Range& r = sel.range();
    if (lineBreak) {
        // A selection goes as under typing: the links and formats it empties go with it.
        if (!r.collapsed()) sel.clear();
        r.start = r.end = besideLinkEdge(r.start);
        if (ancestorNamed(r.start.node.get(), {"pre", "listing", "xmp"})) {
            lineEndAt(d, r);
            return true;
        }
        auto br = d.createElement("br");
        BoundaryPoint after = insertNodesAt(r.start, {br});
        // A break at the end of a block shows its new line only with a second one after it.
        keepBreakShown(*br);
        placeCaret(r, after);
        return true;
    }
    // A selection goes first, as under typing: Enter in the item that leaves empty ends the list.
    if (!r.collapsed()) sel.clear();
    if (r.collapsed()) {
        if (Element* item = itemOfLine(r); item && isBlank(*item)) {
            // Enter in an empty item ends the list there.
            if (Element* lifted = liftListItems(d, item, item)) {
                // An item that held its line in a paragraph leaves that paragraph.
                Element* inner = nullptr;
                std::size_t elements = 0;
                for (Node* n = lifted->firstChild(); n; n = n->nextSibling())
                    if (n->isElement() && ++elements == 1) inner = static_cast<Element*>(n);
                if (!lifted->is("li") && elements == 1 && isParagraphName(inner->localName())) {
                    unwrap(*lifted);
                    lifted = inner;
                }
                if (lifted->is("p") && std::string_view(separator) != "p") lifted = renameElement(d, *lifted, separator);
                keepLineShown(*lifted);
                placeCaret(r, caretAt(*lifted, 0));
            }
            return true;
        } else if (item && emptyLineLeavesList(d, *item, r, separator)) {
            return true;
        }
    }
    return splitParagraph(d, r, separator);
}

bool tab(Document& d, bool backwards) {
    Selection& sel = d.selection();
    Element* cell = nullptr;
    if (sel.kind() == SelectionType::Control && !sel.controls().empty()) {
        Range around;
        around.start = around.end = pointBefore(*sel.controls().front());
        cell = table::cellOf(around);
    } else {
        cell = table::cellOf(sel.range());
    }
    if (!cell) return false;
    Element* next = table::neighbourCell(*cell, backwards);
    // Tab in the table's last cell makes a row to go on in, as a writer filling in a table
    // expects; Shift+Tab at its first cell leaves the selection where it is.
    if (!next && !backwards) next = table::rowAfter(d, *cell);
    if (next) sel.setRange({next->self(), 0}, {next->self(), next->childNodes().size()});
    return true;
}

}  // namespace platform::dom::keys
