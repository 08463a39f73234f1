// Replay.h - what a view does with a mutation log's take, on a copy of the body made by
// cloneNode: the tests' and the fuzz target's check that the operations describe the changes.
#pragma once

#include <string>
#include <vector>

#include "platform/dom/Document.h"
#include "platform/dom/MutationLog.h"
#include "platform/vb/Utf8.h"

namespace platform::dom::testing {

// The byte offset `units` UTF-16 units into s.
inline std::size_t bytesOfUnits(const std::string& s, std::size_t units) {
    std::size_t i = 0, n = 0;
    while (i < s.size() && n < units) n += platform::vb::utf8::next(s, i) >= 0x10000 ? 2 : 1;
    return i;
}

// Replays the operations on `copy`; false where one names a node or child the copy does not hold.
inline bool replay(Document& d, Node& copy, const MutationLog::Changes& changes) {
    for (const auto& op : changes.operations) {
        Node* n = &copy;
        for (std::size_t i : op.path) {
            if (i >= n->childNodes().size()) return false;
            n = n->childNodes()[i].get();
        }
        switch (op.kind) {
        case MutationLog::Kind::Insert: {
            if (op.index > n->childNodes().size()) return false;
            NodePtr node = op.node ? op.node->cloneNode(true) : d.createTextNode("");
            n->insertBefore(node, op.index < n->childNodes().size() ? n->childNodes()[op.index].get() : nullptr);
            break;
        }
        case MutationLog::Kind::Remove:
            if (op.index >= n->childNodes().size()) return false;
            n->removeChild(n->childNodes()[op.index].get());
            break;
        case MutationLog::Kind::Text: {
            NodeType type = n->nodeType();
            if (type != NodeType::Text && type != NodeType::Comment && type != NodeType::ProcessingInstruction &&
                type != NodeType::DocumentType)
                return false;
            auto& t = static_cast<CharacterData&>(*n);
            std::size_t from = bytesOfUnits(t.data(), op.offset);
            std::size_t to = from + bytesOfUnits(t.data().substr(from), op.count);
            t.replaceData(from, to - from, op.text);
            break;
        }
        case MutationLog::Kind::Attributes: {
            if (!n->isElement()) return false;
            auto& e = static_cast<Element&>(*n);
            while (!e.attributes().empty()) e.removeAttribute(e.attributes().front().name);
            for (const auto& a : static_cast<const Element&>(*op.node).attributes()) e.setAttribute(a);
            break;
        }
        }
    }
    return true;
}

// True when the descendants of a and b are the same nodes (kinds, names as written, the reader's
// marks, attributes in order, character data), so that both write the same inner markup. It
// makes no strings, so a check after every edit stays cheap; where it says no, the markup decides.
inline bool sameDescendants(const Node& a, const Node& b) {
    const Node* x = a.firstChild();
    const Node* y = b.firstChild();
    if (!x || !y) return !x && !y;
    while (true) {
        if (x->nodeType() != y->nodeType() || x->childNodes().size() != y->childNodes().size()) return false;
        if (x->isElement()) {
            auto& e = static_cast<const Element&>(*x);
            auto& f = static_cast<const Element&>(*y);
            if (e.writtenName() != f.writtenName() || e.selfClosing() != f.selfClosing() ||
                e.beyondNesting() != f.beyondNesting() || e.attributes().size() != f.attributes().size())
                return false;
            for (std::size_t i = 0; i < e.attributes().size(); ++i) {
                const AttrView p = e.attributes()[i];
                const AttrView q = f.attributes()[i];
                if (p.name != q.name || p.value != q.value || p.quoting != q.quoting) return false;
            }
        } else if (x->nodeType() != NodeType::Document && x->nodeType() != NodeType::DocumentFragment &&
                   static_cast<const CharacterData&>(*x).data() != static_cast<const CharacterData&>(*y).data()) {
            return false;
        }
        // The same walk in both trees: they have had the same shape so far.
        const Node* nx = x->nextInTree(&a);
        const Node* ny = y->nextInTree(&b);
        if (!nx || !ny) return !nx && !ny;
        x = nx;
        y = ny;
    }
}

}  // namespace platform::dom::testing
