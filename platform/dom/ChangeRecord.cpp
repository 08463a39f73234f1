// ChangeRecord.cpp - keeping a document's changes with what they replaced, and undoing them.
#include "platform/dom/ChangeRecord.h"

#include <algorithm>
#include <iterator>

#include "platform/com/ComError.h"
#include "platform/dom/CharacterData.h"
#include "platform/dom/Element.h"

namespace platform::dom {
namespace com = platform::com;

// Climbs to the root of the node's tree: a Document root counts, and so does a root listed in
// takenOut_. A tree that has neither, such as a fragment still being built, is not recorded.
bool ChangeRecord::kept(const Node& node) const {
    const Node* root = &node;
    while (root->parentNode()) root = root->parentNode();
    if (root->nodeType() == NodeType::Document) return true;
    auto it = takenOut_.find(root);
    // The address alone proves nothing, since a new node can be allocated where a freed one stood.
    // The weak pointer must still lead to this very root; an expired entry yields null and never
    // matches.
    return it != takenOut_.end() && it->second.lock().get() == root;
}

ChangeRecord::Operations ChangeRecord::take() {
    Operations out = std::move(operations_);
    // A moved-from vector has an unspecified content, so it is emptied explicitly for the next
    // run.
    operations_.clear();
    return out;
}

// Called after the change, as the new children are read from `parent`. It ignores paused_, being
// the one way to record while a Pause lives. From A, B to C, D it keeps: remove A at 0, remove B
// at 0, insert C at 0, insert D at 1. Undone backwards, D and C go, then B and A each come in at
// 0, giving A, B.
void ChangeRecord::replacedChildren(Node& parent, const std::vector<NodePtr>& before) {
    if (!kept(parent)) return;
    // Each old child taken out as the first one, so that undoing puts them back in their order.
    for (const NodePtr& child : before) {
        takenOut_[child.get()] = child;
        Operation op;
        op.kind = Kind::Remove;
        op.parent = parent.self();
        op.node = child;
        op.index = 0;
        operations_.push_back(std::move(op));
    }
    const auto& children = parent.childNodes();
    for (std::size_t i = 0; i < children.size(); ++i) {
        Operation op;
        op.kind = Kind::Insert;
        op.parent = parent.self();
        op.node = children[i];
        op.index = i;
        operations_.push_back(std::move(op));
    }
}

// Runs once the child is in place, because the node is read back from `parent` at `index`.
void ChangeRecord::inserted(Node& parent, std::size_t index) {
    if (paused_ || !kept(parent)) return;
    Operation op;
    op.kind = Kind::Insert;
    op.parent = parent.self();
    op.node = parent.childNodes()[index];
    op.index = index;
    operations_.push_back(std::move(op));
}

void ChangeRecord::removing(Node& parent, std::size_t index, Node& child) {
    if (paused_ || !kept(parent)) return;
    if (takenOut_.size() >= pruneAt_) {
        // Forgets the trees let go of, now and then: each time the kept ones have doubled.
        for (auto it = takenOut_.begin(); it != takenOut_.end();)
            it = it->second.expired() ? takenOut_.erase(it) : std::next(it);
        // With 100 entries left the next sweep waits for 200, so its cost is spread over the
        // removals between; the floor of 64 spares small maps.
        pruneAt_ = std::max<std::size_t>(64, 2 * takenOut_.size());
    }
    // From here on the child is the root of its own tree, and this entry lets kept() accept
    // changes made inside it.
    takenOut_[&child] = child.self();
    Operation op;
    op.kind = Kind::Remove;
    op.parent = parent.self();
    op.node = child.self();
    op.index = index;
    operations_.push_back(std::move(op));
}

// Must run before the data changes, since the replaced bytes are copied from the node. `offset`
// has to lie within the data, or substr throws.
void ChangeRecord::textReplacing(CharacterData& node, std::size_t offset, std::size_t count, std::string_view text) {
    if (paused_ || (count == 0 && text.empty()) || !kept(node)) return;
    // A run of typing is one operation: text put in where the one before ended.
    if (!operations_.empty()) {
        // After "ab" put in at 3, a "c" at 5 (3 + 2) extends the operation to "abc". What the
        // first one removed stays with it, so typing over a selection is undone in one step.
        Operation& last = operations_.back();
        if (last.kind == Kind::Text && last.node.get() == &node && count == 0 &&
            offset == last.offset + last.inserted.size()) {
            last.inserted += text;
            return;
        }
    }
    Operation op;
    op.kind = Kind::Text;
    op.node = node.self();
    op.offset = offset;
    op.removed = node.data().substr(offset, count);
    op.inserted = std::string(text);
    operations_.push_back(std::move(op));
}

// Copies the attributes as they are before the change. An operation of another kind or on another
// element ends the run, and the next change takes a new copy.
void ChangeRecord::attributesChanging(Element& element) {
    if (paused_ || !kept(element)) return;
    // Of a run of changes of one element's attributes the first keeps what they were.
    if (!operations_.empty() && operations_.back().kind == Kind::Attributes &&
        operations_.back().node.get() == &element)
        return;
    Operation op;
    op.kind = Kind::Attributes;
    op.node = element.self();
    op.attributes = element.attributes();
    operations_.push_back(std::move(op));
}

void ChangeRecord::revert(const Operations& operations) {
    auto refuse = [] { throw com::ComError(com::err::InvalidProcedureCall, "Invalid procedure call or argument"); };
    for (auto it = operations.rbegin(); it != operations.rend(); ++it) {
        const Operation& op = *it;
        switch (op.kind) {
        case Kind::Insert:
            // Each step is checked just before it is applied, so a refusal leaves the later
            // operations already undone.
            if (op.node->parentNode() != op.parent.get()) refuse();
            op.parent->removeChild(op.node.get());
            break;
        case Kind::Remove: {
            const auto& children = op.parent->childNodes();
            if (op.index > children.size()) refuse();
            // An index equal to the number of children means the node was the last one; the null
            // reference puts it back at the end.
            op.parent->insertBefore(op.node, op.index < children.size() ? children[op.index].get() : nullptr);
            break;
        }
        case Kind::Text: {
            auto& text = static_cast<CharacterData&>(*op.node);
            // compare throws std::out_of_range for a start past the end, so the offset is clamped
            // and text that has become too short is refused with the ComError instead.
            if (text.data().compare(std::min(op.offset, text.length()), op.inserted.size(), op.inserted) != 0) refuse();
            text.replaceData(op.offset, op.inserted.size(), op.removed);
            break;
        }
        case Kind::Attributes:
            static_cast<Element&>(*op.node).setAttributes(op.attributes);
            break;
        }
    }
}

}  // namespace platform::dom
