// Node.h - a node of the HTML document tree: parent, children, siblings, ownership.
//
// The tree owns its nodes: a parent holds its children by shared pointer and each child points
// back to its parent (a raw pointer, cleared when the parent goes). Every change of the tree goes
// through insertBefore/removeChild, which tell the owner document so that its live ranges stay
// valid (Document::nodeInserted / nodeRemoved). Element, CharacterData (Text, Comment, RawMarkup)
// and Document derive from it.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "platform/dom/ChildList.h"

namespace platform::dom {

class Document;
class Element;
class Node;
using NodePtr = std::shared_ptr<Node>;
using ElementPtr = std::shared_ptr<Element>;

// The standard's node type numbers; RawMarkup answers ProcessingInstruction.
enum class NodeType {
    Element = 1,
    Text = 3,
    ProcessingInstruction = 7,
    Comment = 8,
    Document = 9,
    DocumentType = 10,
    DocumentFragment = 11,
};

class Node : public std::enable_shared_from_this<Node> {
public:
    virtual ~Node();
    Node(const Node&) = delete;
    Node& operator=(const Node&) = delete;

    NodeType nodeType() const { return type_; }
    // "#text", "#comment", "#document", or the element's tag name.
    virtual std::string nodeName() const = 0;
    bool isElement() const { return type_ == NodeType::Element; }
    bool isText() const { return type_ == NodeType::Text; }

    Node* parentNode() const { return parent_; }
    // The parent when it is an element (the document's HTML element has none).
    Element* parentElement() const;
    // The document the node was made for; null once that document is gone.
    std::shared_ptr<Document> ownerDocument() const { return document_.lock(); }

    const ChildList& childNodes() const { return children_; }
    bool hasChildNodes() const { return !children_.empty(); }
    Node* firstChild() const { return children_.empty() ? nullptr : children_.front().get(); }
    Node* lastChild() const { return children_.empty() ? nullptr : children_.back().get(); }
    Node* previousSibling() const;
    Node* nextSibling() const;
    // Position among the parent's children; 0 without a parent.
    std::size_t indexInParent() const;
    // Child count for elements and documents, character count in bytes for character data: the
    // length a boundary point's offset runs to.
    virtual std::size_t nodeLength() const { return children_.size(); }

    // Tree changes. A node inserted elsewhere is first taken from its old place; range points
    // inside a moved node stay with it (they are still valid), so moving keeps the selection. Inserting a node
    // into itself or its own descendant raises error 5 (invalid procedure call); so does a
    // reference node that is not a child. `ref` null appends.
    NodePtr insertBefore(NodePtr node, Node* ref);
    NodePtr appendChild(NodePtr node) { return insertBefore(std::move(node), nullptr); }
    // Appends a node made just now, in no tree and of this node's document, to a node of a tree
    // being built apart from the document, which no range, log or record can be looking at: no
    // check is made and no one told. The reader builds a page this way.
    void appendToNewTree(NodePtr node);
    // Raises error 5 when `child` is not a child of this node.
    NodePtr removeChild(Node* child);
    NodePtr replaceChild(NodePtr node, Node* child);
    // Takes the node out of its parent (nothing without a parent).
    void remove();
    // Moves the children from `first` on to the end of `to`, in order, as appending each in turn.
    void moveChildrenTo(std::size_t first, Node& to);
    // The children take this node's place in its parent and the node leaves it, as moving each
    // before it in turn and then removing it.
    void replaceByChildren();

    // True for the node itself and every descendant.
    bool contains(const Node* other) const;
    // Depth-first, document order, the node itself first: the next node inside `root`.
    Node* nextInTree(const Node* root) const;
    Node* nextSkippingChildren(const Node* root) const;
    Node* previousInTree() const;

    // Concatenated text of every Text descendant (character data: its own data).
    virtual std::string textContent() const;
    NodePtr cloneNode(bool deep) const;

    // Shared owner of this node (null only during construction).
    NodePtr self() { return shared_from_this(); }

protected:
    Node(NodeType type, std::weak_ptr<Document> document) : type_(type), document_(std::move(document)) {}
    virtual NodePtr cloneSelf() const = 0;
    // Tree-change hooks; the document forwards them to its live ranges.
    void notifyInserted(Node& parent, std::size_t index);
    void notifyRemoving(Node& parent, std::size_t index, Node& child, bool moving);

private:
    friend class Document;
    friend class ChildList;
    NodePtr detach(Node* child, bool moving);
    // Makes `document` the owner of this node and its descendants.
    void adoptTree(const std::shared_ptr<Document>& document);
    NodeType type_;
    Node* parent_ = nullptr;
    std::size_t slot_ = 0;  // where the parent's child list holds the node, kept by that list
    std::weak_ptr<Document> document_;
    // Kept in a gap buffer, so that a change next to the last one costs the same on a page of any
    // size (ChildList.h).
    ChildList children_;
};

}  // namespace platform::dom
