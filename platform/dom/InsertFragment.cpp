// InsertFragment.cpp - a pasted or inserted fragment put in at a range, blocks and all.
#include <algorithm>

#include "platform/dom/Document.h"
#include "platform/dom/ElementInfo.h"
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

std::vector<NodePtr> childrenOf(Node& n) {
    std::vector<NodePtr> out(n.childNodes().begin(), n.childNodes().end());
    for (auto& c : out) c->remove();
    return out;
}

}  // namespace

void insertFragment(Range& r, const std::vector<NodePtr>& nodes) {
    deleteContents(r);
    takePlaceholder(r);
    Element* paragraph = std::any_of(nodes.begin(), nodes.end(), [](const NodePtr& n) { return isBlockNode(*n); })
                             ? paragraphOf(r.start.node.get())
                             : nullptr;
    if (!paragraph || !paragraph->parentNode()) {
        const BoundaryPoint after = insertNodesAt(r.start, nodes);
        r.start = r.end = after;
        return;
    }
    NodePtr keep = paragraph->self();
    // What comes before the first block, or the first block's content when it is a plain
    // paragraph, joins the paragraph at the range; what comes after the last, or the last one's
    // content, joins the rest of it; the blocks between stand between the two parts.
    std::vector<NodePtr> middle(nodes.begin(), nodes.end()), head, tail;
    while (!middle.empty() && !isBlockNode(*middle.front())) {
        head.push_back(middle.front());
        middle.erase(middle.begin());
    }
    if (head.empty() && !middle.empty() && joinsParagraph(*middle.front())) {
        head = childrenOf(*middle.front());
        middle.erase(middle.begin());
    }
    while (!middle.empty() && !isBlockNode(*middle.back())) {
        tail.insert(tail.begin(), middle.back());
        middle.pop_back();
    }
    if (tail.empty() && !middle.empty() && joinsParagraph(*middle.back())) {
        tail = childrenOf(*middle.back());
        middle.pop_back();
    }
    const BoundaryPoint at = insertNodesAt(r.start, head);
    if (middle.empty() && tail.empty()) {
        r.start = r.end = at;
        return;
    }
    ElementPtr second = splitAt(*paragraph, at);
    if (!second) {
        std::vector<NodePtr> rest = middle;
        rest.insert(rest.end(), tail.begin(), tail.end());
        const BoundaryPoint after = insertNodesAt(at, rest);
        r.start = r.end = after;
        return;
    }
    Node* parent = second->parentNode();
    for (const auto& n : middle) parent->insertBefore(n, second.get());
    Node* ref = second->firstChild();
    NodePtr keepRef = ref ? ref->self() : nullptr;
    for (const auto& n : tail) second->insertBefore(n, ref);
    // A part left with nothing to show goes: the paste made no empty paragraph.
    BoundaryPoint caret = tail.empty() ? BoundaryPoint{second, 0} : pointAfter(*tail.back());
    if (showsNothing(*second)) {
        caret = pointAfter(middle.empty() ? static_cast<Node&>(*paragraph) : *middle.back());
        second->remove();
    }
    if (showsNothing(*paragraph)) {
        if (caret.node.get() == parent && caret.offset > paragraph->indexInParent()) --caret.offset;
        paragraph->remove();
    }
    r.start = r.end = caret;
}

}  // namespace platform::dom
