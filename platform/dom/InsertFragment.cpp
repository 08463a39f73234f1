// InsertFragment.cpp - a pasted or inserted fragment put in at a range, blocks and all.
#include <algorithm>
#include <optional>

#include "platform/dom/Document.h"
#include "platform/dom/EdgeSpaces.h"
#include "platform/dom/ElementInfo.h"
#include "platform/dom/InlineFormat.h"
#include "platform/dom/Islands.h"
#include "platform/dom/Paragraphs.h"
#include "platform/dom/Placeholders.h"
#include "platform/dom/RangeEdit.h"

namespace platform::dom {
namespace {

bool isBlockNode(const Node& n) {
    if (!n.isElement()) return false;
    const auto& e = static_cast<const Element&>(n);
    return info::isBlock(e.localName()) || e.is("tr") || e.is("td") || e.is("th") || e.is("tbody") ||
           e.is("thead") || e.is("tfoot") || e.is("caption");
}

// A plain paragraph, whose content can join the paragraph it is pasted into.
bool joinsParagraph(const Node& n) {
    if (!n.isElement()) return false;
    const auto& e = static_cast<const Element&>(n);
    return e.is("p") || e.is("div");
}

// The names that count as the element's format ("b" and "strong" for a B), a link's for a link;
// null for an element of no format.
const std::vector<std::string>* sameKindNames(const Element& e) {
    static const std::vector<std::string> link{"a"};
    if (e.is("a")) return &link;
    for (const auto& f : inlineFormats())
        for (const auto& name : f.format.counts)
            if (e.is(name)) return &f.format.counts;
    return nullptr;
}

std::vector<NodePtr> childrenOf(Node& n) {
    std::vector<NodePtr> out(n.childNodes().begin(), n.childNodes().end());
    for (auto& c : out) c->remove();
    return out;
}

bool isList(const Node& n) {
    return n.isElement() && isNamed(static_cast<const Element&>(n), {"ul", "ol"});
}

// Something shows (text, a picture, a line break...) on the caret's line between the two points
// of `block`, read from the caret (`from` when `forward`, else `to`) up to the first block.
bool showsOnLine(Element& block, const BoundaryPoint& from, const BoundaryPoint& to, bool forward) {
    auto doc = block.ownerDocument();
    if (!doc) return false;
    Range between;
    between.set(from, to);
    std::vector<NodePtr> nodes = cloneContents(between);
    if (!forward) std::reverse(nodes.begin(), nodes.end());
    ElementPtr holder = doc->createElement("div");
    for (const auto& n : nodes) {
        if (isBlockNode(*n)) break;
        holder->appendChild(n);
    }
    return !showsNothing(*holder);
}

// Where typing goes on after the node: at the end of its last text, inside the inline elements
// and blocks that end with it, as after typing that text. A table is left whole: the caret goes
// after it (where the table command looks for the table it inserted).
BoundaryPoint endInside(Node& node) {
    auto entered = [](const Node& n) {
        return n.isElement() && !isAtom(static_cast<const Element&>(n)) && !static_cast<const Element&>(n).is("table");
    };
    Node* n = &node;
    while (entered(*n) && n->lastChild() && (entered(*n->lastChild()) || !n->lastChild()->isElement()))
        n = n->lastChild();
    if (n->isText()) return {n->self(), n->nodeLength()};
    if (!entered(*n)) return pointAfter(*n);
    if (n->lastChild()) return {n->self(), n->childNodes().size()};
    return {n->self(), 0};
}

// The inline format elements (not a link) between the point and `block`, outermost first.
std::vector<Element*> formatsAt(const BoundaryPoint& p, const Element& block) {
    std::vector<Element*> out;
    for (Node* n = p.node->isElement() ? p.node.get() : p.node->parentNode(); n && n != &block; n = n->parentNode()) {
        if (!n->isElement()) continue;
        auto& e = static_cast<Element&>(*n);
        bool format = isNamed(e, {"font", "span"});
        for (const auto& f : inlineFormats())
            for (const auto& name : f.format.counts) format = format || e.is(name);
        if (format) out.insert(out.begin(), &e);
    }
    return out;
}

// A line of a pasted text between the first and the last: a block of the kind of `paragraph`, its
// attributes copied as splitting a block copies them, holding the line in copies of `formats`.
NodePtr lineLike(Element& paragraph, const std::vector<Element*>& formats, Node& line) {
    auto block = std::static_pointer_cast<Element>(paragraph.cloneNode(false));
    Node* into = block.get();
    for (Element* f : formats) {
        NodePtr copy = f->cloneNode(false);
        into->appendChild(copy);
        into = copy.get();
    }
    line.moveChildrenTo(0, *into);
    return block;
}

// The elements of the fragment that make a format (or a link) of their own: each is taken out,
// once the fragment is in, where it stands inside another of its kind.
std::vector<ElementPtr> formatElementsOf(const std::vector<NodePtr>& nodes) {
    std::vector<ElementPtr> out;
    for (const auto& top : nodes)
        for (Node* n = top.get(); n; n = n->nextInTree(top.get()))
            if (n->isElement() && sameKindNames(static_cast<Element&>(*n)))
                out.push_back(std::static_pointer_cast<Element>(n->self()));
    return out;
}

// A pasted element inside one of its own kind (bold in bold, a link in a link) shows nothing of
// its own: it goes, its content staying, and the range keeps its place in that content.
void unnestSameKind(Range& r, const std::vector<ElementPtr>& elements) {
    for (const auto& e : elements) {
        Node* parent = e->parentNode();
        const std::vector<std::string>* names = sameKindNames(*e);
        if (!parent || !names) continue;
        if (!(e->is("a") ? ancestorNamed(e.get(), {"a"}) != nullptr : inFormat(parent, InlineFormat{"", *names}))) continue;
        const std::size_t at = e->indexInParent();
        std::optional<BoundaryPoint> start, end;
        if (r.start.node == e) start = BoundaryPoint{parent->self(), at + r.start.offset};
        if (r.end.node == e) end = BoundaryPoint{parent->self(), at + r.end.offset};
        unwrap(*e);
        if (start) r.start = *start;
        if (end) r.end = *end;
    }
}

void insertFragmentHere(Range& r, const std::vector<NodePtr>& given, bool lines);

// The parts of a table and of a list that come without it go into one of their own: cells into
// a row of a table, rows into a table, items and terms into a list, so that none stands outside
// its parent and no row of the page gains cells.
std::vector<NodePtr> withTheirParents(Document& d, const std::vector<NodePtr>& nodes, const Range& at) {
    auto named = [](const Node& n, std::initializer_list<std::string_view> names) {
        return n.isElement() && isNamed(static_cast<const Element&>(n), names);
    };
    const bool inList = ancestorNamed(at.start.node.get(), {"ul", "ol", "menu", "dir"}) != nullptr;
    const bool inDefinitions = ancestorNamed(at.start.node.get(), {"dl"}) != nullptr;
    // The parent each kind of part goes into, or none.
    auto parentFor = [&](const Node& n) -> const char* {
        if (named(n, {"td", "th"})) return "tr";
        if (named(n, {"tr"})) return "tbody";
        if (named(n, {"tbody", "thead", "tfoot", "caption"})) return "table";
        if (named(n, {"li"}) && !inList) return "ul";
        if (named(n, {"dt", "dd"}) && !inDefinitions) return "dl";
        return nullptr;
    };
    std::vector<NodePtr> parts = nodes;
    for (bool again = true; again;) {
        again = false;
        std::vector<NodePtr> wrapped;
        ElementPtr parent;
        for (const NodePtr& n : parts) {
            const char* name = parentFor(*n);
            // (White space between the parts goes with them.)
            if (!name && parent && n->isText() &&
                static_cast<const Text&>(*n).data().find_first_not_of(" \t\r\n") == std::string::npos)
                continue;
            if (!name) {
                parent = nullptr;
                wrapped.push_back(n);
                continue;
            }
            if (!parent || !parent->is(name)) {
                parent = d.createElement(name);
                wrapped.push_back(parent);
                again = true;
            }
            parent->appendChild(n);
        }
        parts = std::move(wrapped);
    }
    return parts;
}

}  // namespace

void insertFragment(Range& r, const std::vector<NodePtr>& given, bool lines) {
    keepIslandsWhole(r);
    const std::vector<NodePtr> whole =
        r.start.node && r.start.node->ownerDocument() ? withTheirParents(*r.start.node->ownerDocument(), given, r) : given;
    const std::vector<ElementPtr> formats = formatElementsOf(whole);
    insertFragmentHere(r, whole, lines);
    unnestSameKind(r, formats);
}

namespace {

void insertFragmentHere(Range& r, const std::vector<NodePtr>& given, bool lines) {
    std::vector<NodePtr> nodes = given;
    const bool blocks = std::any_of(nodes.begin(), nodes.end(), [](const NodePtr& n) { return isBlockNode(*n); });
    // Blocks put in over a selection from one block into the next go between the two, which stay
    // apart, the second keeping its kind; so does anything over two list items. Inline content, a
    // lone paragraph's or a text's lines join the two blocks, as typing over the selection does.
    Element* startLine = r.collapsed() ? nullptr : lineBlockOf(r.start.node.get());
    Element* endLine = r.collapsed() ? nullptr : lineBlockOf(r.end.node.get());
    const bool inlineOnly = !blocks || lines || (nodes.size() == 1 && joinsParagraph(*nodes.front()));
    const bool apart = startLine && endLine && startLine != endLine && !startLine->contains(endLine) &&
                       !endLine->contains(startLine) && (!inlineOnly || (startLine->is("li") && endLine->is("li")));
    NodePtr keepRest = apart ? endLine->self() : nullptr;
    deleteContents(r, !apart);
    Element* rest = apart && endLine->parentNode() ? endLine : nullptr;
    takePlaceholder(r);
    Element* paragraph = blocks ? paragraphOf(r.start.node.get()) : nullptr;
    if (paragraph && !paragraph->parentNode()) paragraph = nullptr;
    // A text's lines put into the body's bare text make paragraphs of that text and of each line,
    // as Enter there does.
    if (lines && blocks && !paragraph)
        if (Element* at = lineBlockOf(r.start.node.get()); at && at->is("body"))
            if (auto doc = at->ownerDocument())
                if (auto made = paragraphsOf(*doc, r); !made.empty()) paragraph = made.front();
    // Into a list item, pasted lists give their items to its list; any other block stays inside
    // the item, which is not split around it (a block never stands in a list of its own).
    if (paragraph && paragraph->is("li") && !lines) {
        // Items copied out of a list come without it: they are items of this list as well.
        auto isItem = [](const Node& n) { return n.isElement() && static_cast<const Element&>(n).is("li"); };
        const bool lists = std::any_of(nodes.begin(), nodes.end(), [&](const NodePtr& n) { return isList(*n) || isItem(*n); });
        const bool others = std::any_of(nodes.begin(), nodes.end(), [&](const NodePtr& n) {
            return isBlockNode(*n) && !isList(*n) && !isItem(*n) && !joinsParagraph(*n);
        });
        if (lists && !others) {
            std::vector<NodePtr> items;
            for (const auto& n : nodes) {
                if (!isList(*n)) items.push_back(n);
                else
                    for (const auto& item : childrenOf(*n)) items.push_back(item);
            }
            nodes = std::move(items);
        } else {
            paragraph = nullptr;
        }
    }
    Element* line = paragraph ? paragraph : lineBlockOf(r.start.node.get());
    // The second block of the selection, left with nothing to show, goes; a space the deletion
    // left at the start of its line shows, as after Delete.
    auto dropEmptyRest = [&] {
        if (!rest || !rest->parentNode()) return;
        if (showsNothing(*rest)) {
            rest->remove();
            return;
        }
        Text* first = nextTextNode(rest, rest);
        if (first && !first->data().empty() && first->data()[0] == ' ' && !showsOnLine(*rest, {rest->self(), 0}, {first->self(), 0}, false)) {
            std::size_t at = 0;
            spellSpacesAround(*first, at);
        }
    };
    if (!blocks || !line) {
        const BoundaryPoint after = insertNodesAt(r.start, nodes);
        dropEmptyRest();
        r.start = r.end = after;
        return;
    }
    // A first plain paragraph's content joins what stands before it on the line, and a last
    // one's what stands after; where nothing stands there it stays a paragraph of its own.
    const bool before = lines || showsOnLine(*line, {line->self(), 0}, r.start, false);
    const bool after = lines || (rest && paragraph ? !showsNothing(*rest)
                                                   : showsOnLine(*line, r.start, {line->self(), line->childNodes().size()}, true));
    std::vector<NodePtr> middle(nodes.begin(), nodes.end()), head, tail;
    while (!middle.empty() && !isBlockNode(*middle.front())) {
        head.push_back(middle.front());
        middle.erase(middle.begin());
    }
    // A lone paragraph joins the text at the caret; in a cell, an item or the body, where nothing
    // stands beside it, it goes in whole, its attributes kept (a word processor's list paragraph
    // that the cleaner turns into an item).
    const bool single = nodes.size() == 1 && (paragraph || after);
    if (head.empty() && !middle.empty() && joinsParagraph(*middle.front()) && (before || single)) {
        head = childrenOf(*middle.front());
        middle.erase(middle.begin());
    }
    while (!middle.empty() && !isBlockNode(*middle.back())) {
        tail.insert(tail.begin(), middle.back());
        middle.pop_back();
    }
    if (tail.empty() && !middle.empty() && joinsParagraph(*middle.back()) && after) {
        tail = childrenOf(*middle.back());
        middle.pop_back();
    }
    if (!paragraph) {
        // In a cell or an item the pasted blocks stand where the caret is; two joined
        // paragraphs with nothing between keep their lines apart by a line break.
        std::vector<NodePtr> all = head;
        auto doc = line->ownerDocument();
        if (lines && doc) {
            // A text's lines stay lines of the cell's text, a line break between each two (an
            // empty line is the break alone).
            auto lineOf = [](std::vector<NodePtr> content) {
                content.erase(std::remove_if(content.begin(), content.end(),
                                             [](const NodePtr& c) { return c->isElement() && static_cast<Element&>(*c).is("br"); }),
                              content.end());
                return content;
            };
            ElementPtr lastBreak;
            for (const auto& n : middle) {
                all.push_back(lastBreak = doc->createElement("br"));
                for (const auto& c : lineOf(childrenOf(*n))) all.push_back(c);
            }
            all.push_back(lastBreak = doc->createElement("br"));
            for (const auto& c : lineOf(tail)) all.push_back(c);
            insertNodesAt(r.start, all);
            keepBreakShown(*lastBreak);
            r.start = r.end = all.back() == lastBreak ? pointAfter(*lastBreak) : endInside(*all.back());
            return;
        }
        if (!head.empty() && middle.empty() && !tail.empty() && doc) all.push_back(doc->createElement("br"));
        all.insert(all.end(), middle.begin(), middle.end());
        all.insert(all.end(), tail.begin(), tail.end());
        insertNodesAt(r.start, all);
        dropEmptyRest();
        r.start = r.end = all.empty() ? r.start : endInside(*all.back());
        return;
    }
    NodePtr keep = paragraph->self();
    // A text's lines take the kind of the line they go into and the formats at the caret, as
    // its first and last lines do by joining it.
    const std::vector<Element*> formats = lines ? formatsAt(r.start, *paragraph) : std::vector<Element*>{};
    if (lines)
        for (auto& n : middle)
            if (n->isElement() && static_cast<Element&>(*n).is("p")) n = lineLike(*paragraph, formats, *n);
    const BoundaryPoint at = insertNodesAt(r.start, head);
    if (middle.empty() && tail.empty()) {
        dropEmptyRest();
        r.start = r.end = at;
        return;
    }
    ElementPtr second = rest ? std::static_pointer_cast<Element>(rest->self()) : splitAt(*paragraph, at);
    if (!second) {
        std::vector<NodePtr> rest = middle;
        rest.insert(rest.end(), tail.begin(), tail.end());
        insertNodesAt(at, rest);
        r.start = r.end = endInside(*rest.back());
        return;
    }
    Node* parent = second->parentNode();
    for (const auto& n : middle) parent->insertBefore(n, second.get());
    // The last line goes inside the copies of the formats the second part begins with.
    Node* into = second.get();
    for (Element* f : formats)
        if (into->firstChild() && into->firstChild()->isElement() && static_cast<Element*>(into->firstChild())->is(f->localName()))
            into = into->firstChild();
    Node* ref = into->firstChild();
    NodePtr keepRef = ref ? ref->self() : nullptr;
    const bool restShows = !showsNothing(*second);
    for (const auto& n : tail) into->insertBefore(n, ref);
    if (lines && tail.size() == 1 && tail.front()->isElement() && static_cast<Element&>(*tail.front()).is("br") && restShows) {
        // A text that ends with a line's end: the line after it is the rest of the caret's line,
        // which needs no break to show, and the caret goes on at its start.
        tail.front()->remove();
        tail.clear();
        if (showsNothing(*paragraph)) keepLineShown(*paragraph);
        dropEmptyRest();
        r.start = r.end = ref->isText() ? BoundaryPoint{ref->self(), 0} : BoundaryPoint{into->self(), 0};
        return;
    }
    // The caret goes on after what was pasted; a part left with nothing to show goes: the paste
    // made no empty paragraph.
    // (A text's lines are lines however empty: each keeps its line shown.)
    if (lines) keepLineShown(*second);
    else if (showsNothing(*second)) second->remove();
    if (second->parentNode()) dropEmptyRest();
    const BoundaryPoint place = pointBefore(*paragraph);
    if (showsNothing(*paragraph)) {
        if (lines) keepLineShown(*paragraph);
        else paragraph->remove();
    } else if (!middle.empty()) {
        // A space left at the end of the line before the pasted blocks shows too.
        Text* last = nullptr;
        for (Node* n = paragraph->lastChild(); n && !last; n = n->lastChild())
            if (n->isText()) last = static_cast<Text*>(n);
        if (last && !last->data().empty() && last->data().back() == ' ') {
            std::size_t at = last->length();
            spellSpacesAround(*last, at);
        }
    }
    // A last line that showed nothing (markup of its own alone) went with the part it went into:
    // the caret goes after what stays of the paste.
    if (!tail.empty() && second->parentNode()) r.start = r.end = endInside(*tail.back());
    else if (!middle.empty()) r.start = r.end = endInside(*middle.back());
    else r.start = r.end = paragraph->parentNode() ? endInside(*paragraph) : place;
}

}  // namespace
}  // namespace platform::dom
