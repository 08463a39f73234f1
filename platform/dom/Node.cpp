// Node.cpp - tree structure and the tree-change hooks.
#include "platform/dom/Node.h"

#include <algorithm>

#include "platform/com/ComError.h"
#include "platform/dom/CharacterData.h"
#include "platform/dom/Document.h"
#include "platform/dom/Element.h"

namespace platform::dom {
namespace com = platform::com;

// Links and unlinks nodes so that child lists, parent pointers and the document's notifications
// agree. Insertions are reported once the node is in the list, and detach reports a removal while
// the child is still there; a move is a detach followed by an insert. The traversals keep no state
// of their own: they step through child lists and parent pointers, bounded by the root they are
// given, where they take one. appendToNewTree and cloneNode link nodes without telling the
// document.
Node::~Node() {
    for (auto& child : children_) child->parent_ = nullptr;
}

Element* Node::parentElement() const {
    return parent_ && parent_->isElement() ? static_cast<Element*>(parent_) : nullptr;
}

// A first child answers 0 as well, so the sibling methods test parent_ before they use the index.
std::size_t Node::indexInParent() const { return parent_ ? parent_->children_.indexOfSlot(slot_) : 0; }

Node* Node::previousSibling() const {
    if (!parent_) return nullptr;
    std::size_t i = indexInParent();
    return i == 0 ? nullptr : parent_->children_[i - 1].get();
}

Node* Node::nextSibling() const {
    if (!parent_) return nullptr;
    std::size_t i = indexInParent() + 1;
    return i < parent_->children_.size() ? parent_->children_[i].get() : nullptr;
}

// Climbs from `other` to the top, so the cost is its depth, not the size of this subtree; null
// gives false.
bool Node::contains(const Node* other) const {
    for (const Node* n = other; n; n = n->parent_)
        if (n == this) return true;
    return false;
}

// Climbs until an ancestor has a next sibling, and stops at `root` before its siblings are tried.
// In a DIV with a P holding "a" and then the text "b", "a" has no sibling, so its P is asked and
// answers "b". A null root lets the walk run to the end of the tree.
Node* Node::nextSkippingChildren(const Node* root) const {
    for (const Node* n = this; n && n != root; n = n->parent_)
        if (Node* s = n->nextSibling()) return s;
    return nullptr;
}

Node* Node::nextInTree(const Node* root) const {
    if (!children_.empty()) return children_.front().get();
    return nextSkippingChildren(root);
}

// The deepest last descendant of the previous sibling, or else the parent. No root bounds it, so a
// caller must check that it has not left its subtree.
Node* Node::previousInTree() const {
    Node* p = previousSibling();
    if (!p) return parent_;
    while (p->lastChild()) p = p->lastChild();
    return p;
}

NodePtr Node::insertBefore(NodePtr node, Node* ref) {
    // contains() is true for the node itself too, so this refuses every insertion that would close
    // a cycle of owners.
    if (!node || node->contains(this) || node->type_ == NodeType::Document)
        throw com::ComError(com::err::InvalidProcedureCall, "Invalid procedure call or argument");
    // Checked before anything is detached, so an error leaves both trees as they were.
    if (ref && ref->parent_ != this)
        throw com::ComError(com::err::InvalidProcedureCall, "Invalid procedure call or argument");
    // The node already stands there. Going on would detach `ref` itself, whose index would then
    // read 0, and the node would land first.
    if (ref == node.get()) return node;
    if (node->parent_) node->parent_->detach(node.get(), true);
    auto document = type_ == NodeType::Document ? std::static_pointer_cast<Document>(shared_from_this())
                                                 : document_.lock();
    if (document && node->document_.lock() != document) node->adoptTree(document);
    // Read only after the detach, which may have shifted the siblings. Moving a before c in a, b,
    // c leaves b, c, so the index is 1 and the result b, a, c; an index read earlier would be 2.
    std::size_t index = ref ? ref->indexInParent() : children_.size();
    children_.insert(index, node);
    node->parent_ = this;
    notifyInserted(*this, index);
    return node;
}

void Node::appendToNewTree(NodePtr node) {
    // Set first, since the pointer is empty once moved into the list.
    node->parent_ = this;
    children_.insert(children_.size(), std::move(node));
}

NodePtr Node::removeChild(Node* child) {
    if (!child || child->parent_ != this)
        throw com::ComError(com::err::InvalidProcedureCall, "Invalid procedure call or argument");
    return detach(child, false);
}

NodePtr Node::detach(Node* child, bool moving) {
    std::size_t index = child->indexInParent();
    // The list may hold the last owner, so this copy keeps the child alive past the erase.
    NodePtr keep = children_[index];
    // Told before the erase, while the index and the parent still describe the child's place.
    notifyRemoving(*this, index, *child, moving);
    children_.erase(index);
    keep->parent_ = nullptr;
    return keep;
}

NodePtr Node::replaceChild(NodePtr node, Node* child) {
    if (!child || child->parent_ != this)
        throw com::ComError(com::err::InvalidProcedureCall, "Invalid procedure call or argument");
    NodePtr keep = child->shared_from_this();
    // A node that has a parent must be moved, and bad arguments are left for insertBefore to
    // refuse.
    if (!node || node->parent_ || node->contains(this) || node->type_ == NodeType::Document) {
        insertBefore(std::move(node), child);
        removeChild(child);
        return keep;
    }
    // A node from no parent takes the child's place: the notifications of inserting it before the
    // child and then removing the child, without shifting the siblings after them twice.
    auto document = type_ == NodeType::Document ? std::static_pointer_cast<Document>(shared_from_this())
                                                 : document_.lock();
    if (document && node->document_.lock() != document) node->adoptTree(document);
    const std::size_t index = child->indexInParent();
    node->parent_ = this;
    children_.replace(index, node);
    notifyInserted(*this, index);
    // The index counts as if the new node had pushed the child one on: replacing child 2 reports
    // an insertion at 2, then a removal at 3.
    notifyRemoving(*this, index + 1, *child, false);
    child->parent_ = nullptr;
    return keep;
}

void Node::remove() {
    if (parent_) parent_->removeChild(this);
}

void Node::moveChildrenTo(std::size_t first, Node& to) {
    // Appending a child to its own parent leaves the count unchanged, so the loop below would
    // never end.
    if (&to == this) return;
    // One at a time: the child list takes each where it took the one before, at no cost that
    // grows with the children (ChildList.h). Into its own subtree, appendChild refuses the child
    // that holds `to`, as it should.
    while (children_.size() > first) to.appendChild(children_[first]);
}

void Node::replaceByChildren() {
    Node* parent = parent_;
    if (!parent) return;
    NodePtr keep = shared_from_this();
    while (!children_.empty()) parent->insertBefore(children_.front(), this);
    parent->detach(this, false);
}

std::string Node::textContent() const {
    std::string out;
    for (const Node* n = firstChild(); n; n = n->nextInTree(this))
        if (n->isText()) out += static_cast<const Text*>(n)->data();
    return out;
}

NodePtr Node::cloneNode(bool deep) const {
    NodePtr copy = cloneSelf();
    if (deep)
        for (const auto& child : children_) {
            // Linked directly, as nothing else can hold the copy yet. The recursion uses stack in
            // proportion to the tree's depth.
            NodePtr c = child->cloneNode(true);
            c->parent_ = copy.get();
            copy->children_.insert(copy->children_.size(), std::move(c));
        }
    return copy;
}

void Node::notifyInserted(Node& parent, std::size_t index) {
    if (auto d = parent.type_ == NodeType::Document ? std::static_pointer_cast<Document>(parent.shared_from_this())
                                                    : parent.document_.lock())
        d->nodeInserted(parent, index);
}

void Node::notifyRemoving(Node& parent, std::size_t index, Node& child, bool moving) {
    if (auto d = parent.type_ == NodeType::Document ? std::static_pointer_cast<Document>(parent.shared_from_this())
                                                    : parent.document_.lock())
        d->nodeRemoving(parent, index, child, moving);
}

void Node::adoptTree(const std::shared_ptr<Document>& document) {
    // Iterative, so a tree built by hand deeper than the reader allows does not exhaust the stack.
    for (Node* n = this; n; n = n->nextInTree(this)) n->document_ = document;
}

}  // namespace platform::dom
