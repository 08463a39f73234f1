// Marked.h - the tests' bodies with the selection marked: "|" at a caret, "[" and "]" around a
// selection, read into a component and written back from one.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "platform/dom/EditingComponent.h"
#include "platform/dom/Selection.h"

namespace platform::dom::testing {

// The body's markup with "|" at a caret, or "[" and "]" around a selection, written into a copy.
inline std::string marked(Document& d) {
    Element& body = *d.body();
    auto pathOf = [&](const BoundaryPoint& p) {
        std::vector<std::size_t> path;
        for (Node* n = p.node.get(); n && n != &body; n = n->parentNode()) path.insert(path.begin(), n->indexInParent());
        return path;
    };
    NodePtr copy = body.cloneNode(true);
    auto mark = [&](const BoundaryPoint& p, const char* text) {
        Node* n = copy.get();
        for (std::size_t i : pathOf(p)) n = n->childNodes()[i].get();
        if (n->isText()) {
            auto& t = static_cast<Text&>(*n);
            t.setData(t.data().substr(0, p.offset) + text + t.data().substr(p.offset));
        } else {
            Node* ref = p.offset < n->childNodes().size() ? n->childNodes()[p.offset].get() : nullptr;
            n->insertBefore(d.createTextNode(text), ref);
        }
    };
    Range& r = d.selection().range();
    if (r.collapsed()) {
        mark(r.start, "|");
    } else {
        mark(r.end, "]");
        mark(r.start, "[");
    }
    return static_cast<Element&>(*copy).innerHTML();
}

// Reads a body with "|" at the caret or "[" and "]" around the selection: each inside a text, or
// a text of its own standing for a point between nodes.
inline void load(EditingComponent& c, const std::string& body) {
    c.setDocumentHTML("<HTML><BODY>" + body + "</BODY></HTML>");
    Document& d = *c.DOM();
    std::map<char, BoundaryPoint> marks;
    std::vector<NodePtr> texts;
    for (Node* n = d.body(); n; n = n->nextInTree(d.body()))
        if (n->isText()) texts.push_back(n->self());
    for (const NodePtr& n : texts) {
        auto& t = static_cast<Text&>(*n);
        for (std::size_t at; (at = t.data().find_first_of("|[]")) != std::string::npos;) {
            marks[t.data()[at]] = {n, at};
            t.setData(t.data().substr(0, at) + t.data().substr(at + 1));
        }
        if (t.data().empty() && t.parentNode()) {
            Node* parent = t.parentNode();
            const std::size_t index = t.indexInParent();
            for (auto& [k, p] : marks)
                if (p.node == n) p = {parent->self(), index};
            t.remove();
        }
    }
    if (marks.count('|')) d.selection().setRange(marks['|'], marks['|']);
    else if (marks.count('[') && marks.count(']')) d.selection().setRange(marks['['], marks[']']);
}

}  // namespace platform::dom::testing
