// RangeEdit.cpp - range content, insertion and character walks.
#include "platform/dom/RangeEdit.h"

#include <algorithm>
#include <optional>

#include "platform/dom/Document.h"
#include "platform/dom/ElementInfo.h"
#include "platform/dom/Islands.h"
#include "platform/dom/Placeholders.h"
#include "platform/vb/Utf8.h"

namespace platform::dom {
namespace utf8 = platform::vb::utf8;
namespace {

bool isCharData(const Node& n) {
    return n.nodeType() == NodeType::Text || n.nodeType() == NodeType::Comment ||
           n.nodeType() == NodeType::ProcessingInstruction || n.nodeType() == NodeType::DocumentType;
}

NodePtr cloneCut(const Node& node, std::size_t from, std::size_t to) {
    auto& cd = static_cast<const CharacterData&>(node);
    NodePtr copy = node.cloneNode(false);
    static_cast<CharacterData&>(*copy).setData(cd.substringData(from, to - from));
    return copy;
}

NodePtr clonePart(const RangePart& part) {
    switch (part.kind) {
    case RangePart::Kind::Whole:
        return part.node->cloneNode(true);
    case RangePart::Kind::Cut:
        return cloneCut(*part.node, part.from, part.to);
    case RangePart::Kind::Entered:
        break;
    }
    NodePtr shell = part.node->cloneNode(false);
    for (const auto& inner : rangeParts(part.inside)) shell->appendChild(clonePart(inner));
    return shell;
}

bool isBlockElement(const Node* n) {
    if (!n || !n->isElement()) return false;
    auto& e = static_cast<const Element&>(*n);
    return e.is("p") || e.is("div") || e.is("li") || e.is("pre") || e.is("address") || e.is("dt") || e.is("dd") ||
           (e.localName().size() == 2 && e.localName()[0] == 'h' && e.localName()[1] >= '1' &&
            e.localName()[1] <= '6');
}

// A block a deletion that begins right before it begins inside: a line's block, or one that holds
// blocks (a list, a quotation); never a table or a rule, which a deletion takes whole.
bool isEnteredBlock(const Node* n) {
    if (isBlockElement(n)) return true;
    if (!n || !n->isElement()) return false;
    auto& e = static_cast<const Element&>(*n);
    return info::isBlock(e.localName()) && !e.is("table") && !e.is("hr");
}

Element* blockOf(Node* n) {
    for (; n; n = n->parentNode())
        if (isBlockElement(n)) return static_cast<Element*>(n);
        else if (n->isElement() && (static_cast<Element*>(n)->is("td") || static_cast<Element*>(n)->is("th") ||
                                    static_cast<Element*>(n)->is("body")))
            return nullptr;
    return nullptr;
}

// The blocks around a joined block's place (a list, a quotation) that the deletion left showing
// nothing go with it, up to the block the deletion began in: a page shows no line for them, yet a
// caret key could go into one, and what is typed there would land in a list no one sees. A cell
// and the body stay.
void removeEmptied(Node* around, const Element& startBlock) {
    while (around && around->isElement() && around->parentNode() && !around->contains(&startBlock)) {
        auto* e = static_cast<Element*>(around);
        // (A table and an hr show something of their own.)
        if (!info::isBlock(e->localName()) || e->is("table") || e->is("hr") || !showsNothing(*e)) return;
        Node* up = e->parentNode();
        e->remove();
        around = up;
    }
}

}  // namespace

BoundaryPoint deletionStart(const Range& range, Element** block) {
    BoundaryPoint at = range.start;
    while (at.node && at.node->isElement() && at.offset < at.node->childNodes().size()) {
        Node* next = at.node->childNodes()[at.offset].get();
        if (!isEnteredBlock(next) || comparePoints(BoundaryPoint{next->self(), 0}, range.end) >= 0) break;
        if (block) *block = static_cast<Element*>(next);
        at = {next->self(), 0};
    }
    return at;
}

std::vector<RangePart> rangeParts(const Range& range) {
    std::vector<RangePart> out;
    const BoundaryPoint& s = range.start;
    const BoundaryPoint& e = range.end;
    if (!s.node || !e.node || range.collapsed()) return out;
    if (s.node == e.node && isCharData(*s.node)) {
        out.push_back({RangePart::Kind::Cut, s.node.get(), s.offset, e.offset, {}});
        return out;
    }
    Node* common = range.commonAncestor();
    if (!common) return out;
    // Only the children from the one holding the start to the one holding the end can meet the
    // range; a word's range in a long page must not look at every paragraph of it.
    auto childOf = [common](const Node* n) {
        while (n && n->parentNode() != common) n = n->parentNode();
        return n;
    };
    const auto& children = common->childNodes();
    std::size_t first = 0, last = children.empty() ? 0 : children.size() - 1;
    if (s.node.get() == common) first = s.offset;
    else if (const Node* c = childOf(s.node.get())) first = c->indexInParent();
    if (e.node.get() == common) last = e.offset == 0 ? 0 : e.offset - 1;
    else if (const Node* c = childOf(e.node.get())) last = c->indexInParent();
    if (first <= last) out.reserve(std::min<std::size_t>(last - first + 1, 16));
    for (std::size_t i = first; i < children.size() && i <= last; ++i) {
        const auto& child = children[i];
        if (!range.intersectsNode(*child)) continue;
        bool hasStart = child->contains(s.node.get());
        bool hasEnd = child->contains(e.node.get());
        if (!hasStart && !hasEnd) {
            if (range.containsNode(*child)) out.push_back({RangePart::Kind::Whole, child.get(), 0, 0, {}});
            continue;
        }
        if (isCharData(*child)) {
            std::size_t from = hasStart ? s.offset : 0;
            std::size_t to = hasEnd ? e.offset : child->nodeLength();
            if (to > from) out.push_back({RangePart::Kind::Cut, child.get(), from, to, {}});
            continue;
        }
        Range inside;
        inside.start = hasStart ? s : BoundaryPoint{child, 0};
        inside.end = hasEnd ? e : BoundaryPoint{child, child->nodeLength()};
        out.push_back({RangePart::Kind::Entered, child.get(), 0, 0, std::move(inside)});
    }
    return out;
}

std::vector<NodePtr> cloneContents(const Range& range) {
    std::vector<NodePtr> out;
    for (const auto& part : rangeParts(range)) out.push_back(clonePart(part));
    return out;
}

void deleteContents(Range& range, bool mergeBlocks) {
    if (range.collapsed() || !range.start.node || !range.end.node) return;
    // What the writer may not edit goes whole or not at all.
    keepIslandsWhole(range);
    auto document = range.start.node->ownerDocument();
    std::optional<Document::Batch> batch;
    if (document) batch.emplace(*document);
    // A range that begins right before a block (as Select All's does) begins at that block's start,
    // inside a list's first item or a quotation's first block: the block loses its content but
    // stays, as the engine keeps the block a deletion begins in, and what is typed or put in next
    // takes its kind.
    Element* kept = nullptr;
    range.start = deletionStart(range, &kept);
    BoundaryPoint s = range.start, e = range.end;
    Element* startBlock = blockOf(s.node.get());
    Element* endBlock = blockOf(e.node.get());
    if (s.node == e.node && isCharData(*s.node)) {
        static_cast<CharacterData&>(*s.node).deleteData(s.offset, e.offset - s.offset);
        range.collapse(true);
        return;
    }
    // Nodes wholly inside the range whose parent is not. The walk begins at the common ancestor's
    // child that holds the start and ends at the first node past the end: the nodes before and
    // after are outside the range, and on a long page they are most of it.
    std::vector<NodePtr> doomed;
    Node* common = range.commonAncestor();
    Node* first = nullptr;
    if (common == s.node.get()) {
        first = s.offset < common->childNodes().size() ? common->childNodes()[s.offset].get() : nullptr;
    } else if (common) {
        first = s.node.get();
        while (first && first->parentNode() != common) first = first->parentNode();
    }
    // A cell the range holds whole, in a row it does not, loses its content and stays: the rows
    // keep their cells, as the engine keeps them (a row held whole goes).
    for (Node* n = first; n;) {
        if (range.containsNode(*n) && n->isElement() && isNamed(static_cast<Element&>(*n), {"td", "th", "caption"})) {
            for (const auto& c : n->childNodes()) doomed.push_back(c);
            n = n->nextSkippingChildren(common);
        } else if (range.containsNode(*n)) {
            doomed.push_back(n->shared_from_this());
            n = n->nextSkippingChildren(common);
        } else if (comparePoints(pointBefore(*n), e) >= 0) {
            break;
        } else {
            n = n->nextInTree(common);
        }
    }
    // The elements that hold the end, up to the common ancestor: those the deletion leaves with
    // nothing to show go after it (an emptied list, a quotation), so that no caret can go into
    // what the page shows no line of.
    std::vector<NodePtr> endHolders;
    for (Node* n = e.node->isElement() ? e.node.get() : e.node->parentNode(); n && n != common; n = n->parentNode())
        endHolders.push_back(n->self());
    if (isCharData(*s.node)) {
        auto& cd = static_cast<CharacterData&>(*s.node);
        cd.deleteData(s.offset, cd.length() - s.offset);
    }
    if (isCharData(*e.node)) static_cast<CharacterData&>(*e.node).deleteData(0, e.offset);
    for (auto& n : doomed) n->remove();
    range.collapse(true);
    if (mergeBlocks && startBlock && endBlock && startBlock != endBlock && startBlock->parentNode() &&
        endBlock->parentNode() && !startBlock->contains(endBlock) && !endBlock->contains(startBlock)) {
        NodePtr keep = endBlock->shared_from_this();
        Node* around = endBlock->parentNode();
        endBlock->moveChildrenTo(0, *startBlock);
        endBlock->remove();
        removeEmptied(around, *startBlock);
    } else if (mergeBlocks && startBlock && endBlock && startBlock != endBlock && endBlock->parentNode() &&
               startBlock->contains(endBlock)) {
        // The end in a block nested in the start's (an item of a list inside the item): what is
        // left of its line joins the start's line at the caret, and a list it leaves empty goes.
        NodePtr keep = endBlock->shared_from_this();
        std::vector<NodePtr> rest(endBlock->childNodes().begin(), endBlock->childNodes().end());
        for (auto& n : rest) n->remove();
        Node* list = endBlock->parentNode();
        endBlock->remove();
        // After the start's own content (outside its inline elements, as a join of two blocks
        // appends), so that the nested line keeps its formats.
        BoundaryPoint at = range.start;
        if (at.node.get() != startBlock) {
            Node* top = at.node.get();
            while (top->parentNode() != startBlock) top = top->parentNode();
            at = pointAfter(*top);
        }
        insertNodesAt(at, rest);
        while (list && list != startBlock && list->isElement() && list->parentNode() &&
               (static_cast<Element*>(list)->is("ul") || static_cast<Element*>(list)->is("ol")) && showsNothing(*list)) {
            Node* up = list->parentNode();
            list->remove();
            list = up;
        }
    }
    for (const NodePtr& n : endHolders) {
        if (!n->parentNode() || !n->isElement() || n->contains(range.start.node.get())) continue;
        auto& e = static_cast<Element&>(*n);
        if (isNamed(e, {"body", "html", "td", "th", "tr", "tbody", "thead", "tfoot", "table", "caption"}) ||
            !showsNothing(e))
            break;
        e.remove();
    }
    if (kept && kept->parentNode()) keepLineShown(*kept);
    // A deletion that leaves the page nothing at all (a page that began with a table, all of it
    // selected) leaves it an empty paragraph at the caret: what is typed next stands in a block,
    // as on a page emptied of its paragraphs' text.
    Node* at = range.start.node.get();
    if (!kept && at && at->isElement() && static_cast<Element*>(at)->is("body") && document &&
        std::none_of(at->childNodes().begin(), at->childNodes().end(), [](const NodePtr& c) { return c->isElement(); }) &&
        showsNothing(*at)) {
        auto p = document->createElement("p");
        insertNodesAt(range.start, {p});
        keepLineShown(*p);
        range.start = range.end = {p, 0};
    }
}

BoundaryPoint insertNodesAt(const BoundaryPoint& given, const std::vector<NodePtr>& nodes) {
    const BoundaryPoint point = outsideIsland(given, true);
    Node* parent = point.node.get();
    Node* ref = nullptr;
    if (parent->isText()) {
        auto& text = static_cast<Text&>(*parent);
        Node* tp = text.parentNode();
        if (!tp) return point;
        if (point.offset == 0) {
            ref = &text;
        } else if (point.offset >= text.length()) {
            ref = text.nextSibling();
        } else {
            ref = text.splitText(point.offset).get();
        }
        parent = tp;
    } else if (isCharData(*parent)) {
        // A point inside a comment or kept markup: the nodes go right after it.
        Node* owner = parent->parentNode();
        if (!owner) return point;
        ref = parent->nextSibling();
        parent = owner;
    } else {
        ref = point.offset < parent->childNodes().size() ? parent->childNodes()[point.offset].get() : nullptr;
    }
    NodePtr refKeep = ref ? ref->shared_from_this() : nullptr;
    for (const auto& n : nodes) parent->insertBefore(n, ref);
    if (!nodes.empty()) return pointAfter(*nodes.back());
    return ref ? pointBefore(*ref) : BoundaryPoint{parent->shared_from_this(), parent->childNodes().size()};
}

bool isShownText(const Node& node) {
    if (!node.isText()) return false;
    for (const Node* p = node.parentNode(); p; p = p->parentNode())
        if (p->isElement()) {
            auto& e = static_cast<const Element&>(*p);
            if (e.is("script") || e.is("style") || e.is("title") || e.is("head") || e.is("xml")) return false;
        }
    return true;
}

Text* nextTextNode(const Node* from, const Node* root) {
    for (Node* n = from->nextInTree(root); n; n = n->nextInTree(root))
        if (isShownText(*n) && static_cast<Text*>(n)->length() > 0) return static_cast<Text*>(n);
    return nullptr;
}

Text* previousTextNode(const Node* from, const Node* root) {
    for (Node* n = from->previousInTree(); n && n != root && root->contains(n); n = n->previousInTree())
        if (isShownText(*n) && static_cast<Text*>(n)->length() > 0) return static_cast<Text*>(n);
    return nullptr;
}

namespace {
// The first shown text position at or after / at or before the point.
bool forwardText(BoundaryPoint& p, const Node& root) {
    if (p.node->isText() && p.offset < p.node->nodeLength()) return true;
    Node* from;
    if (p.node->isText() || !p.node->hasChildNodes()) from = p.node.get();
    else if (p.offset < p.node->childNodes().size()) {
        Node* c = p.node->childNodes()[p.offset].get();
        if (isShownText(*c) && c->nodeLength() > 0) {
            p = {c->shared_from_this(), 0};
            return true;
        }
        from = c;
    } else {
        from = p.node->lastChild();
        while (from->lastChild()) from = from->lastChild();
    }
    Text* t = nextTextNode(from, &root);
    if (!t) return false;
    p = {t->shared_from_this(), 0};
    return true;
}

bool backwardText(BoundaryPoint& p, const Node& root) {
    if (p.node->isText() && p.offset > 0) return true;
    Node* from;
    // A point inside a comment or kept markup counts as at that node.
    if (p.node->isText() || p.offset == 0 || p.node->childNodes().empty()) from = p.node.get();
    else {
        Node* c = p.node->childNodes()[std::min(p.offset, p.node->childNodes().size()) - 1].get();
        while (c->lastChild()) c = c->lastChild();
        if (isShownText(*c) && c->nodeLength() > 0) {
            p = {c->shared_from_this(), c->nodeLength()};
            return true;
        }
        from = c;
    }
    Text* t = previousTextNode(from, &root);
    if (!t) return false;
    p = {t->shared_from_this(), t->length()};
    return true;
}
}  // namespace

bool stepForwardAcross(BoundaryPoint& point, const Node& root) {
    BoundaryPoint p = point;
    if (!forwardText(p, root)) return false;
    std::size_t off = p.offset;
    utf8::next(static_cast<Text&>(*p.node).data(), off);
    p.offset = off;
    point = p;
    return true;
}

bool stepBackwardAcross(BoundaryPoint& point, const Node& root) {
    BoundaryPoint p = point;
    if (!backwardText(p, root)) return false;
    p.offset = previousCharStart(static_cast<Text&>(*p.node).data(), p.offset);
    point = p;
    return true;
}

char32_t charAfterAcross(const BoundaryPoint& point, const Node& root) {
    BoundaryPoint p = point;
    if (!forwardText(p, root)) return 0;
    std::size_t off = p.offset;
    return utf8::next(static_cast<Text&>(*p.node).data(), off);
}

char32_t charBeforeAcross(const BoundaryPoint& point, const Node& root) {
    BoundaryPoint p = point;
    if (!stepBackward(p, root)) return 0;
    return charAfter(p, root);
}

std::optional<WordInText> wordInText(const std::string& data, std::size_t at) {
    if (at >= data.size()) return std::nullopt;
    std::size_t p = at, after = at;
    char32_t c = nextChar(data, after);
    if (c == 0) return std::nullopt;
    // Inside the text no line ends between two of its characters: only its end stops the word.
    if (isWordChar(c)) {
        do {
            p = after;
            if (p == data.size()) return std::nullopt;
            c = nextChar(data, after);
        } while (isWordChar(c));
    } else if (!isSpaceChar(c)) {
        p = after;
    }
    const std::size_t wordEnd = p;
    for (after = p; p < data.size() && isSpaceChar(nextChar(data, after)); after = p) p = after;
    if (p == data.size()) return std::nullopt;
    return WordInText{wordEnd, p};
}

namespace {
// The offset of the first character of the data at or after `at` that is not a blank; the size
// where only blanks follow.
std::size_t blanksEnd(const std::string& data, std::size_t at) {
    for (std::size_t next = at; at < data.size(); at = next)
        if (!isSpaceChar(nextChar(data, next))) break;
    return at;
}
}  // namespace

std::optional<BoundaryPoint> afterBlanks(const BoundaryPoint& point, const Node& root) {
    if (!point.node || !point.node->isText()) return std::nullopt;
    const std::string& own = static_cast<const Text&>(*point.node).data();
    if (const std::size_t end = blanksEnd(own, std::min(point.offset, own.size())); end < own.size())
        return BoundaryPoint{point.node, end};
    for (Node* n = point.node->nextInTree(&root); n; n = n->nextInTree(&root)) {
        if (n->isElement()) continue;
        if (!n->isText()) return std::nullopt;
        const std::string& data = static_cast<const Text&>(*n).data();
        const std::size_t at = blanksEnd(data, 0);
        if (at == data.size()) continue;
        // (Characters that are not shown are not stepped over, and may still be read.)
        if (!isShownText(*n)) return std::nullopt;
        return BoundaryPoint{n->self(), at};
    }
    return std::nullopt;
}

Element* elementOf(Node* node) {
    for (; node; node = node->parentNode())
        if (node->isElement()) return static_cast<Element*>(node);
    return nullptr;
}

std::vector<std::shared_ptr<Text>> splitTextsInRange(Range& range) {
    std::vector<std::shared_ptr<Text>> out;
    if (range.collapsed() || !range.start.node) return out;
    if (range.start.node->isText() && range.start.node == range.end.node) {
        auto text = std::static_pointer_cast<Text>(range.start.node);
        std::size_t s = range.start.offset, e = range.end.offset;
        if (e < text->length()) text->splitText(e);
        if (s > 0) text = text->splitText(s);
        range.start = {text, 0};
        range.end = {text, text->length()};
        out.push_back(text);
        return out;
    }
    if (range.end.node->isText() && range.end.offset > 0 && range.end.offset < range.end.node->nodeLength()) {
        auto t = std::static_pointer_cast<Text>(range.end.node);
        t->splitText(range.end.offset);
        range.end = {t, t->length()};
    }
    if (range.start.node->isText() && range.start.offset > 0) {
        auto t = std::static_pointer_cast<Text>(range.start.node);
        if (range.start.offset < t->length()) {
            auto rest = t->splitText(range.start.offset);
            range.start = {rest, 0};
        }
    }
    Node* common = range.commonAncestor();
    if (!common) return out;
    Node* root = common;
    for (Node* n = common; n; n = n->nextInTree(root)) {
        if (!n->isText() || !isShownText(*n) || islandAround(n)) continue;
        auto t = std::static_pointer_cast<Text>(n->shared_from_this());
        if (t->length() == 0) continue;
        BoundaryPoint a{t, 0}, b{t, t->length()};
        if (comparePoints(range.start, a) <= 0 && comparePoints(b, range.end) <= 0) out.push_back(t);
    }
    return out;
}

}  // namespace platform::dom

namespace platform::dom {

ElementPtr splitAt(Element& ancestor, BoundaryPoint point) {
    // Only a point inside an element that has a parent can split it.
    if (!point.node || !ancestor.parentNode() || !ancestor.contains(point.node.get())) return nullptr;
    Node* node = point.node.get();
    std::size_t offset = point.offset;
    if (node->isText()) {
        auto& t = static_cast<Text&>(*node);
        std::size_t index = t.indexInParent();
        if (offset == 0) offset = index;
        else if (offset >= t.length()) offset = index + 1;
        else offset = t.splitText(offset)->indexInParent();
        node = t.parentNode();
    }
    const auto document = ancestor.ownerDocument();
    while (node && node->parentNode()) {
        // The ranges' points keep their order: one among the children that move goes with them
        // into the copy, one right after the node goes after the copy too (left where they were,
        // an end after the split's point would come before a start inside the moved children).
        std::vector<Document::HeldPoint> moving, after;
        if (document) {
            for (const auto& held : document->pointsIn(*node))
                if (held.offset > offset) moving.push_back(held);
            for (const auto& held : document->pointsIn(*node->parentNode()))
                if (held.offset == node->indexInParent() + 1) after.push_back(held);
        }
        NodePtr copy = node->cloneNode(false);
        node->moveChildrenTo(offset, *copy);
        node->parentNode()->insertBefore(copy, node->nextSibling());
        for (const auto& held : moving) held.point() = {copy, held.offset - offset};
        for (const auto& held : after) held.point().offset = copy->indexInParent() + 1;
        if (node == &ancestor) return std::static_pointer_cast<Element>(copy);
        offset = node->indexInParent() + 1;
        node = node->parentNode();
    }
    return nullptr;
}

void unwrap(Element& element) { element.replaceByChildren(); }

bool isNamed(const Element& e, std::initializer_list<std::string_view> names) {
    for (auto name : names)
        if (e.is(name)) return true;
    return false;
}

Element* ancestorNamed(Node* node, std::initializer_list<std::string_view> names) {
    for (Node* n = node ? node->parentNode() : nullptr; n && n->isElement(); n = n->parentNode()) {
        auto* e = static_cast<Element*>(n);
        if (e->is("body") || e->is("html")) return nullptr;
        if (isNamed(*e, names)) return e;
    }
    return nullptr;
}

}  // namespace platform::dom
